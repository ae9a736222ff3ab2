// RedirectPolicy: whether and where a redirected request goes next.
#pragma once

#include <string>

#include "platform/http/HttpTransport.h"

namespace ltv::platform {

// Follows 301, 302, 303, 307 and 308 with a Location, at most kMaxHops times; never from https to
// http; the Authorization header is dropped once the request leaves the original URL's
// credential origin (SameCredentialOrigin); 303 (and 301/302 after a POST) continue as a GET
// without body, 307/308 resend the body.
class LTV_PLATFORM_API RedirectPolicy {
 public:
  static constexpr int kMaxHops = 10;
  RedirectPolicy(bool follow, const std::string& originalUrl);
  // S_FALSE: the answer is final. S_OK: `request` now describes the next hop (*outBodyDropped
  // tells that the body is no longer sent). A failure: stop with it.
  HRESULT Next(const HttpResponseHead& head, HttpRequest& request, bool* outBodyDropped);

  // The scheme://host:port of a URL, lower-cased, with the default port made explicit.
  static std::string Origin(const std::string& url);
  // The one rule of where a token or a user's credentials may go. The origin of an absolute
  // http or https URL that names a host and carries no user information; empty for any other
  // URL: a user part would let "https://portal@elsewhere/" name another host than it seems to.
  static std::string CredentialOrigin(const std::string& url);
  // Whether what may be sent to `from` may be sent to `to`: both have a credential origin, the
  // same one.
  static bool SameCredentialOrigin(const std::string& from, const std::string& to);
  // `location` resolved against `base`.
  static std::string Resolve(const std::string& base, const std::string& location);
  // Whether a redirection from `from` may go to the absolute URL `to`: S_OK; E_HTTP_BAD_URL
  // when `to` is not http or https; E_HTTP_INSECURE_REDIRECT from https down to http.
  static HRESULT CheckTarget(const std::string& from, const std::string& to);

 private:
  bool m_follow;
  int m_hops = 0;
  std::string m_originalUrl;
};

}  // namespace ltv::platform
