// IEnumServerDirectory: an enumerator of server directories.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IServerDirectory;

inline constexpr IID IID_IEnumServerDirectory = {
    0x4250C367, 0x25DC, 0x426C, {0xAE, 0x90, 0x81, 0x7A, 0x8E, 0x89, 0x2D, 0xB5}};
struct IEnumServerDirectory : IUnknown {
  // S_OK and the next element with a reference the caller owns; S_FALSE and NULL after the
  // last one (on every further call); E_POINTER for NULL.
  virtual HRESULT Next(IServerDirectory** outItem) = 0;
  // Restarts at the first element; S_OK.
  virtual HRESULT Reset() = 0;
  // The total number of elements, wherever the enumeration stands; E_POINTER for NULL.
  virtual HRESULT Count(LONG* outCount) = 0;
};
template <>
constexpr const IID& IidOf<IEnumServerDirectory>() {
  return IID_IEnumServerDirectory;
}
