// IEnumMeridonServerLicenseItem: an enumerator of the items of a server license.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IMeridonServerLicenseItem;

inline constexpr IID IID_IEnumMeridonServerLicenseItem = {
    0xCA15FB9D, 0x8322, 0x4EC8, {0x9E, 0x98, 0x65, 0x53, 0xD1, 0x96, 0xC3, 0x78}};
struct IEnumMeridonServerLicenseItem : IUnknown {
  // S_OK and the next element with a reference the caller owns; S_FALSE and NULL after the
  // last one (on every further call); E_POINTER for NULL.
  virtual HRESULT Next(IMeridonServerLicenseItem** outItem) = 0;
  // Restarts at the first element; S_OK.
  virtual HRESULT Reset() = 0;
};
template <>
constexpr const IID& IidOf<IEnumMeridonServerLicenseItem>() {
  return IID_IEnumMeridonServerLicenseItem;
}
