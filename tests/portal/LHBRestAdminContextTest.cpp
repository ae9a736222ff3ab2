// Where the portal administration may send the user's token, against the rule the request
// component follows when a redirection moves a request elsewhere.
#include <gtest/gtest.h>

#include <string>

#include "connection/LTVServerConnectionFactory.h"
#include "platform/core/String.h"
#include "platform/http/RedirectPolicy.h"
#include "portal/LHBRestAdminContext.h"

namespace ltv::test {
namespace {

// Whether the token of a request to `from` is still sent after a redirection to `to`.
bool RedirectKeepsToken(const std::string& from, const std::string& to) {
  platform::RedirectPolicy policy(true, from);
  platform::HttpRequest request;
  request.url = from;
  request.headers.push_back({"Authorization", "Bearer tok"});
  platform::HttpResponseHead head;
  head.status = 302;
  head.headers.push_back({"Location", to});
  bool bodyDropped = false;
  EXPECT_EQ(policy.Next(head, request, &bodyDropped), S_OK);
  EXPECT_EQ(request.url, to);
  return platform::FindHeader(request.headers, "Authorization") != nullptr;
}

// An address that carries user information names its host in a way a reader can mistake: no
// token or password goes there, whichever road it takes.
TEST(CredentialAddresses, AreJudgedAlikeByThePortalTheRedirectionAndTheFactory) {
  const struct {
    const char* to;
    bool allowed;
  } cases[] = {
      {"https://portal.test/portal/sharing/rest", true},
      {"https://PORTAL.test:443/other", true},
      {"https://user@portal.test/portal/", false},
      {"https://user:pw@portal.test/portal/", false},
      {"https://portal.test@elsewhere.test/portal/", false},
      {"https://elsewhere.test/portal/", false},
      {"https://portal.test:8443/portal/", false},
  };
  const std::string own = "https://portal.test/portal";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    const platform::String to(platform::Utf8ToUtf16(c.to));
    EXPECT_EQ(PortalAddressAllowedFor(platform::String(platform::Utf8ToUtf16(own)), to), c.allowed);
    EXPECT_EQ(RedirectKeepsToken(own, c.to), c.allowed);
    EXPECT_EQ(detail::IsSameOrigin(platform::Utf8ToUtf16(own), to), c.allowed);
    // A connection that names no address of its own sends to an https address only.
    EXPECT_EQ(PortalAddressAllowedFor(platform::String(), to),
              c.allowed || std::string(c.to).find('@') == std::string::npos);
  }
}

}  // namespace
}  // namespace ltv::test
