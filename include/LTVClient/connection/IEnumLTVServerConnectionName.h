// IEnumLTVServerConnectionName: an enumerator of the portal connection names.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct ILTVServerConnectionName;

inline constexpr IID IID_IEnumLTVServerConnectionName = {
    0x4F11971A, 0xF293, 0x47A4, {0xAC, 0xF2, 0xFE, 0xF7, 0x37, 0xFB, 0x71, 0xF4}};
struct IEnumLTVServerConnectionName : IUnknown {
  // Restarts at the first element; S_OK.
  virtual HRESULT Reset() = 0;
  // S_OK and the next element with a reference the caller owns; S_FALSE and NULL after the
  // last one (on every further call); E_POINTER for NULL.
  virtual HRESULT Next(ILTVServerConnectionName** outItem) = 0;
};
template <>
constexpr const IID& IidOf<IEnumLTVServerConnectionName>() {
  return IID_IEnumLTVServerConnectionName;
}
