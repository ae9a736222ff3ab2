// InternetConnectionParameters: the remembered-credentials record and its masked trace line.
#include "connection/InternetConnectionParameters.h"

#include "connection/ConnectionProperties.h"

namespace ltv {

// Keeps the credentials a server connection started from beside those now in use, with flags for
// what the user chose, and renders them as one trace line. Init fills both pairs with the same
// values; SetCurrentCredentials later replaces only the current pair, so the initial pair still
// identifies the starting point. Reset returns the flags to the state the constructor gives.
void InternetConnectionParameters::Reset() {
  m_initialUser.clear();
  m_initialPassword.Clear();
  m_currentUser.clear();
  m_currentPassword.Clear();
  m_cancelled = false;
  m_credentialsSet = false;
  m_hideUserProps = true;
  m_hideUserPropsSet = false;
  m_anonymousSet = false;
  m_anonymous = false;
}

// Leaves m_cancelled, m_credentialsSet and m_hideUserPropsSet as they are, so a record that was
// already used keeps those three unless Reset runs first.
void InternetConnectionParameters::Init(std::u16string_view url, std::u16string_view user,
                                        std::u16string_view password, bool hideUserProps,
                                        bool anonymousSet, bool anonymous) {
  m_url.assign(url);
  m_initialUser.assign(user);
  m_currentUser.assign(user);
  m_initialPassword.Assign(password);
  m_currentPassword.Assign(password);
  m_hideUserProps = hideUserProps;
  m_anonymousSet = anonymousSet;
  m_anonymous = anonymous;
}

// The flag is raised last: if either assignment throws, m_credentialsSet keeps its former value. A
// cancelled mark is not lifted here.
void InternetConnectionParameters::SetCurrentCredentials(std::u16string_view user,
                                                         std::u16string_view password) {
  m_currentUser.assign(user);
  m_currentPassword.Assign(password);
  m_credentialsSet = true;
}

platform::String InternetConnectionParameters::Describe(std::u16string_view prefix) const {
  const platform::String head(prefix);
  // Masked before formatting, so the plain passwords are never arguments of FormatWide.
  const platform::String initialMask(MaskSecret(m_initialPassword.View()));
  const platform::String currentMask(MaskSecret(m_currentPassword.View()));
  // m_anonymous is false by default, so its value is printed only when it was given; otherwise the
  // line says it is missing.
  if (m_anonymousSet) {
    return platform::String(platform::FormatWide(
        u"%s InternetConnectionParameters Url: %s InitialUser: %s InitialPwd: %s CurrentUser: %s "
        u"CurrentPwd: %s Cancelled: %d CredentialsSet: %d HideUserProps: %d HideUserPropsSet: %d "
        u"Anonymous: %d\n",
        head, m_url, m_initialUser, initialMask, m_currentUser, currentMask, m_cancelled,
        m_credentialsSet, m_hideUserProps, m_hideUserPropsSet, m_anonymous));
  }
  return platform::String(platform::FormatWide(
      u"%s InternetConnectionParameters Url: %s InitialUser: %s InitialPwd: %s CurrentUser: %s "
      u"CurrentPwd: %s Cancelled: %d CredentialsSet: %d HideUserProps: %d HideUserPropsSet: %d "
      u"Anonymous is missing.\n",
      head, m_url, m_initialUser, initialMask, m_currentUser, currentMask, m_cancelled,
      m_credentialsSet, m_hideUserProps, m_hideUserPropsSet));
}

}  // namespace ltv
