// ProxyCredentials.
#include "platform/http/ProxyCredentials.h"

namespace ltv::platform {

// Keeps the proxy server, credentials and prompt state once for the process. The methods that
// touch the state lock one mutex for their whole body, so each call is atomic but a series is not:
// a Read on another thread may fall between SetUser and SetPassword. Read returns copies, which
// callers can use without the lock.
ProxyCredentials& ProxyCredentials::Instance() {
  static ProxyCredentials s_instance;
  return s_instance;
}

ProxyCredentials::Snapshot ProxyCredentials::Read() const {
  std::lock_guard lock(m_mutex);
  Snapshot out;
  out.server = m_server;
  out.user = m_user;
  out.password = m_password;
  out.accepted = m_accepted;
  return out;
}

void ProxyCredentials::SetUser(std::string user) {
  std::lock_guard lock(m_mutex);
  m_user = std::move(user);
}
void ProxyCredentials::SetPassword(std::string_view password) {
  std::lock_guard lock(m_mutex);
  m_password.Assign(password);
}
void ProxyCredentials::SetServer(std::string url) {
  std::lock_guard lock(m_mutex);
  m_server = std::move(url);
}
void ProxyCredentials::SetAccepted(bool accepted) {
  std::lock_guard lock(m_mutex);
  m_accepted = accepted;
}
void ProxyCredentials::SetRemembered(bool remembered) {
  std::lock_guard lock(m_mutex);
  m_remembered = remembered;
}
void ProxyCredentials::SetPromptCancelled(bool cancelled) {
  std::lock_guard lock(m_mutex);
  m_promptCancelled = cancelled;
}
bool ProxyCredentials::PromptCancelled() const {
  std::lock_guard lock(m_mutex);
  return m_promptCancelled;
}
// The server and the cancelled prompt survive this; only the credentials and their two flags are
// reset.
void ProxyCredentials::Clear() {
  std::lock_guard lock(m_mutex);
  m_user.clear();
  m_password.Clear();
  m_accepted = false;
  m_remembered = false;
}
void ProxyCredentials::NoteRefused() {
  std::lock_guard lock(m_mutex);
  // Remembered credentials stay whole, including the accepted flag.
  if (m_remembered) return;
  m_user.clear();
  m_password.Clear();
  m_accepted = false;
}

}  // namespace ltv::platform
