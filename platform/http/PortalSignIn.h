// PortalSignIn: the process's sign-in to a hosted portal, and the portal app updater.
#pragma once

#include <functional>
#include <string>

#include "LTVClient/platform/com/ComTypes.h"

// Answers IPortalSignIn and IPortalSession over the process-wide sign-in state.
inline constexpr CLSID CLSID_PortalSignIn = {
    0x8B86044A, 0x5C39, 0x4867, {0xA4, 0x69, 0x33, 0xC3, 0xBD, 0xFE, 0xA8, 0x11}};
// Refreshes the portal's client applications after a sign-in; creating it is all it needs.
inline constexpr CLSID CLSID_PortalAppUpdater = {
    0x15AF4050, 0x52F6, 0x4DE6, {0xB0, 0x7B, 0x01, 0x0C, 0xF1, 0x6B, 0x48, 0x62}};

inline constexpr IID IID_IPortalSignIn = {
    0xC0477B53, 0x8850, 0x4232, {0x9A, 0x95, 0x0F, 0xF1, 0xC2, 0x59, 0xB2, 0xFE}};
struct IPortalSignIn : IUnknown {
  using BaseInterface = IUnknown;
  // 1. The user signed in now (an empty text when nobody is), a detail text and a value; every
  //    out pointer must be given. `flags` must be 0.
  virtual HRESULT GetSignIn(LONG flags, BSTR* outUser, BSTR* outDetail, LONG* outValue) = 0;
  // 2. Signs the user in, showing the host's sign-in user interface owned by `parentWindow`;
  //    the user signed in then, a detail, a value and a message. The sign-in's failure (for
  //    example a cancel) is returned unchanged.
  virtual HRESULT SignIn(LONG parentWindow, LONG flags, BSTR* outUser, BSTR* outDetail,
                         LONG* outValue, BSTR* outMessage) = 0;
  // 3. The portal's address as a new BSTR (empty when the process knows no portal).
  virtual HRESULT GetPortalUrl(LONG flags, BSTR* outUrl) = 0;
};
template <>
constexpr const IID& IidOf<IPortalSignIn>() {
  return IID_IPortalSignIn;
}

inline constexpr IID IID_IPortalSession = {
    0xE916BBB7, 0x5417, 0x4B19, {0x84, 0x25, 0x37, 0xBE, 0x13, 0xDE, 0x9A, 0xFE}};
struct IPortalSession : IUnknown {
  using BaseInterface = IUnknown;
  // 1. The session's state; the last output says whether a sign-in can be completed without a
  //    user interface.
  virtual HRESULT GetState(LONG flags, BSTR* outUser, BSTR* outPortal, LONG* outValue,
                           LONG* outExpires, VARIANT_BOOL* outCanSignInInBackground) = 0;
  // 2. The proxy credentials the session was signed in with (empty texts when none).
  virtual HRESULT GetProxyCredentials(BSTR* outUser, BSTR* outPassword) = 0;
  // 3. The sign-in string of the session: "<user> @ <portal address>", an empty text when
  //    nobody is signed in. It names the sign-in only and never carries a token or password.
  virtual HRESULT GetSignInString(BSTR* outText) = 0;
};
template <>
constexpr const IID& IidOf<IPortalSession>() {
  return IID_IPortalSession;
}

namespace ltv::platform {

// What a host (or a test) tells the portal sign-in component about the process's portal user.
struct PortalSignInSettings {
  bool connectedToPortal = false;  // ServiceUtilities::IsUserConnectedToLHB
  std::u16string portalUrl;
  std::u16string signedInUser;  // empty: nobody is signed in
  bool canSignInInBackground = false;
  std::u16string proxyUser;
  std::u16string proxyPassword;
  // The interactive sign-in; on success it gives the user now signed in. Empty: a sign-in
  // fails with E_FAIL.
  std::function<HRESULT(LONG parentWindow, std::u16string& outUser)> signIn;
};

// Replaces the process-wide sign-in state (the default one knows no portal).
LTV_PLATFORM_API void SetPortalSignIn(PortalSignInSettings settings);
// How many CLSID_PortalAppUpdater objects were created in this process.
LTV_PLATFORM_API LONG PortalAppUpdaterRuns();

IClassFactory* PortalSignInFactory();
IClassFactory* PortalAppUpdaterFactory();

}  // namespace ltv::platform
