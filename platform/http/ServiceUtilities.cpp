// ServiceUtilities.
#include "platform/http/ServiceUtilities.h"

#include <algorithm>

#include "platform/core/String.h"
#include "platform/http/BodySource.h"

namespace ltv::platform::ServiceUtilities {

bool IsRedirection(int status) {
  return status == 300 || status == 301 || status == 302 || status == 303 || status == 307 ||
         status == 308;
}

std::u16string GetServerHttpsUrl(std::u16string_view url) {
  std::u16string scheme, host, port, path, rest;
  if (!ParseUrl(url, scheme, host, port, path, rest)) return {};
  const bool plain = WideCompareNoCase(scheme.c_str(), u"http") == 0;
  if (!plain && WideCompareNoCase(scheme.c_str(), u"https") != 0) return {};
  if (plain && port == u"80") port.clear();
  return BuildUrl(u"https", host, port, path, rest);
}

bool ParseUrl(std::u16string_view url, std::u16string& scheme, std::u16string& host,
              std::u16string& port, std::u16string& path, std::u16string& rest) {
  scheme.clear();
  host.clear();
  port.clear();
  path.clear();
  rest.clear();
  const std::size_t schemeEnd = url.find(u"://");
  if (schemeEnd == std::u16string_view::npos || schemeEnd == 0) return false;
  const std::size_t hostStart = schemeEnd + 3;
  const std::size_t authorityEnd = std::min(url.find_first_of(u"/?#", hostStart), url.size());
  std::u16string_view authority = url.substr(hostStart, authorityEnd - hostStart);
  const std::size_t closing = authority.rfind(u']');
  const std::size_t colon = authority.rfind(u':');
  std::u16string_view portText;
  if (colon != std::u16string_view::npos &&
      (closing == std::u16string_view::npos || colon > closing)) {
    portText = authority.substr(colon + 1);
    authority = authority.substr(0, colon);
  }
  if (authority.empty()) return false;
  const std::size_t restStart = std::min(url.find_first_of(u"?#", authorityEnd), url.size());
  scheme.assign(url.substr(0, schemeEnd));
  host.assign(authority);
  port.assign(portText);
  path.assign(url.substr(authorityEnd, restStart - authorityEnd));
  rest.assign(url.substr(restStart));
  return true;
}

std::u16string BuildUrl(std::u16string_view scheme, std::u16string_view host,
                        std::u16string_view port, std::u16string_view path,
                        std::u16string_view rest) {
  if (scheme.empty() || host.empty()) return {};
  std::u16string url(scheme);
  url += u"://";
  url += host;
  if (!port.empty()) {
    url += u':';
    url += port;
  }
  url += path;
  url += rest;
  return url;
}

bool EncodePathSegments(std::u16string_view path, std::u16string& outEncoded) {
  outEncoded.clear();
  std::u16string encoded;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(path.find(u'/', start), path.size());
    const std::u16string_view segment = path.substr(start, end - start);
    if (segment == u"." || segment == u"..") return false;
    encoded += Utf8ToUtf16(PercentEncode(Utf16ToUtf8(segment)));
    if (end == path.size()) break;
    encoded += u'/';
    start = end + 1;
  }
  outEncoded = std::move(encoded);
  return true;
}

}  // namespace ltv::platform::ServiceUtilities
