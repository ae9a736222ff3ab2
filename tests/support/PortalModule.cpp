// A portal's self description, federated servers and server tokens on the test site.
#include "support/PortalModule.h"

#include "support/JsonReply.h"
#include "support/LocalTestSite.h"

namespace ltv::test {

// Answers a portal's description, its list of federated servers and its token requests from texts
// and tokens a test has set. Both the server list and the token need the request token as Bearer,
// while the description is open to all requests. The admin root is taken from the site on
// construction and kept by reference, so it must outlive this module.
PortalModule::PortalModule(LocalTestSite& site) : SiteModule(site), m_adminRoot(site.AdminRoot()) {
  static const Route<PortalModule> kRoutes[] = {
      {"", "/sharing/portals/self", &PortalModule::AnswerSelf},
      {"", "/sharing/rest/portals/self/servers", &PortalModule::AnswerServers},
      {"", "/sharing/rest/generateToken", &PortalModule::AnswerTokens},
  };
  AddRoutes(this, kRoutes);
}

void PortalModule::SetSelf(std::string json) {
  std::lock_guard lock(m_mutex);
  m_state.self = std::move(json);
}

void PortalModule::SetFederation(std::string requestToken, std::vector<std::string> adminUrls,
                                 std::string serverToken) {
  // All three values change under one lock, so a request never sees a new token with old URLs.
  std::lock_guard lock(m_mutex);
  m_state.requestToken = std::move(requestToken);
  m_state.federated = std::move(adminUrls);
  m_state.serverToken = std::move(serverToken);
}

void PortalModule::Reset() {
  std::lock_guard lock(m_mutex);
  m_state = State{};
}

Reply PortalModule::AnswerSelf(const RecordedRequest&, const Captures&) {
  std::lock_guard lock(m_mutex);
  return JsonTextReply(m_state.self);
}

Reply PortalModule::AnswerServers(const RecordedRequest& request, const Captures&) {
  // Read before locking, so m_mutex is not held during the call into another module, and read per
  // request, so a changed key counts at once.
  const std::string secretKey = m_adminRoot.PortalSecretKey();
  std::lock_guard lock(m_mutex);
  if (request.method != "POST" || request.Field("serverkey") != secretKey ||
      request.Header("Authorization") != "Bearer " + m_state.requestToken) {
    return JsonErrorReply(403, "Not allowed.");
  }
  JsonValue servers = JsonValue::array();
  for (const std::string& url : m_state.federated) servers.push_back(JsonValue{{"adminUrl", url}});
  return JsonReply(JsonValue{{"servers", servers}});
}

// Uses the same request token as AnswerServers, but asks for no key and no particular method.
Reply PortalModule::AnswerTokens(const RecordedRequest& request, const Captures&) {
  std::lock_guard lock(m_mutex);
  if (request.Header("Authorization") != "Bearer " + m_state.requestToken) {
    return JsonErrorReply(498, "Invalid token.");
  }
  return JsonReply(JsonValue{{"token", m_state.serverToken}, {"expires", 4102444800000}});
}

}  // namespace ltv::test
