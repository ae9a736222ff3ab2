// PortalSignInLookups: the portal sign-in state, created by class id on every lookup.
#include "portal/PortalSignInLookups.h"

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Result.h"
#include "platform/com/ComApi.h"
#include "platform/http/PortalSignIn.h"
#include "platform/http/ServiceUtilities.h"

namespace ltv {

// Creates the sign-in object anew for the URL, the user name and the sign-in string; the signed-in
// test goes through ServiceUtilities instead. Each string lookup refuses a null place, clears it
// and then creates the object, so a failed creation leaves null behind.
static HRESULT CreateSignInState(ComPtr<IPortalSignIn>& outState) {
  return BqCreateInstance(CLSID_PortalSignIn, nullptr, CLSCTX_ALL, IID_IPortalSignIn,
                          outState.PutVoid());
}

HRESULT GetPortalUrl(BSTR* outUrl) {
  RETURN_IF_NULL_ARG(outUrl);
  *outUrl = nullptr;
  ComPtr<IPortalSignIn> state;
  RETURN_IF_FAILED(CreateSignInState(state));
  return state->GetPortalUrl(0, outUrl);
}

HRESULT GetPortalUserName(BSTR* outUser) {
  RETURN_IF_NULL_ARG(outUser);
  *outUser = nullptr;
  ComPtr<IPortalSignIn> state;
  RETURN_IF_FAILED(CreateSignInState(state));
  Bstr user;
  Bstr detail;
  LONG value = 0;
  // The name goes into a local first and is handed over only on success, so a failing call leaves
  // the result null. The other two answers are dropped.
  RETURN_IF_FAILED(state->GetSignIn(0, user.Put(), detail.Put(), &value));
  *outUser = user.Detach();
  return S_OK;
}

bool IsUserConnectedToPortal() { return platform::ServiceUtilities::IsUserConnectedToLHB(); }

HRESULT GetSignInString(BSTR* outText) {
  RETURN_IF_NULL_ARG(outText);
  *outText = nullptr;
  ComPtr<IPortalSession> session;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_PortalSignIn, nullptr, CLSCTX_ALL, IID_IPortalSession,
                                    session.PutVoid()));
  return session->GetSignInString(outText);
}

}  // namespace ltv
