// ISVCFile: a single file that a service definition carries.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Getters give E_POINTER for a NULL out-pointer; texts are handed out as new BSTR copies and
// setters copy them; object getters hand out the held object itself with a new reference (or
// NULL) and object setters hold the given object itself (NULL empties the member); flags keep
// their exact 16-bit value; numbers are stored without a range check.
inline constexpr IID IID_ISVCFile = {
    0x41E8A915, 0x7453, 0x4E44, {0xBA, 0x7E, 0xC6, 0x41, 0xA8, 0xF6, 0xD3, 0x28}};
struct ISVCFile : IUnknown {
  virtual HRESULT get_ByReference(VARIANT_BOOL* outByReference) = 0;  // slot 3
  virtual HRESULT put_ByReference(VARIANT_BOOL byReference) = 0;      // slot 4
};
template <>
constexpr const IID& IidOf<ISVCFile>() {
  return IID_ISVCFile;
}
