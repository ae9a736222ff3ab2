// IEnumCustomServerObjectExtensionType: an enumerator of custom service extension types.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IServerObjectExtensionType;

inline constexpr IID IID_IEnumCustomServerObjectExtensionType = {
    0xB31099C4, 0xA6D4, 0x46A2, {0xA8, 0x43, 0xD4, 0x59, 0x80, 0x4E, 0xAD, 0x34}};
struct IEnumCustomServerObjectExtensionType : IUnknown {
  // S_OK and the next element with a reference the caller owns; S_FALSE and NULL after the
  // last one (on every further call); E_POINTER for NULL.
  virtual HRESULT Next(IServerObjectExtensionType** outItem) = 0;
  // Restarts at the first element; S_OK.
  virtual HRESULT Reset() = 0;
  // The total number of elements, wherever the enumeration stands; E_POINTER for NULL.
  virtual HRESULT Count(LONG* outCount) = 0;
};
template <>
constexpr const IID& IidOf<IEnumCustomServerObjectExtensionType>() {
  return IID_IEnumCustomServerObjectExtensionType;
}
