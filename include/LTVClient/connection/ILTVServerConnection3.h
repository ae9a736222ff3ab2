// ILTVServerConnection3: named values of the connection's request object.
#pragma once

#include "LTVClient/connection/ILTVServerConnection2.h"

inline constexpr IID IID_ILTVServerConnection3 = {
    0x20E6A647, 0xDE9E, 0x4E4C, {0xA3, 0x01, 0x64, 0x0B, 0x9A, 0xB0, 0xD1, 0x43}};
struct ILTVServerConnection3 : ILTVServerConnection2 {
  using BaseInterface = ILTVServerConnection2;
  // The request object's value object `name` (a reference for the caller); E_FAIL without a
  // request object or for a NULL or empty name; otherwise the request object's result.
  virtual HRESULT GetRequestValueObject(BSTR name, IUnknown** outValue) = 0;
  // The VARIANT of that value object (the caller clears it); E_FAIL as above and for an object
  // without a value.
  virtual HRESULT GetRequestValue(BSTR name, VARIANT* outValue) = 0;
};
template <>
constexpr const IID& IidOf<ILTVServerConnection3>() {
  return IID_ILTVServerConnection3;
}
