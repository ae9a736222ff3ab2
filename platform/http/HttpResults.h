// The request component's result codes and their texts (one table, in HttpResults.cpp).
#pragma once

#include <string>
#include <string_view>

#include "LTVClient/platform/com/ComTypes.h"

namespace ltv::platform {

// Codes that callers of the request component test for.
inline constexpr HRESULT E_HTTP_REQUEST_REJECTED = MakeHresult(0x80040201);
inline constexpr HRESULT E_UNAUTHORIZED = MakeHresult(0x80040202);
inline constexpr HRESULT E_HTTP_ACCESS_DENIED = MakeHresult(0x80040203);
inline constexpr HRESULT E_HTTP_NOT_FOUND = MakeHresult(0x80040204);
inline constexpr HRESULT E_HTTP_PROXY_AUTHENTICATION_REQUIRED = MakeHresult(0x80040206);
inline constexpr HRESULT E_HTTP_CERTIFICATE_ERROR = MakeHresult(0x80040213);
inline constexpr HRESULT E_HTTP_CERTIFICATE_ERROR2 = MakeHresult(0x80040215);
inline constexpr HRESULT E_HTTP_REQUEST_CANCELLED = MakeHresult(0x8004021F);
inline constexpr HRESULT E_HTTP_HTTPS_REQUIRED = MakeHresult(0x80040286);
inline constexpr HRESULT E_HTTP_ENDPOINT_UNSUPPORTED = MakeHresult(0x80040287);
// Codes of the component's own.
inline constexpr HRESULT E_HTTP_SERVER_ERROR = MakeHresult(0x80040250);
inline constexpr HRESULT E_HTTP_CANNOT_CONNECT = MakeHresult(0x80040251);
inline constexpr HRESULT E_HTTP_HOST_NOT_FOUND = MakeHresult(0x80040252);
inline constexpr HRESULT E_HTTP_TIMEOUT = MakeHresult(0x80040253);
inline constexpr HRESULT E_HTTP_CONNECTION_LOST = MakeHresult(0x80040254);
inline constexpr HRESULT E_HTTP_TLS_ERROR = MakeHresult(0x80040255);
inline constexpr HRESULT E_HTTP_TOO_MANY_REDIRECTS = MakeHresult(0x80040256);
inline constexpr HRESULT E_HTTP_INSECURE_REDIRECT = MakeHresult(0x80040257);
inline constexpr HRESULT E_HTTP_BAD_URL = MakeHresult(0x80040258);
inline constexpr HRESULT E_HTTP_BAD_ANSWER = MakeHresult(0x80040259);
inline constexpr HRESULT E_HTTP_TRANSPORT_ERROR = MakeHresult(0x8004025A);
// A header of the request would hold a control character (CR, LF, NUL, any other C0 or DEL).
inline constexpr HRESULT E_HTTP_BAD_HEADER_VALUE = MakeHresult(0x8004025B);
// The token service's token cannot go into a header: a control character, or too large.
inline constexpr HRESULT E_HTTP_BAD_TOKEN = MakeHresult(0x8004025C);
inline constexpr HRESULT E_HTTP_NOT_HTTP = MakeHresult(0x8004025D);
inline constexpr HRESULT E_HTTP_HEADER_TOO_LARGE = MakeHresult(0x8004025E);
// A download passed the limit its caller set; the transfer was stopped.
inline constexpr HRESULT E_HTTP_DOWNLOAD_TOO_LARGE = MakeHresult(0x8004025F);

// The text of one of the codes above (or a general text for any other failure); never NULL.
LTV_PLATFORM_API const char16_t* HttpResultText(HRESULT hr);

// `text` for a failed request to `url` (through `proxyUrl`, when not empty), naming the URL when
// the failure says that nothing answers there (no connection, no such host) or that the server
// has nothing there (not found); any other failure keeps `text` as it is. The URL is named by its
// scheme, host, port and path: user information, query and fragment may carry credentials or
// tokens and are left out.
std::u16string TextNamingUrl(HRESULT hr, std::u16string text, std::string_view url,
                             std::string_view proxyUrl = {});

}  // namespace ltv::platform
