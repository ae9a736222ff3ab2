// IEnumLHBGroupInfo: an enumerator of user groups.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct ILHBGroupInfo;

inline constexpr IID IID_IEnumLHBGroupInfo = {
    0x0C4579C2, 0x77C6, 0x465A, {0x81, 0x35, 0xAD, 0x25, 0x90, 0xC9, 0x21, 0xD3}};
struct IEnumLHBGroupInfo : IUnknown {
  // S_OK and the next element with a reference the caller owns; S_FALSE and NULL after the
  // last one (on every further call); E_POINTER for NULL.
  virtual HRESULT Next(ILHBGroupInfo** outItem) = 0;
  // Restarts at the first element; S_OK.
  virtual HRESULT Reset() = 0;
  // The total number of elements, wherever the enumeration stands; E_POINTER for NULL.
  virtual HRESULT Count(LONG* outCount) = 0;
};
template <>
constexpr const IID& IidOf<IEnumLHBGroupInfo>() {
  return IID_IEnumLHBGroupInfo;
}
