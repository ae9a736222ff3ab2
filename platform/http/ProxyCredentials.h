// ProxyCredentials: the process-wide proxy setting, credentials and prompt state.
#pragma once

#include <mutex>
#include <string>

#include "platform/http/SecretText.h"

namespace ltv::platform {

// Shared by every ProxyCredentialsStore object and every requester of the process.
class LTV_PLATFORM_API ProxyCredentials {
 public:
  struct Snapshot {
    std::string server;
    std::string user;
    SecretText password;
    bool accepted = false;
  };
  static ProxyCredentials& Instance();

  Snapshot Read() const;
  void SetUser(std::string user);
  void SetPassword(std::string_view password);
  void SetServer(std::string url);
  void SetAccepted(bool accepted);
  void SetRemembered(bool remembered);
  void SetPromptCancelled(bool cancelled);
  bool PromptCancelled() const;
  void Clear();
  // A proxy refused the credentials: unless remembered they are dropped, so that the user is
  // asked again.
  void NoteRefused();

 private:
  mutable std::mutex m_mutex;
  std::string m_server;
  std::string m_user;
  SecretText m_password;
  bool m_accepted = false;
  bool m_remembered = false;
  bool m_promptCancelled = false;
};

}  // namespace ltv::platform
