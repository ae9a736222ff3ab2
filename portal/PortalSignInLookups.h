// PortalSignInLookups: what the portal administration asks of the portal sign-in state.
#pragma once

#include "platform/com/ComTypes.h"

namespace ltv {

// Each lookup creates the sign-in state (CLSID_PortalSignIn) anew and passes on its answer;
// nothing is cached. A state that cannot be created gives the creation failure, and a state that
// cannot answer the question gives E_NOINTERFACE.
//
// The portal's base URL, with a closing "/" (a new BSTR).
HRESULT GetPortalUrl(BSTR* outUrl);
// The signed-in user's name (a new BSTR).
HRESULT GetPortalUserName(BSTR* outUser);
// Whether a user is signed in to the hosted portal.
bool IsUserConnectedToPortal();
// The sign-in string of the current session (a new BSTR).
HRESULT GetSignInString(BSTR* outText);

}  // namespace ltv
