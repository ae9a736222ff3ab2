// IHttpSender: sends a prepared request and hands out the answer as it came.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/http/IHttpRequest.h"
#include "LTVClient/platform/http/IHttpResponse.h"

inline constexpr IID IID_IHttpSender = {
    0x66C17075, 0x1752, 0x45DB, {0xB0, 0x45, 0xB3, 0x5E, 0x0B, 0x4B, 0x74, 0xAB}};
// Sending without JSON handling.
struct IHttpSender : IUnknown {
  using BaseInterface = IUnknown;
  // 1. Sends `request` (`option` must be 0) and hands out the answer, whatever its status.
  //    Fails, with an error object, only when no answer came (connection, TLS, proxy
  //    authentication 0x80040206, time-out, cancellation).
  virtual HRESULT Send(IHttpRequest* request, LONG option, IHttpResponse** outResponse) = 0;
};
template <>
constexpr const IID& IidOf<IHttpSender>() {
  return IID_IHttpSender;
}
