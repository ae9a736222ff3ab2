// The site's administration root: <base>/admin (and <base>/admin/) behind the site's login gate,
// default {"currentVersion":11.1} (a spatial data server answers with its "serverType" too);
// <base>/admin/publicKey; <base>/admin/generateToken, where a GET answers
// {"ssl":{"supportsSSL":...}} and a POST with "username" and "password" is the token protocol
// for the site's login; <base>/admin/mode, {"siteMode":"EDITABLE"}; and
// <base>/admin/security/config/ (a POST), {"portalProperties":{"portalSecretKey":key}}.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "support/SiteModule.h"

namespace ltv::test {

class AdminRootModule final : public SiteModule {
 public:
  explicit AdminRootModule(LocalTestSite& site);

  void SetRootAnswer(std::string json);
  // Default a key and a modulus.
  void SetPublicKeyAnswer(std::string json);
  // Default true.
  void SetSupportsSsl(bool supports);
  // The key the security configuration reports (default "portal-secret"); a portal of the same
  // site asks for it when servers are federated.
  void SetPortalSecretKey(std::string key);
  std::string PortalSecretKey() const;
  // The body the security configuration answers with in place of its JSON object (200,
  // "application/json"); nothing: the object again.
  void SetSecurityConfigBody(std::optional<std::string> body);

  void Reset() override;

 private:
  Reply AnswerRoot(const RecordedRequest& request, const Captures&);
  Reply AnswerPublicKey(const RecordedRequest&, const Captures&);
  Reply AnswerTokens(const RecordedRequest& request, const Captures&);
  Reply AnswerMode(const RecordedRequest&, const Captures&);
  Reply AnswerSecurityConfig(const RecordedRequest&, const Captures&);

  struct State {
    std::string root = R"({"currentVersion":11.1})";
    std::string publicKey = R"({"publicKey":"AQAB","modulus":"c2l0ZS1rZXk"})";
    bool supportsSsl = true;
    std::string secretKey = "portal-secret";
    std::optional<std::string> securityConfigBody;
  };
  mutable std::mutex m_mutex;  // m_state; routes run on the server's thread
  State m_state;
};

}  // namespace ltv::test
