// PortalHelper: requests a server process makes to its owning portal for the request it serves.
#pragma once

#include "platform/com/ComTypes.h"

struct IRequestParameterList;

namespace ltv::platform::PortalHelper {

// A server token of the owning portal for the fields of `parameters` ("serverUrl", "f",
// "expiration"), asked with the identity of the current request: the portal is the server
// environment's "OwningSystemPrivateURL", reached only over https (E_ACCESSDENIED otherwise,
// since the request's token would travel in the clear). The referer handed out is the one the
// token was asked with. E_FAIL outside a server process or without a request identity; the
// request's failure unchanged; E_UNEXPECTED for an answer without "token".
LTV_PLATFORM_API HRESULT GetServerToken(IRequestParameterList* parameters, BSTR* outToken,
                                        BSTR* outReferer);

}  // namespace ltv::platform::PortalHelper
