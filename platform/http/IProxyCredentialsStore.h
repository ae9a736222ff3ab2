// IProxyCredentialsStore: the process-wide proxy credentials and the proxy prompt state.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IProxyCredentialsStore = {
    0xE724E8B4, 0xF2FB, 0x40EA, {0xBF, 0x7E, 0xEB, 0x29, 0x6D, 0xB6, 0xAC, 0xDA}};
// Proxy credentials shared by every requester of the process.
struct IProxyCredentialsStore : IUnknown {
  using BaseInterface = IUnknown;
  // 1-4. User and password (new BSTRs out). The password is held only in wiped memory and is
  //      never written anywhere.
  virtual HRESULT get_User(BSTR* outUser) = 0;
  virtual HRESULT put_User(BSTR user) = 0;
  virtual HRESULT get_Password(BSTR* outPassword) = 0;
  virtual HRESULT put_Password(BSTR password) = 0;
  // 5-6. The proxy URL setting ("http://host:port"); empty: the environment decides.
  virtual HRESULT get_ProxyServer(BSTR* outUrl) = 0;
  virtual HRESULT put_ProxyServer(BSTR url) = 0;
  // 7-8. Whether the user accepted the credentials; only accepted ones are sent to a proxy.
  virtual HRESULT get_Accepted(VARIANT_BOOL* outAccepted) = 0;
  virtual HRESULT put_Accepted(VARIANT_BOOL accepted) = 0;
  // 9. Forgets user, password and the accepted mark.
  virtual HRESULT Clear() = 0;
  // 10. Keeps the credentials for the rest of the process, also after a proxy refuses them.
  virtual HRESULT Remember() = 0;
  // 11-12. VARIANT_TRUE once the user cancelled a proxy prompt in this process.
  virtual HRESULT get_PromptCancelled(VARIANT_BOOL* outCancelled) = 0;
  virtual HRESULT put_PromptCancelled(VARIANT_BOOL cancelled) = 0;
  // 13. Keeps the credentials only until a proxy refuses them (then they are cleared, so the
  //     user is asked again).
  virtual HRESULT KeepUntilRefused() = 0;
};
template <>
constexpr const IID& IidOf<IProxyCredentialsStore>() {
  return IID_IProxyCredentialsStore;
}
