// The administration root of the test site.
#include "support/AdminRootModule.h"

#include "support/JsonReply.h"
#include "support/LocalTestSite.h"

namespace ltv::test {

// Answers the site's administration addresses with JSON, most of it taken from one state struct
// that tests change through the setters. The constructor ties each address to its answering
// method. Setters and answers take the same mutex, so a test may change an answer while the server
// runs. Logins are not kept here: the site itself decides whether the root is refused and which
// token a login gets.
AdminRootModule::AdminRootModule(LocalTestSite& site) : SiteModule(site) {
  static const Route<AdminRootModule> kRoutes[] = {
      {"", "/admin", &AdminRootModule::AnswerRoot},
      {"", "/admin/", &AdminRootModule::AnswerRoot},
      {"", "/admin/publicKey", &AdminRootModule::AnswerPublicKey},
      {"", "/admin/generateToken", &AdminRootModule::AnswerTokens},
      {"", "/admin/generateToken/", &AdminRootModule::AnswerTokens},
      {"", "/admin/mode", &AdminRootModule::AnswerMode},
      {"POST", "/admin/security/config/", &AdminRootModule::AnswerSecurityConfig},
  };
  AddRoutes(this, kRoutes);
}

void AdminRootModule::SetRootAnswer(std::string json) {
  std::lock_guard lock(m_mutex);
  m_state.root = std::move(json);
}
void AdminRootModule::SetPublicKeyAnswer(std::string json) {
  std::lock_guard lock(m_mutex);
  m_state.publicKey = std::move(json);
}
void AdminRootModule::SetSupportsSsl(bool supports) {
  std::lock_guard lock(m_mutex);
  m_state.supportsSsl = supports;
}
void AdminRootModule::SetPortalSecretKey(std::string key) {
  std::lock_guard lock(m_mutex);
  m_state.secretKey = std::move(key);
}
std::string AdminRootModule::PortalSecretKey() const {
  std::lock_guard lock(m_mutex);
  return m_state.secretKey;
}

void AdminRootModule::SetSecurityConfigBody(std::optional<std::string> body) {
  std::lock_guard lock(m_mutex);
  m_state.securityConfigBody = std::move(body);
}

// Assigning a fresh State restores the default initializers together, so a field added to State
// with a default needs no line here.
void AdminRootModule::Reset() {
  std::lock_guard lock(m_mutex);
  m_state = State{};
}

Reply AdminRootModule::AnswerRoot(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  return JsonTextReply(m_state.root);
}

Reply AdminRootModule::AnswerPublicKey(const RecordedRequest&, const Captures&) {
  std::lock_guard lock(m_mutex);
  return JsonTextReply(m_state.publicKey);
}

Reply AdminRootModule::AnswerTokens(const RecordedRequest& request, const Captures&) {
  // A POST without a username gets the same answer as a GET; the password plays no part in this
  // choice.
  if (request.method != "POST" || request.Field("username").empty()) {
    std::lock_guard lock(m_mutex);
    return JsonReply(JsonValue{{"ssl", {{"supportsSSL", m_state.supportsSsl}}}});
  }
  const std::optional<std::string> token =
      Site().TokenForLogin(request.Field("username"), request.Field("password"));
  if (!token) return JsonErrorReply(400, "Unable to generate token.");
  return JsonReply(JsonValue{{"token", *token}, {"expires", 4102444800000}});
}

Reply AdminRootModule::AnswerMode(const RecordedRequest&, const Captures&) {
  return JsonTextReply(R"({"siteMode":"EDITABLE"})");
}

Reply AdminRootModule::AnswerSecurityConfig(const RecordedRequest&, const Captures&) {
  {
    // The block ends the lock before PortalSecretKey below takes the same mutex. A std::mutex must
    // not be locked twice by one thread, so holding it on would hang the request.
    std::lock_guard lock(m_mutex);
    // An empty string still counts as a body that was set; only nullopt leads to the JSON object.
    if (m_state.securityConfigBody) return JsonTextReply(*m_state.securityConfigBody);
  }
  return JsonReply(JsonValue{{"portalProperties", {{"portalSecretKey", PortalSecretKey()}}}});
}

}  // namespace ltv::test
