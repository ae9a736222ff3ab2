// ISVCFolder: a folder that a service definition carries.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Getters give E_POINTER for a NULL out-pointer; texts are handed out as new BSTR copies and
// setters copy them; object getters hand out the held object itself with a new reference (or
// NULL) and object setters hold the given object itself (NULL empties the member); flags keep
// their exact 16-bit value; numbers are stored without a range check.
inline constexpr IID IID_ISVCFolder = {
    0x4A833BA0, 0x076B, 0x4CE3, {0x92, 0x18, 0x25, 0x8D, 0x25, 0x17, 0x92, 0xDB}};
struct ISVCFolder : IUnknown {
  virtual HRESULT get_ByReference(VARIANT_BOOL* outByReference) = 0;  // slot 3
  virtual HRESULT put_ByReference(VARIANT_BOOL byReference) = 0;      // slot 4
};
template <>
constexpr const IID& IidOf<ISVCFolder>() {
  return IID_ISVCFolder;
}
