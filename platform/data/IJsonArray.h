// IJsonArray: a JSON array; elements read by index from 0 and appended at the end.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IJsonObject.h"

// An empty JSON array; answers IJsonArray.
inline constexpr CLSID CLSID_JsonArray = {0x7F763998, 0x814E, 0x45BD,
                                          {0x9E, 0xBD, 0x28, 0xCD, 0xA2, 0xA1, 0x0F, 0xC6}};

// The rules of IJsonObject.h hold here too (live handles, VARIANT types, number and text forms).
// Element reads (index, out value, out found): E_INVALIDARG for an index outside the array; an
// element of another kind (or null) gives S_OK with found VARIANT_FALSE and leaves *outValue as
// the caller set it.
inline constexpr IID IID_IJsonArray = {0x4ABE3BC0, 0x6D3C, 0x4FBA,
                                       {0x9C, 0x55, 0xC9, 0xAC, 0x7C, 0x32, 0xD9, 0xB1}};
struct IJsonArray : IUnknown {
  using BaseInterface = IUnknown;
  // 1. The number of elements.
  virtual HRESULT get_Count(LONG* outCount) = 0;
  // 2. A whole number that fits 32 bits.
  virtual HRESULT GetLong(LONG index, LONG* outValue, VARIANT_BOOL* outFound) = 0;
  // 3. A string, or the text of a boolean or number; a new BSTR the caller frees.
  virtual HRESULT GetString(LONG index, BSTR* outValue, VARIANT_BOOL* outFound) = 0;
  // 4. An object element: a live handle with a reference for the caller.
  virtual HRESULT GetObject(LONG index, IJsonObject** outValue, VARIANT_BOOL* outFound) = 0;
  // 5. A boolean element.
  virtual HRESULT GetBoolean(LONG index, VARIANT_BOOL* outValue, VARIANT_BOOL* outFound) = 0;
  // 6. Any number.
  virtual HRESULT GetDouble(LONG index, DOUBLE* outValue, VARIANT_BOOL* outFound) = 0;
  // 7. An array element: a live handle with a reference for the caller.
  virtual HRESULT GetArray(LONG index, IJsonArray** outValue, VARIANT_BOOL* outFound) = 0;
  // 8. The element as a VARIANT (the caller clears it); E_INVALIDARG out of range.
  virtual HRESULT GetElement(LONG index, VARIANT* outValue) = 0;
  // 9-13. Append a value; AddVariant takes what IJsonObject::AddVariant takes.
  virtual HRESULT AddString(BSTR value) = 0;
  virtual HRESULT AddBoolean(VARIANT_BOOL value) = 0;
  virtual HRESULT AddLong(LONG value) = 0;
  virtual HRESULT AddDouble(DOUBLE value) = 0;
  virtual HRESULT AddVariant(VARIANT value) = 0;
  // 14-15. Append `value` itself, not a copy (see IJsonObject::AddObject).
  virtual HRESULT AddObject(IJsonObject* value) = 0;
  virtual HRESULT AddArray(IJsonArray* value) = 0;
  // 16-17. Append a new empty object / array and hand it back.
  virtual HRESULT AddNewObject(IJsonObject** outObject) = 0;
  virtual HRESULT AddNewArray(IJsonArray** outArray) = 0;
  // 18. Replaces the elements with those of `text`, which must hold one JSON array
  //     (E_JSON_WRONG_KIND otherwise); failures as for IJsonObject::Parse.
  virtual HRESULT Parse(BSTR text) = 0;
  // 19. The array's JSON text, a new BSTR; `option` as for IJsonObject::ToText.
  virtual HRESULT ToText(LONG option, BSTR* outText) = 0;
  // 20. Appends a new object that `element` (answering IJSONObjectSerialize) fills through its
  //     Serialize; E_NOINTERFACE when it does not answer; nothing is appended when Serialize
  //     fails, and its result is returned.
  virtual HRESULT AddSerializable(IUnknown* element) = 0;
  // 21. The same with a new array and IJSONArraySerialize.
  virtual HRESULT AddSerializableArray(IUnknown* element) = 0;
  // 22. Always E_NOTIMPL: the components never create a class from a name found in the data.
  //     Callers fall back to GetSerializable and GetSerializableArray.
  virtual HRESULT GetSerializableByType(LONG index, BSTR typeName, IUnknown** outObject,
                                        VARIANT_BOOL* outFound) = 0;
  // 23. An object element as its IJsonObject handle (found VARIANT_FALSE for another kind).
  virtual HRESULT GetSerializable(LONG index, IUnknown** outObject, VARIANT_BOOL* outFound) = 0;
  // 24. An array element as its IJsonArray handle; `typeName` is not used.
  virtual HRESULT GetSerializableArray(LONG index, BSTR typeName, IUnknown** outObject,
                                       VARIANT_BOOL* outFound) = 0;
  // 25. Removes the element at `index`; E_INVALIDARG out of range.
  virtual HRESULT Remove(LONG index) = 0;
  // 26-27. Append a 64-bit integer / a null.
  virtual HRESULT AddInt64(LONGLONG value) = 0;
  virtual HRESULT AddNull() = 0;
};
template <>
constexpr const IID& IidOf<IJsonArray>() {
  return IID_IJsonArray;
}
