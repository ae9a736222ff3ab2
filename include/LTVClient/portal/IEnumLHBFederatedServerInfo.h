// IEnumLHBFederatedServerInfo: an enumerator of a portal's federated servers.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct ILHBFederatedServerInfo;

inline constexpr IID IID_IEnumLHBFederatedServerInfo = {
    0xB87021E1, 0x4B1F, 0x40FC, {0xB4, 0xA5, 0x27, 0x24, 0x18, 0x89, 0xAB, 0x7C}};
struct IEnumLHBFederatedServerInfo : IUnknown {
  // S_OK and the next element with a reference the caller owns; S_FALSE and NULL after the
  // last one (on every further call); E_POINTER for NULL.
  virtual HRESULT Next(ILHBFederatedServerInfo** outItem) = 0;
  // Restarts at the first element; S_OK.
  virtual HRESULT Reset() = 0;
  // The total number of elements, wherever the enumeration stands; E_POINTER for NULL.
  virtual HRESULT Count(LONG* outCount) = 0;
};
template <>
constexpr const IID& IidOf<IEnumLHBFederatedServerInfo>() {
  return IID_IEnumLHBFederatedServerInfo;
}
