// Facts about VARTYPEs shared by the variant and safe-array code of the platform layer.
#pragma once

#include <cstddef>

#include "platform/com/ComTypes.h"

namespace ltv::platform {

// The byte size of one value of base type `type` (no VT_ARRAY or VT_BYREF bits), or 0 for a
// type that holds no value or that the layer does not store.
constexpr std::size_t ValueSize(VARTYPE type) {
  switch (type) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_DATE:
    case VT_CY:
      return 8;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
      return sizeof(void*);
    case VT_VARIANT:
      return sizeof(VARIANT);
    default:
      return 0;
  }
}

// True for a type word a VARIANT may carry: a base type with at most VT_ARRAY and VT_BYREF.
constexpr bool IsValidVariantType(VARTYPE type) {
  if ((type & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF)) != 0) return false;
  const VARTYPE base = type & VT_TYPEMASK;
  const bool plain = (type & (VT_ARRAY | VT_BYREF)) == 0;
  if (base == VT_EMPTY || base == VT_NULL) return plain;
  if (base == VT_VARIANT) return !plain;
  return ValueSize(base) != 0;
}

}  // namespace ltv::platform
