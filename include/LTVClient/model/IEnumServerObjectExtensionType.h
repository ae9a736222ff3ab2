// IEnumServerObjectExtensionType: an enumerator of service extension types.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IServerObjectExtensionType;

inline constexpr IID IID_IEnumServerObjectExtensionType = {
    0x3A2ED9B4, 0xBA20, 0x47E8, {0x80, 0x52, 0x2E, 0x00, 0xA8, 0xE8, 0x68, 0x69}};
struct IEnumServerObjectExtensionType : IUnknown {
  // S_OK and the next element with a reference the caller owns; S_FALSE and NULL after the
  // last one (on every further call); E_POINTER for NULL.
  virtual HRESULT Next(IServerObjectExtensionType** outItem) = 0;
  // Restarts at the first element; S_OK.
  virtual HRESULT Reset() = 0;
  // The total number of elements, wherever the enumeration stands; E_POINTER for NULL.
  virtual HRESULT Count(LONG* outCount) = 0;
};
template <>
constexpr const IID& IidOf<IEnumServerObjectExtensionType>() {
  return IID_IEnumServerObjectExtensionType;
}
