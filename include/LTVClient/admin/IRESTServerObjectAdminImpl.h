// IRESTServerObjectAdminImpl: binds an administration object to the connection it works through.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IRESTServerObjectAdminImpl = {
    0x34855A2F, 0x34B6, 0x4ADC, {0x95, 0xE6, 0x0D, 0x03, 0x94, 0xFB, 0xF4, 0xED}};
struct IRESTServerObjectAdminImpl : IUnknown {
  using BaseInterface = IUnknown;
  // Binds to `connection` (a server connection; kept without a reference, so the connection
  // must unbind or outlive the object): takes its request object and working properties and,
  // where the server type needs it, checks the server. E_FAIL for a connection it cannot use;
  // the portal administration object unbinds for NULL.
  virtual HRESULT BindConnection(IUnknown* connection) = 0;
};
template <>
constexpr const IID& IidOf<IRESTServerObjectAdminImpl>() {
  return IID_IRESTServerObjectAdminImpl;
}
