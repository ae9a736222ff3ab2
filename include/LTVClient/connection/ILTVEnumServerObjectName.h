// ILTVEnumServerObjectName: the server object names a connection lists, walked with Next.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct ILTVServerObjectName;

inline constexpr IID IID_ILTVEnumServerObjectName = {
    0xE584B406, 0x753E, 0x4E29, {0xB2, 0x0B, 0xFE, 0xD6, 0x6F, 0xA3, 0xEF, 0x3C}};
struct ILTVEnumServerObjectName : IUnknown {
  // S_OK and the next name with a reference the caller owns; S_FALSE and NULL at the end, or
  // the failure of the list behind it. E_POINTER for NULL. A name whose texts cannot be kept
  // (E_INVALIDARG: a name or type its URL could not carry; E_OUTOFMEMORY) fails this call with
  // an error text naming it, and the next call goes on with the following name.
  virtual HRESULT Next(ILTVServerObjectName** outName) = 0;  // slot 3
  // Back to the first name; S_OK.
  virtual HRESULT Reset() = 0;  // slot 4
};
template <>
constexpr const IID& IidOf<ILTVEnumServerObjectName>() {
  return IID_ILTVEnumServerObjectName;
}
