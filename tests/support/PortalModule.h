// A portal's resources on the site: <base>/sharing/portals/self (default isPortal true, folder
// "Hosted"); <base>/sharing/rest/portals/self/servers, where a POST whose "serverkey" is the
// site's portal secret key (AdminRootModule) and whose Bearer token is the request token gets
// {"servers":[{"adminUrl":...}...]} and anything else a JSON error 403; and
// <base>/sharing/rest/generateToken, which gives the server token for the request token.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "support/SiteModule.h"

namespace ltv::test {

class AdminRootModule;

class PortalModule final : public SiteModule {
 public:
  explicit PortalModule(LocalTestSite& site);

  void SetSelf(std::string json);
  // The federated servers' admin URLs, the token they must be asked with (default
  // "request-token") and the token a server gets (default "server-token").
  void SetFederation(std::string requestToken, std::vector<std::string> adminUrls,
                     std::string serverToken);

  void Reset() override;

 private:
  Reply AnswerSelf(const RecordedRequest&, const Captures&);
  Reply AnswerServers(const RecordedRequest& request, const Captures&);
  Reply AnswerTokens(const RecordedRequest& request, const Captures&);

  struct State {
    std::string self =
        R"({"isPortal":true,"hostedServerHostedFolder":"Hosted","supportsHostedServices":true})";
    std::string requestToken = "request-token";
    std::vector<std::string> federated;
    std::string serverToken = "server-token";
  };
  AdminRootModule& m_adminRoot;
  mutable std::mutex m_mutex;  // m_state; routes run on the server's thread
  State m_state;
};

}  // namespace ltv::test
