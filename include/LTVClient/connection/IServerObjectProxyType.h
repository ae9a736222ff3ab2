// IServerObjectProxyType: a class of the server-object proxy category names its service type and
// the proxy classes for it.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IUidValue;

// The component category whose classes describe the server-object proxies.
inline constexpr CATID CATID_ServerObjectProxies = {
    0x7B614D6C, 0x647C, 0x409E, {0xB1, 0x7F, 0x72, 0xFD, 0x06, 0x54, 0x6C, 0xD8}};

inline constexpr IID IID_IServerObjectProxyType = {
    0xFBB35630, 0xAF4A, 0x4423, {0x97, 0x6A, 0x76, 0x2D, 0x53, 0x99, 0x1E, 0x5E}};
struct IServerObjectProxyType : IUnknown {
  using BaseInterface = IUnknown;
  // The service type the proxies serve (a new BSTR).
  virtual HRESULT get_TypeName(BSTR* outTypeName) = 0;
  // The class id of the proxy for `kind` (1 local network, 2 internet) as a new value object,
  // or NULL when the type has none for that kind.
  virtual HRESULT GetProxyClass(LONG kind, IUidValue** outClassId) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectProxyType>() {
  return IID_IServerObjectProxyType;
}
