// IEnumMeridonDataSpaceItem: an enumerator of data space items.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IMeridonDataSpaceItem;

inline constexpr IID IID_IEnumMeridonDataSpaceItem = {
    0xBD28C55C, 0x18AC, 0x401B, {0xAB, 0xEB, 0x26, 0x4E, 0x9D, 0x19, 0x38, 0x99}};
struct IEnumMeridonDataSpaceItem : IUnknown {
  // S_OK and the next element with a reference the caller owns; S_FALSE and NULL after the
  // last one (on every further call); E_POINTER for NULL.
  virtual HRESULT Next(IMeridonDataSpaceItem** outItem) = 0;
  // Restarts at the first element; S_OK.
  virtual HRESULT Reset() = 0;
};
template <>
constexpr const IID& IidOf<IEnumMeridonDataSpaceItem>() {
  return IID_IEnumMeridonDataSpaceItem;
}
