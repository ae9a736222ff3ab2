// ILHBPortalConnection: what a connection to a portal knows about its portal.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct ILHBEnumPortalHelperServerInfo;

// Answered only by connections whose server type is a portal.
inline constexpr IID IID_ILHBPortalConnection = {
    0x7F9E05D4, 0x265E, 0x449A, {0x83, 0x8C, 0x74, 0xA5, 0x91, 0xBE, 0x62, 0x85}};
struct ILHBPortalConnection : IUnknown {
  using BaseInterface = IUnknown;
  // Whether the portal described itself as a portal.
  virtual HRESULT get_IsPortal(VARIANT_BOOL* outIsPortal) = 0;
  // Whether the portal supports hosted services, asked anew on every call; E_FAIL without a
  // portal administration object or an answer that says.
  virtual HRESULT get_SupportsHostedServices(VARIANT_BOOL* outSupports) = 0;
  // The portal's helper services, with a reference for the caller.
  virtual HRESULT get_HelperServices(ILHBEnumPortalHelperServerInfo** outServers) = 0;
  // The folder of the hosted server's services, as a new BSTR.
  virtual HRESULT get_HostedServerHostedFolder(BSTR* outFolder) = 0;
};
template <>
constexpr const IID& IidOf<ILHBPortalConnection>() {
  return IID_ILHBPortalConnection;
}
