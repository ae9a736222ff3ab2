// IEnumBSTR: an enumerator of strings.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IEnumBSTR = {0x18A45BA8, 0x1266, 0x11D1,
                                      {0x86, 0xAD, 0x00, 0x00, 0xF8, 0x75, 0x17, 0x20}};
struct IEnumBSTR : IUnknown {
  // S_OK and a new BSTR the caller frees; S_FALSE and NULL at the end; E_POINTER for NULL.
  virtual HRESULT Next(BSTR* outText) = 0;
  // Restarts at the first string; S_OK.
  virtual HRESULT Reset() = 0;
};
template <>
constexpr const IID& IidOf<IEnumBSTR>() {
  return IID_IEnumBSTR;
}
