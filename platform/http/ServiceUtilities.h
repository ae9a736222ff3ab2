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

// The name of a service type ("MapServer" for 6, the values of quorSVCServiceType); "" for
// -1 and every value without a name.
LTV_PLATFORM_API std::u16string ToString(LONG serviceType);

// The service type of a name, compared without regard to case; kUnknownServiceType for NULL
// and for a text that names no service type.
inline constexpr LONG kUnknownServiceType = -2;
LTV_PLATFORM_API LONG ServiceTypeFromString(const char16_t* name);

// A "KEY=value;..." connection string without its password pairs (PASSWORD, PWD and
// ENCRYPTED_PASSWORD; keys compared without regard to case and surrounding blanks); the other
// pairs keep their order and text, empty pairs go.
LTV_PLATFORM_API std::u16string RemoveConnectionStringCredentials(std::u16string_view text);

// Whether two connection strings name the same data source: the same set of keys (without
// regard to case and surrounding blanks; a key written twice counts once, with its first value)
// with the same values, in any order, the password pairs left out of the comparison (the same
// database reached with a password spelled otherwise is the same data source). A string without
// pairs names none. OLE DB values compare without regard to case; plug-in values (paths among
// them) exactly.
LTV_PLATFORM_API bool IsOleDBConnectionStringSame(std::u16string_view a, std::u16string_view b);
LTV_PLATFORM_API bool IsPlugInConnectionStringSame(std::u16string_view a, std::u16string_view b);

// The identity of the request a server process serves: "token" and "referer" of the JSON text
// in the environment's "requestProperties" (new BSTRs). E_POINTER for NULL; E_FAIL when the
// environment names no request or the request carries no token; a referer may be empty.
LTV_PLATFORM_API HRESULT GetCurrRequestIdentity(IServerEnvironment* environment, BSTR* outToken,
                                                BSTR* outReferer);

// Splits an http(s)-style URL "scheme://host[:port]path[?query][#fragment]" into its scheme,
// host (an IPv6 host keeps its brackets), port (empty when none is given), path (from its "/" on,
// possibly empty) and rest (from "?" or "#" on). False (all parts empty) for a text without
// "://" or without a host.
LTV_PLATFORM_API bool ParseUrl(std::u16string_view url, std::u16string& scheme,
                               std::u16string& host, std::u16string& port, std::u16string& path,
                               std::u16string& rest);
// Joins the parts ParseUrl gives: scheme "://" host, ":" port when one is given, path, rest.
// "" when the scheme or the host is empty.
LTV_PLATFORM_API std::u16string BuildUrl(std::u16string_view scheme, std::u16string_view host,
                                         std::u16string_view port, std::u16string_view path,
                                         std::u16string_view rest);
// A service or folder name ("Folder/Name") made fit for a URL path: each "/"-separated segment
// percent-encoded as UTF-8 (unreserved characters stay), the "/" kept. False for a "." or ".."
// segment, which would move the request to another path.
LTV_PLATFORM_API bool EncodePathSegments(std::u16string_view path, std::u16string& outEncoded);

// Whether the process's user is connected to a hosted portal (see platform/http/PortalSignIn.h).
LTV_PLATFORM_API bool IsUserConnectedToLHB();

}  // namespace ltv::platform::ServiceUtilities
