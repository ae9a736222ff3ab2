// ILHBEnumPortalHelperServerInfo: an enumerator of a portal's helper servers.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct ILHBPortalHelperServerInfo;

inline constexpr IID IID_ILHBEnumPortalHelperServerInfo = {
    0x0909C672, 0x4F39, 0x45B5, {0xBA, 0xF3, 0x1B, 0xA8, 0x69, 0xFD, 0x78, 0x89}};
struct ILHBEnumPortalHelperServerInfo : IUnknown {
  // S_OK and the next element with a reference the caller owns; S_FALSE and NULL after the
  // last one (on every further call); E_POINTER for NULL.
  virtual HRESULT Next(ILHBPortalHelperServerInfo** outItem) = 0;
  // Restarts at the first element; S_OK.
  virtual HRESULT Reset() = 0;
};
template <>
constexpr const IID& IidOf<ILHBEnumPortalHelperServerInfo>() {
  return IID_ILHBEnumPortalHelperServerInfo;
}
