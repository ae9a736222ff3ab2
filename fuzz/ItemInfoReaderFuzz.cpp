// Fuzz target of what a site's REST catalog hands the item-information road: any text read as
// an item-information answer (and its thumbnail path made into a URL path and a file
// extension, and its description handed out as JSON and read back), as an item-information
// file and as a metadata document.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "connection/RestServerInfo.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "platform/com/ComApi.h"
#include "platform/core/LTVClientUtils.h"
#include "platform/data/IItemInfo.h"
#include "platform/data/IJsonObject.h"
#include "platform/data/Persist.h"
#include "platform/http/ServiceUtilities.h"

namespace {

template <class I>
ltv::ComPtr<I> Create(const CLSID& clsid) {
  ltv::ComPtr<I> object;
  if (FAILED(BqCreateInstance(clsid, object.Put())) || !object) std::abort();
  return object;
}

bool Alphanumeric(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// A path made from server text may not leave its place, and an extension stays plain.
void CheckServerPath(std::u16string_view path) {
  std::u16string encoded;
  if (ltv::platform::ServiceUtilities::EncodePathSegments(path, encoded)) {
    std::size_t start = 0;
    while (true) {
      const std::size_t end = std::min(encoded.find(u'/', start), encoded.size());
      const std::u16string_view segment = std::u16string_view(encoded).substr(start, end - start);
      if (segment == u"." || segment == u"..") std::abort();
      for (const char16_t c : segment) {
        if (!Alphanumeric(c) && c != u'%' && c != u'-' && c != u'.' && c != u'_' && c != u'~') {
          std::abort();
        }
      }
      if (end == encoded.size()) break;
      start = end + 1;
    }
  }
  const ltv::platform::String extension = ltv::ShortFileExtension(path);
  if (extension.size() > 9 || (!extension.empty() && extension[0] != u'.')) std::abort();
  for (std::size_t i = 1; i < extension.size(); ++i) {
    if (!Alphanumeric(extension[i])) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const ltv::Bstr text = ltv::Bstr::FromUtf8(bytes);
  CheckServerPath(text.View());

  auto metadata = Create<IPersistStreamInit>(CLSID_ItemMetadata);
  ltv::ComPtr<IStream> stream;
  if (FAILED(ltv::platform::CreateMemoryStream(stream.Put()))) std::abort();
  stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
  stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
  metadata->Load(stream.Get());

  // The same bytes as an item-information file of a service definition.
  static const ltv::platform::String s_file = [] {
    ltv::platform::String path;
    if (FAILED(ltv::platform::LTVClientUtils::GenerateTempFile(u".xml", path))) std::abort();
    return path;
  }();
  // Registered once the path exists, so it runs before the path is destroyed.
  static const bool s_removed = std::atexit([] { std::remove(s_file.ToUtf8().c_str()); }) == 0;
  static_cast<void>(s_removed);
  std::ofstream(s_file.ToUtf8(), std::ios::binary | std::ios::trunc) << bytes;
  Create<IItemInfoIO>(CLSID_ItemInfo)->LoadFromFile(ltv::Bstr(s_file).Get());

  auto json = Create<IJsonObject>(CLSID_JsonObject);
  if (FAILED(json->Parse(text.Get()))) return 0;
  auto info = Create<IItemInfoIO>(CLSID_ItemInfo);
  if (FAILED(info->LoadFromJson(json.Get()))) std::abort();
  ltv::ComPtr<IItemInfo> read = info.TryAs<IItemInfo>();
  ltv::Bstr thumbnail;
  if (!read || FAILED(read->get_ThumbnailName(thumbnail.Put()))) std::abort();
  CheckServerPath(thumbnail.View());

  // The description handed out as JSON reads back into one that hands out the same JSON.
  ltv::ComPtr<IJsonObject> described;
  if (FAILED(info->GetJsonObject(described.Put())) || !described) std::abort();
  auto again = Create<IItemInfoIO>(CLSID_ItemInfo);
  ltv::ComPtr<IJsonObject> describedAgain;
  if (FAILED(again->LoadFromJson(described.Get())) ||
      FAILED(again->GetJsonObject(describedAgain.Put())) || !describedAgain) {
    std::abort();
  }
  ltv::Bstr first;
  ltv::Bstr second;
  if (FAILED(described->ToText(0, first.Put())) ||
      FAILED(describedAgain->ToText(0, second.Put())) || first.View() != second.View()) {
    std::abort();
  }
  return 0;
}
