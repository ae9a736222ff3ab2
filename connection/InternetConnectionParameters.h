// InternetConnectionParameters: the credentials remembered for one server URL and user.
#pragma once

#include <string_view>

#include "connection/SecretBuffer.h"
#include "platform/core/String.h"

namespace ltv {

// One record of the connection factory's process-wide list, used only under its credentials
// lock. The passwords stay in memory only and are wiped on Reset and destruction.
class InternetConnectionParameters {
 public:
  InternetConnectionParameters() { Reset(); }
  ~InternetConnectionParameters() { Reset(); }
  InternetConnectionParameters(const InternetConnectionParameters&) = delete;
  InternetConnectionParameters& operator=(const InternetConnectionParameters&) = delete;

  // Empties users and passwords (the URL stays); HideUserProps true, every other flag false.
  void Reset();
  // Throws std::bad_alloc when memory runs out.
  void Init(std::u16string_view url, std::u16string_view user, std::u16string_view password,
            bool hideUserProps, bool anonymousSet, bool anonymous);

  platform::String GetUrl() const { return m_url; }
  void GetAnonymous(bool& outAnonymousSet, bool& outAnonymous) const {
    outAnonymousSet = m_anonymousSet;
    outAnonymous = m_anonymous;
  }
  void GetUsers(platform::String& outInitialUser, platform::String& outCurrentUser) const {
    outInitialUser = m_initialUser;
    outCurrentUser = m_currentUser;
  }
  bool IsInitialUserEmpty() const { return m_initialUser.empty(); }
  void GetCurrentCredentials(platform::String& outUser, SecretBuffer& outPassword) const {
    outUser = m_currentUser;
    outPassword = m_currentPassword;
  }
  // Throws std::bad_alloc when memory runs out.
  void SetCurrentCredentials(std::u16string_view user, std::u16string_view password);

  bool GetCancelled() const { return m_cancelled; }
  void SetCancelled(bool cancelled) { m_cancelled = cancelled; }
  bool GetCredentialsSet() const { return m_credentialsSet; }
  bool GetHideUserProps() const { return m_hideUserProps; }
  void SetHideUserProps(bool hide) {
    m_hideUserProps = hide;
    m_hideUserPropsSet = true;
  }
  bool GetHideUserPropsSet() const { return m_hideUserPropsSet; }

  // The trace line of the record after `prefix`; both passwords appear only as a mask.
  platform::String Describe(std::u16string_view prefix) const;

 private:
  platform::String m_url;
  platform::String m_initialUser;
  SecretBuffer m_initialPassword;
  platform::String m_currentUser;
  SecretBuffer m_currentPassword;
  bool m_cancelled = false;
  bool m_credentialsSet = false;
  bool m_hideUserProps = true;
  bool m_hideUserPropsSet = false;
  bool m_anonymousSet = false;
  bool m_anonymous = false;
};

}  // namespace ltv
