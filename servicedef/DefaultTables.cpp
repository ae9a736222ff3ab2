// DefaultTables: credentials kept out of connection strings, and the services address of a
// site that the online resource of an extension is built on.
#include "servicedef/DefaultTables.h"

#include <vector>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Variant.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/ServiceUtilities.h"

namespace ltv::detail {

static std::u16string_view Trimmed(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  return text;
}

static bool IsCredentialKey(std::u16string_view key) {
  static constexpr const char16_t* kCredentialKeys[] = {u"PASSWORD", u"PWD",
                                                        u"ENCRYPTED_PASSWORD"};
  const platform::String trimmed(Trimmed(key));
  for (const char16_t* credential : kCredentialKeys) {
    if (platform::WideCompareNoCase(trimmed.c_str(), credential) == 0) return true;
  }
  return false;
}

platform::String WithoutCredentials(std::u16string_view connectionString) {
  platform::String result;
  std::size_t start = 0;
  while (start <= connectionString.size()) {
    std::size_t end = connectionString.find(u';', start);
    if (end == std::u16string_view::npos) end = connectionString.size();
    const std::u16string_view pair = connectionString.substr(start, end - start);
    const std::u16string_view key = pair.substr(0, pair.find(u'='));
    if (!pair.empty() && !IsCredentialKey(key)) {
      if (!result.empty()) result += u';';
      result += pair;
    }
    start = end + 1;
  }
  return result;
}

platform::String ToServicesUrl(std::u16string_view url) {
  std::vector<std::u16string> pieces;
  std::size_t start = 0;
  while (start <= url.size()) {
    std::size_t end = url.find(u'/', start);
    if (end == std::u16string_view::npos) end = url.size();
    if (end > start) pieces.emplace_back(url.substr(start, end - start));
    start = end + 1;
  }
  platform::String result;
  std::u16string previous;
  std::size_t written = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    std::u16string piece = pieces[i];
    const bool doubled = previous == u"services" && piece == u"services";
    if (piece == u"admin") piece = u"services";
    if (doubled) {
      previous = piece;
      continue;
    }
    if (written == 1) {
      if (previous == u"http:" || previous == u"https:") result += u"//";
    } else if (written > 1) {
      result += u"/";
    }
    if (i + 1 == pieces.size() && piece == u"lintra") piece += u"/services";
    result += piece;
    previous = piece;
    ++written;
  }
  return result;
}

platform::String BuildOnlineResourceUrl(ILTVServerConnectionName* connectionName, LONG serviceType,
                                        const OLECHAR* extensionType, const OLECHAR* serviceName,
                                        const OLECHAR* folderName) {
  if (!connectionName) return {};
  ComPtr<IPropertySet> properties;
  connectionName->get_ConnectionProperties(properties.Put());
  if (!properties) return {};
  Variant url;
  properties->GetProperty(InlineBstr(u"URL").Get(), url.Put());
  if (url.vt != VT_BSTR || SysStringLen(url.bstrVal) == 0) return {};
  const platform::String name(serviceName ? serviceName : u"");
  const platform::String folder(folderName ? folderName : u"");
  const platform::String servicePath =
      folder.empty() ? name : platform::String(platform::FormatWide(u"%s/%s", folder.c_str(),
                                                                    name.c_str()));
  const platform::String services =
      ToServicesUrl(std::u16string_view(url.bstrVal, SysStringLen(url.bstrVal)));
  return platform::String(platform::FormatWide(
      u"%s/%s/%s/%s", services.c_str(), servicePath.c_str(),
      platform::ServiceUtilities::ToString(serviceType).c_str(),
      extensionType ? extensionType : u""));
}

}  // namespace ltv::detail
