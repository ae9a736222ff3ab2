// IEnumServerObjectConfigurationInfo: an enumerator of service list entries.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IServerObjectConfigurationInfo;

inline constexpr IID IID_IEnumServerObjectConfigurationInfo = {
    0xB810B79F, 0x1777, 0x4555, {0x88, 0x6D, 0xDC, 0x62, 0x97, 0xFB, 0x28, 0x91}};
struct IEnumServerObjectConfigurationInfo : IUnknown {
  // S_OK and the next element with a reference the caller owns; S_FALSE and NULL after the
  // last one (on every further call); E_POINTER for NULL.
  virtual HRESULT Next(IServerObjectConfigurationInfo** outItem) = 0;
  // Restarts at the first element; S_OK.
  virtual HRESULT Reset() = 0;
  // The total number of elements, wherever the enumeration stands; E_POINTER for NULL.
  virtual HRESULT Count(LONG* outCount) = 0;
};
template <>
constexpr const IID& IidOf<IEnumServerObjectConfigurationInfo>() {
  return IID_IEnumServerObjectConfigurationInfo;
}
