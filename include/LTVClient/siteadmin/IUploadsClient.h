// IUploadsClient: binding an uploads client to a connection and its request time-out.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IUploadsClient = {
    0xEDB37AFF, 0xC199, 0x4063, {0xAB, 0x1F, 0xFE, 0x93, 0x6D, 0x5B, 0x5F, 0xD0}};
struct IUploadsClient : IUnknown {
  using BaseInterface = IUnknown;
  // Binds the client to `connection` (a connection of the library): its request object, its
  // mode (admin or publisher connections reach the site's own uploads under "adminUrl") and the
  // time-out of the setting UploadTimeoutInSecs (1800 when missing, 0 or below). E_POINTER for
  // NULL; E_INVALIDARG for an object that is no connection, has no request object, or is an
  // admin connection without "adminUrl". May be called again.
  virtual HRESULT Init(IUnknown* connection) = 0;
  // Each later request's time-out in seconds; Init replaces it.
  virtual HRESULT put_Timeout(LONG seconds) = 0;
  virtual HRESULT get_Timeout(LONG* outSeconds) = 0;
};
template <>
constexpr const IID& IidOf<IUploadsClient>() {
  return IID_IUploadsClient;
}
