// IName: a persistable name that opens the object it names.
#pragma once

#include "platform/com/ComTypes.h"

inline constexpr IID IID_IName = {
    0x4BA33331, 0xD55F, 0x11D1, {0x88, 0x82, 0x00, 0x00, 0xF8, 0x77, 0x76, 0x2D}};
struct IName : IUnknown {
  using BaseInterface = IUnknown;
  // The free name string becomes a copy of `name`; E_POINTER for NULL.
  virtual HRESULT SetNameString(BSTR name) = 0;  // slot 3
  // The name string as a new BSTR the caller frees; E_POINTER for NULL.
  virtual HRESULT GetNameString(BSTR* outName) = 0;  // slot 4
  // Opens the named object and hands it out with a reference for the caller; the opening's
  // failure otherwise, with *outObject NULL. E_POINTER for NULL.
  virtual HRESULT Open(IUnknown** outObject) = 0;  // slot 5
};
template <>
constexpr const IID& IidOf<IName>() {
  return IID_IName;
}
