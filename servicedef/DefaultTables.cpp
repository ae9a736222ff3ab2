// DefaultTables: the services address of a site that the online resource of an extension is
// built on.
#include "servicedef/DefaultTables.h"

#include <vector>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Variant.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/ServiceUtilities.h"

namespace ltv::detail {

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
    // Tested on the piece as it came, but against the previous piece as rewritten, so
    // "admin/services" leaves one "services".
    const bool doubled = previous == u"services" && piece == u"services";
    if (piece == u"admin") piece = u"services";
    if (doubled) {
      previous = piece;
      continue;
    }
    if (written == 1) {
      // Splitting dropped the empty piece between the two slashes, so "//" is put back after the
      // scheme.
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
  // A missing, non-text or empty "URL" gives an empty address rather than a path without a site.
  if (url.vt != VT_BSTR || SysStringLen(url.bstrVal) == 0) return {};
  const platform::String name(serviceName ? serviceName : u"");
  const platform::String folder(folderName ? folderName : u"");
  // Without a folder the name stands alone, which avoids a doubled slash in the address.
  const platform::String servicePath =
      folder.empty()
          ? name
          : platform::String(platform::FormatWide(u"%s/%s", folder.c_str(), name.c_str()));
  const platform::String services =
      ToServicesUrl(std::u16string_view(url.bstrVal, SysStringLen(url.bstrVal)));
  return platform::String(
      platform::FormatWide(u"%s/%s/%s/%s", services.c_str(), servicePath.c_str(),
                           platform::ServiceUtilities::ToString(serviceType).c_str(),
                           extensionType ? extensionType : u""));
}

}  // namespace ltv::detail
