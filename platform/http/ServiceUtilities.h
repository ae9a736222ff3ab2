// ServiceUtilities: URL and status helpers of the client library that the request path uses.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/ComTypes.h"

struct IServerEnvironment;

namespace ltv::platform::ServiceUtilities {

// 300, 301, 302, 303, 307 and 308: answers that send the client elsewhere (304 and 305 do not).
LTV_PLATFORM_API bool IsRedirection(int status);

// The https form of a server URL: the scheme becomes https, an explicit port 80 is dropped
// (another port is kept), the rest stays. An https URL comes back unchanged; a text that is not
// an http(s) URL with a host gives "".
LTV_PLATFORM_API std::u16string GetServerHttpsUrl(std::u16string_view url);

// The identity of the request a server process serves: "token" and "referer" of the JSON text
// in the environment's "requestProperties" (new BSTRs). E_POINTER for NULL; E_FAIL when the
// environment names no request or the request carries no token; a referer may be empty.
LTV_PLATFORM_API HRESULT GetCurrRequestIdentity(IServerEnvironment* environment, BSTR* outToken,
                                                BSTR* outReferer);

// Whether the process's user is connected to a hosted portal (see platform/http/PortalSignIn.h).
LTV_PLATFORM_API bool IsUserConnectedToLHB();

}  // namespace ltv::platform::ServiceUtilities
