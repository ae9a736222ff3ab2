// ServiceDefinitionIO: reading a service-definition package through a private temporary folder.
#include "servicedef/ServiceDefinitionIO.h"

#include <iterator>
#include <string>

#include "frame/Result.h"
#include "platform/archive/IServiceDefinitionArchive.h"
#include "platform/com/ComApi.h"
#include "platform/core/File.h"
#include "platform/data/IItemInfo.h"
#include "platform/kernel/FileApi.h"
#include "servicedef/DefinitionFiles.h"
#include "servicedef/ManifestServiceQueries.h"
#include "servicedef/ServiceDefinitionTexts.h"

namespace ltv {

namespace {

// The files of a definition that a package read unpacks; nothing else leaves the package.
constexpr const char16_t* kPackageFiles[] = {
    detail::kManifestXml,
    detail::kServiceConfigurationJson,
    detail::kTilingServiceXml,
    detail::kItemInfoXml,
    detail::kThumbnailPng,
    detail::kItemMetadataXml,
    detail::kInitialCacheSettingsJson,
};

bool SameNameNoCase(std::u16string_view entry, std::u16string_view wanted) {
  if (entry.size() != wanted.size()) return false;
  for (std::size_t i = 0; i < entry.size(); ++i) {
    char16_t a = entry[i] == u'\\' ? u'/' : entry[i];
    char16_t b = wanted[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
    if (a != b) return false;
  }
  return true;
}

// Unpacks the definition's files of the opened package into `folder`, in package order so that
// the package is read once: for each file the first entry of its name. What cannot be unpacked
// is simply not there afterwards; E_FAIL when the package cannot be read on.
HRESULT UnpackDefinitionFiles(IServiceDefinitionArchive* archive, BSTR folder) {
  LONG count = 0;
  archive->get_EntryCount(&count);
  bool taken[std::size(kPackageFiles)] = {};
  for (LONG i = 0; i < count; ++i) {
    Bstr name;
    if (FAILED(archive->GetEntryName(i, name.Put()))) continue;
    for (std::size_t file = 0; file < std::size(kPackageFiles); ++file) {
      if (taken[file] || !SameNameNoCase(name.View(), kPackageFiles[file])) continue;
      taken[file] = true;
      if (archive->Extract(name.Get(), folder) == E_FAIL) return E_FAIL;
      break;
    }
  }
  return S_OK;
}

// The text for a package that cannot be read: no manifest, and what the reader found wrong.
std::u16string UnreadablePackageText() {
  std::u16string text = sdtext::kNoManifestXml;
  ComPtr<IErrorInfo> why;
  Bstr description;
  if (GetErrorInfo(0, why.Put()) == S_OK && why &&
      SUCCEEDED(why->GetDescription(description.Put())) && !description.View().empty()) {
    text += u' ';
    text += description.View();
  }
  return text;
}

// The temporary folder of one read, deleted with everything in it when the read ends.
class TemporaryFolder {
 public:
  ~TemporaryFolder() {
    if (m_path.Get()) platform::File::DeleteDirectory(m_path.Get());
  }
  BSTR* Put() { return m_path.Put(); }
  BSTR Get() const { return m_path.Get(); }

 private:
  Bstr m_path;
};

}  // namespace

HRESULT ServiceDefinitionIO::ReadPackage(BSTR packagePath, ISVCManifest** outManifest) try {
  if (!packagePath || SysStringLen(packagePath) == 0) return Fail(E_INVALIDARG, sdtext::kNoPath);
  RETURN_IF_NULL_ARG(outManifest);
  *outManifest = nullptr;
  ComPtr<IServiceDefinitionArchive> archive;
  if (FAILED(BqCreateInstance(CLSID_ServiceDefinitionArchive, archive.Put())) ||
      GetFileAttributesW(packagePath) == INVALID_FILE_ATTRIBUTES) {
    return Fail(E_FAIL, sdtext::kNoPackage);
  }
  TemporaryFolder folder;
  RETURN_IF_FAILED(ServiceUtilities::CreateTempFolder(folder.Put()));
  SetErrorInfo(0, nullptr);
  HRESULT unpacked = archive->Open(packagePath);
  if (SUCCEEDED(unpacked)) unpacked = UnpackDefinitionFiles(archive.Get(), folder.Get());
  // A package that cannot be read yields no manifest; the text also says why.
  if (FAILED(unpacked)) {
    const std::u16string text = UnreadablePackageText();
    archive->Close();
    return Fail(E_FAIL, text.c_str());
  }
  archive->Close();

  // A second object reads the folder; its error objects reach the caller unchanged.
  const ComPtr<IServiceDefinitionIO> reader = MakeObject<ServiceDefinitionIO>();
  ComPtr<ISVCManifest> manifest;
  const HRESULT hr = reader->ReadFolder(folder.Get(), manifest.Put());
  if (manifest) {
    // The item information is always the package's own, empty when it carries none.
    ComPtr<IItemInfoIO> itemInfo;
    if (SUCCEEDED(BqCreateInstance(CLSID_ItemInfo, itemInfo.Put()))) {
      const std::u16string root(Bstr(folder.Get()).View());
      std::u16string path;
      if (detail::FindDefinitionFile(root, detail::kItemInfoXml, path) == S_OK) {
        itemInfo->LoadFromFile(Bstr(path).Get());
      }
      if (detail::FindDefinitionFile(root, detail::kThumbnailPng, path) == S_OK) {
        itemInfo->LoadThumbnail(Bstr(path).Get());
      }
      manifest->put_ItemInfo(itemInfo.TryAs<IItemInfo>().Get());
    }
    *outManifest = manifest.Detach();
  }
  return hr;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
