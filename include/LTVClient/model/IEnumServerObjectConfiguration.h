// IEnumServerObjectConfiguration: an enumerator of service configurations.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IServerObjectConfiguration;

inline constexpr IID IID_IEnumServerObjectConfiguration = {
    0x815FED35, 0xEC76, 0x432C, {0x9F, 0xB0, 0x9E, 0xAD, 0x76, 0x3D, 0x2F, 0x50}};
struct IEnumServerObjectConfiguration : IUnknown {
  // S_OK and the next element with a reference the caller owns; S_FALSE and NULL after the
  // last one (on every further call); E_POINTER for NULL.
  virtual HRESULT Next(IServerObjectConfiguration** outItem) = 0;
  // Restarts at the first element; S_OK.
  virtual HRESULT Reset() = 0;
  // The total number of elements, wherever the enumeration stands; E_POINTER for NULL.
  virtual HRESULT Count(LONG* outCount) = 0;
};
template <>
constexpr const IID& IidOf<IEnumServerObjectConfiguration>() {
  return IID_IEnumServerObjectConfiguration;
}
