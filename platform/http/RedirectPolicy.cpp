// RedirectPolicy.
#include "platform/http/RedirectPolicy.h"

#include <strings.h>

#include <algorithm>
#include <cctype>

#include "platform/http/HttpResults.h"

namespace ltv::platform {

// Decides after each response whether the request goes on to another URL, and rewrites the request
// in place for that hop. Next() resolves the Location against the current URL, has CheckTarget()
// judge the result, and then adjusts headers, method and body. The hop count and the original URL
// persist between calls, so one object serves one chain of redirects, starting at the URL given
// here. Credentials are judged against that original URL, not the previous hop, by comparing
// normalized origins.
RedirectPolicy::RedirectPolicy(bool follow, const std::string& originalUrl)
    : m_follow(follow), m_originalUrl(follow ? originalUrl : std::string()) {}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold.
static std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string RedirectPolicy::Origin(const std::string& url) {
  const std::size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos) return {};
  const std::string scheme = Lower(url.substr(0, schemeEnd));
  const std::size_t start = schemeEnd + 3;
  const std::size_t end = url.find_first_of("/?#", start);
  std::string authority =
      Lower(url.substr(start, end == std::string::npos ? std::string::npos : end - start));
  const std::size_t at = authority.rfind('@');
  if (at != std::string::npos) authority.erase(0, at + 1);
  const std::size_t closing = authority.rfind(']');
  const std::size_t colon = authority.rfind(':');
  // A colon before the closing bracket belongs to an IPv6 address: "[::1]" has no port and still
  // gets the default one.
  if (colon == std::string::npos || (closing != std::string::npos && colon < closing)) {
    authority += scheme == "https" ? ":443" : ":80";
  }
  return scheme + "://" + authority;
}

std::string RedirectPolicy::CredentialOrigin(const std::string& url) {
  const std::size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos) return {};
  const std::string scheme = Lower(url.substr(0, schemeEnd));
  if (scheme != "http" && scheme != "https") return {};
  const std::size_t start = schemeEnd + 3;
  const std::size_t end = url.find_first_of("/?#", start);
  const std::string authority =
      url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // Refuses an empty host, a bare ":port", and any '@' in the authority.
  if (authority.empty() || authority.front() == ':' || authority.find('@') != std::string::npos) {
    return {};
  }
  return Origin(url);
}

bool RedirectPolicy::SameCredentialOrigin(const std::string& from, const std::string& to) {
  const std::string origin = CredentialOrigin(from);
  // The emptiness test matters: two URLs without a credential origin both give an empty string and
  // would otherwise count as the same.
  return !origin.empty() && CredentialOrigin(to) == origin;
}

std::string RedirectPolicy::Resolve(const std::string& base, const std::string& location) {
  if (location.find("://") != std::string::npos) return location;
  const std::size_t schemeEnd = base.find("://");
  if (schemeEnd == std::string::npos) return location;
  // Keeps the colon of the base scheme: "https:" plus "//h/x".
  if (location.rfind("//", 0) == 0) return base.substr(0, schemeEnd + 1) + location;
  const std::size_t pathStart = base.find_first_of("/?#", schemeEnd + 3);
  const std::string root = base.substr(0, pathStart);
  if (!location.empty() && location[0] == '/') return root + location;
  std::string path = pathStart == std::string::npos ? "/" : base.substr(pathStart);
  path = path.substr(0, path.find_first_of("?#"));
  return root + path.substr(0, path.rfind('/') + 1) + location;
}

HRESULT RedirectPolicy::CheckTarget(const std::string& from, const std::string& to) {
  const bool toHttps = strncasecmp(to.c_str(), "https://", 8) == 0;
  // Tested first, so leaving https for any other scheme yields this error, not E_HTTP_BAD_URL.
  if (strncasecmp(from.c_str(), "https:", 6) == 0 && !toHttps) return E_HTTP_INSECURE_REDIRECT;
  if (!toHttps && strncasecmp(to.c_str(), "http://", 7) != 0) return E_HTTP_BAD_URL;
  return S_OK;
}

HRESULT RedirectPolicy::Next(const HttpResponseHead& head, HttpRequest& request,
                             bool* outBodyDropped) {
  *outBodyDropped = false;
  const LONG status = head.status;
  const bool redirect =
      status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
  const HttpHeader* location = FindHeader(head.headers, "Location");
  if (!m_follow || !redirect || !location || location->value.empty()) return S_FALSE;
  // Counts only redirects that would be followed; the tenth is still taken and the eleventh fails.
  if (++m_hops > kMaxHops) return E_HTTP_TOO_MANY_REDIRECTS;
  const std::string next = Resolve(request.url, location->value);
  const HRESULT allowed = CheckTarget(request.url, next);
  // The request is still unchanged here, so a refused target leaves it describing the last hop.
  if (FAILED(allowed)) return allowed;
  request.url = next;
  // Once removed, the header stays gone, even if a later hop returns to the original origin.
  if (!SameCredentialOrigin(m_originalUrl, next)) {
    std::erase_if(request.headers, [](const HttpHeader& header) {
      return strcasecmp(header.name.c_str(), "Authorization") == 0;
    });
  }
  if (status == 303 || ((status == 301 || status == 302) && request.method == "POST")) {
    request.method = "GET";
    request.body = nullptr;
    // Content-Type described the body that was just dropped, so it goes too.
    std::erase_if(request.headers, [](const HttpHeader& header) {
      return strcasecmp(header.name.c_str(), "Content-Type") == 0;
    });
    *outBodyDropped = true;
  }
  return S_OK;
}

}  // namespace ltv::platform
