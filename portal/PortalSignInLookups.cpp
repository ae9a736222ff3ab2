// PortalSignInLookups: the portal sign-in state, created by class id on every lookup.
#include "portal/PortalSignInLookups.h"

#include "frame/ComPtr.h"
#include "frame/Result.h"
#include "platform/com/ComApi.h"

namespace ltv {

// The sign-in state's own interfaces come with the platform component; until a lookup knows
// them, a created state cannot answer it.
static HRESULT AskSignInState(BSTR* outText) {
  RETURN_IF_NULL_ARG(outText);
  *outText = nullptr;
  ComPtr<IUnknown> state;
  RETURN_IF_FAILED(
      BqCreateInstance(CLSID_PortalSignIn, nullptr, CLSCTX_ALL, IID_IUnknown, state.PutVoid()));
  return E_NOINTERFACE;
}

HRESULT GetPortalUrl(BSTR* outUrl) { return AskSignInState(outUrl); }

HRESULT GetPortalUserName(BSTR* outUser) { return AskSignInState(outUser); }

// No session can be read without the sign-in state's interfaces, so nobody counts as signed in.
bool IsUserConnectedToPortal() { return false; }

HRESULT GetSignInString(BSTR* outText) { return AskSignInState(outText); }

}  // namespace ltv
