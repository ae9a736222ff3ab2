// IEnumMeridonCluster: an enumerator of a site's clusters.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IMeridonCluster;

inline constexpr IID IID_IEnumMeridonCluster = {
    0xCE00BA0E, 0x41EB, 0x4A8B, {0xB1, 0x0C, 0xD4, 0xEA, 0x78, 0xA2, 0xC0, 0x60}};
struct IEnumMeridonCluster : IUnknown {
  // S_OK and the next element with a reference the caller owns; S_FALSE and NULL after the
  // last one (on every further call); E_POINTER for NULL.
  virtual HRESULT Next(IMeridonCluster** outItem) = 0;
  // Restarts at the first element; S_OK.
  virtual HRESULT Reset() = 0;
};
template <>
constexpr const IID& IidOf<IEnumMeridonCluster>() {
  return IID_IEnumMeridonCluster;
}
