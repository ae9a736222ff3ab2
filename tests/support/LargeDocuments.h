// Documents that try the XML reader's limits: a manifest with many datasets, as the manifest
// benchmarks write and read it, and a flat document of empty elements.
#pragma once

#include <cstddef>
#include <string>

#include "LTVClient/Clsids.h"
#include "LTVClient/servicedef/ISVCDatabases.h"
#include "LTVClient/servicedef/ISVCDatasets.h"
#include "LTVClient/servicedef/ISVCManifest.h"
#include "LTVClient/servicedef/ISVCServerItem.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "platform/core/String.h"
#include "support/LibraryClasses.h"

namespace ltv::test {

// The datasets of the benchmarks' manifest.
constexpr int kBigManifestDatasets = 10000;

// A manifest named "Parcels" with one database of `datasets` datasets, each with all its paths.
inline ComPtr<ISVCManifest> BigManifest(int datasets = kBigManifestDatasets) {
  const auto manifest = CreateByClsid<ISVCManifest>(CLSID_SVCManifest);
  manifest.TryAs<ISVCServerItem>()->put_Name(Bstr(u"Parcels").Get());
  const auto database = CreateByClsid<ISVCDatabase>(CLSID_SVCDatabase);
  ComPtr<ISVCDatasets> list;
  database->get_Datasets(list.Put());
  for (int i = 0; i < datasets; ++i) {
    const auto dataset = CreateByClsid<ISVCDataset>(CLSID_SVCDataset);
    const ComPtr<ISVCServerItem> item = dataset.TryAs<ISVCServerItem>();
    const std::u16string n = platform::Utf8ToUtf16(std::to_string(i));
    item->put_ID(Bstr(u"{4C1A0F2E-0000-4000-8000-" + n + u"}").Get());
    item->put_Name(Bstr(u"owner.dataset_" + n).Get());
    item->put_OnPremisePath(Bstr(u"C:\\data\\county\\parcels.gdb\\dataset_" + n).Get());
    item->put_ServerPath(Bstr(u"/data/county/parcels.gdb/dataset_" + n).Get());
    item->put_InPackagePath(Bstr(u"v101/parcels.gdb/dataset_" + n).Get());
    item->put_OnServerName(Bstr(u"dataset_" + n).Get());
    list->Add(dataset.Get());
  }
  ComPtr<ISVCDatabases> databases;
  manifest->get_Databases(databases.Put());
  databases->Add(database.Get());
  return manifest;
}

// A document of about `bytes` bytes (at most that many): a root holding empty elements "<a/>",
// each four bytes of text and one element of the tree.
inline std::string ManyEmptyElements(std::size_t bytes) {
  std::string piece;
  for (int i = 0; i < 4096; ++i) piece += "<a/>";
  std::string document = "<r>";
  document.reserve(bytes);
  while (document.size() + piece.size() + 4 <= bytes) document += piece;
  return document + "</r>";
}

}  // namespace ltv::test
