// The library's own result codes and those of the request component that it tests.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Gives names to failure HRESULTs so that callers can compare results with them. Each value has
// the form 0x8004xxxx: the top bit makes FAILED() true, and facility 4 (FACILITY_ITF) means that
// the low word has a meaning only for the component that returned it.
inline constexpr HRESULT E_LTV_USER_CANCELLED = MakeHresult(0x80040901);
inline constexpr HRESULT E_LTV_INSECURE_TOKENSERVICE_URL = MakeHresult(0x80040902);
inline constexpr HRESULT E_LTV_INSECURE_TOKENSERVICE_URL_DECLINED = MakeHresult(0x80040903);
inline constexpr HRESULT E_LTV_SERVER_REQUEST_FAILED = MakeHresult(0x80040904);
inline constexpr HRESULT E_LTV_URL_REDIRECTED = MakeHresult(0x80040905);
inline constexpr HRESULT E_LTV_UPLOAD_TOO_LARGE = MakeHresult(0x80040906);
inline constexpr HRESULT E_LHB_PUBLISH_ERROR_001495 = MakeHresult(0x80040073);
inline constexpr HRESULT E_LHB_PUBLISH_ERROR_001567 = MakeHresult(0x80040074);

// Results of the request component.
inline constexpr HRESULT E_HTTP_REQUEST_FAILED = MakeHresult(0x80040201);
inline constexpr HRESULT E_UNAUTHORIZED = MakeHresult(0x80040202);
inline constexpr HRESULT E_HTTP_ACCESS_DENIED = MakeHresult(0x80040203);
// The low word is not the HTTP status: here it is 0x0204, which is 516, not 404.
inline constexpr HRESULT E_HTTP_NOT_FOUND = MakeHresult(0x80040204);
inline constexpr HRESULT E_HTTP_PROXY_AUTHENTICATION_REQUIRED = MakeHresult(0x80040206);
// Certificate failures have two values, so a test for them must compare with both.
inline constexpr HRESULT E_HTTP_CERTIFICATE_ERROR = MakeHresult(0x80040213);
inline constexpr HRESULT E_HTTP_CERTIFICATE_ERROR2 = MakeHresult(0x80040215);
// Distinct from E_UNAUTHORIZED and the proxy code; testing one does not catch the others.
inline constexpr HRESULT E_HTTP_AUTHENTICATION_REQUIRED = MakeHresult(0x8004021A);
inline constexpr HRESULT E_HTTP_REQUEST_CANCELLED = MakeHresult(0x8004021F);
inline constexpr HRESULT E_HTTP_HTTPS_REQUIRED = MakeHresult(0x80040286);
inline constexpr HRESULT E_HTTP_ENDPOINT_UNSUPPORTED = MakeHresult(0x80040287);
