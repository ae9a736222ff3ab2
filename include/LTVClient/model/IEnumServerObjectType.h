// IEnumServerObjectType: an enumerator of service types.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IServerObjectType;

inline constexpr IID IID_IEnumServerObjectType = {
    0xE7FE5EAB, 0x11EC, 0x49AA, {0x80, 0xF4, 0x34, 0xAA, 0x20, 0x09, 0x13, 0xB0}};
struct IEnumServerObjectType : IUnknown {
  // S_OK and the next element with a reference the caller owns; S_FALSE and NULL after the
  // last one (on every further call); E_POINTER for NULL.
  virtual HRESULT Next(IServerObjectType** outItem) = 0;
  // Restarts at the first element; S_OK.
  virtual HRESULT Reset() = 0;
  // The total number of elements, wherever the enumeration stands; E_POINTER for NULL.
  virtual HRESULT Count(LONG* outCount) = 0;
};
template <>
constexpr const IID& IidOf<IEnumServerObjectType>() {
  return IID_IEnumServerObjectType;
}
