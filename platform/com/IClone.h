// IClone: copying and assigning objects that support it.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IClone = {0x9BFF8AEB, 0xE415, 0x11D0,
                                   {0x94, 0x3C, 0x08, 0x00, 0x09, 0xEE, 0xBE, 0xCB}};
struct IClone : IUnknown {
  // A new, independent copy with one reference owned by the caller; E_POINTER for NULL.
  virtual HRESULT Clone(IClone** outCopy) = 0;
  // Makes this object a copy of `source`; E_POINTER for NULL.
  virtual HRESULT Assign(IClone* source) = 0;
  virtual HRESULT IsEqual(IClone* other, VARIANT_BOOL* outEqual) = 0;
  virtual HRESULT IsIdentical(IClone* other, VARIANT_BOOL* outIdentical) = 0;
};
template <>
constexpr const IID& IidOf<IClone>() {
  return IID_IClone;
}
