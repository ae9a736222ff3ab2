// ILHBEnumPortalHelperServiceInfo: an enumerator of the services of a portal helper server.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct ILHBPortalHelperServiceInfo;

inline constexpr IID IID_ILHBEnumPortalHelperServiceInfo = {
    0xCB50230B, 0xB658, 0x458F, {0xA6, 0xDC, 0xB0, 0xA6, 0xAE, 0xB3, 0xA9, 0x04}};
struct ILHBEnumPortalHelperServiceInfo : IUnknown {
  // S_OK and the next element with a reference the caller owns; S_FALSE and NULL after the
  // last one (on every further call); E_POINTER for NULL.
  virtual HRESULT Next(ILHBPortalHelperServiceInfo** outItem) = 0;
  // Restarts at the first element; S_OK.
  virtual HRESULT Reset() = 0;
};
template <>
constexpr const IID& IidOf<ILHBEnumPortalHelperServiceInfo>() {
  return IID_ILHBEnumPortalHelperServiceInfo;
}
