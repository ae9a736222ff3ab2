// IRequestParameterList: the named fields of one request, in the order added.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IJsonObject;

// Texts travel UTF-8 and percent-encoded; numbers in their shortest round-trip text, booleans as
// "true"/"false", a JSON object as its compact JSON text. Names may be any text and repeat.
inline constexpr IID IID_IRequestParameterList = {
    0xDB134CC2, 0x6CAD, 0x492A, {0xA0, 0x19, 0x98, 0xCD, 0x2B, 0xBD, 0x59, 0xC8}};
// Fields of a request; every request of the library starts with "f" = "json".
struct IRequestParameterList : IUnknown {
  using BaseInterface = IUnknown;
  // 1. The number of fields.
  virtual HRESULT get_Count(LONG* outCount) = 0;
  // 2-6. Append a field; E_POINTER for a NULL object, NULL texts count as "".
  virtual HRESULT AddString(BSTR name, BSTR value) = 0;
  virtual HRESULT AddDouble(BSTR name, DOUBLE value) = 0;
  virtual HRESULT AddLong(BSTR name, LONG value) = 0;
  virtual HRESULT AddBoolean(BSTR name, VARIANT_BOOL value) = 0;
  virtual HRESULT AddJsonObject(BSTR name, IJsonObject* value) = 0;
  // 7. The field at `index` (from 0) as name and value texts (new BSTRs); E_INVALIDARG out of
  //    range.
  virtual HRESULT GetField(LONG index, BSTR* outName, BSTR* outValue) = 0;
};
template <>
constexpr const IID& IidOf<IRequestParameterList>() {
  return IID_IRequestParameterList;
}
