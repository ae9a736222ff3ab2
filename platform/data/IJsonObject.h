// IJsonObject: a JSON object, members in document and insertion order, names matched exactly.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IJsonArray;
struct IJsonReader;
struct IJsonWriter;

// An empty JSON object; answers IJsonObject.
inline constexpr CLSID CLSID_JsonObject = {0xDB25E387, 0x8D9F, 0x4D79,
                                           {0xB1, 0xDF, 0x8F, 0x65, 0x69, 0x44, 0x65, 0xF0}};

// Common rules of the JSON components:
// - Handles are live: an object or array handed out by a lookup, or added as a member, is the
//   very node of the tree, so changes made through any handle show in every text written
//   afterwards. A lookup hands out a new handle over the same node on every call.
// - Typed lookups (name, out value, out found): S_OK in every case but a bad pointer. A member
//   that is missing, null or of another kind gives found VARIANT_FALSE and leaves *outValue as
//   the caller set it. The string lookup also finds booleans ("true"/"false") and numbers (their
//   JSON text); the number lookups never read strings.
// - Values as VARIANTs: boolean VT_BOOL; an integer VT_I4 when it fits 32 bits, else VT_I8
//   (VT_R8 above the 64-bit range); other numbers VT_R8; string VT_BSTR; null VT_NULL; an
//   object or array VT_UNKNOWN holding its IJsonObject / IJsonArray handle.
// - Numbers are written as the shortest text that reads back to the same value ("1000", "0.1",
//   "1e+300", "-0.0" for negative zero). NaN and infinities are refused with E_INVALIDARG.
// - Text out is UTF-8 (BSTR results: the same text in UTF-16) with \" \\ \b \f \n \r \t and
//   \u00XX escapes for the other control characters; unpaired UTF-16 surrogates in names and
//   strings given to the components become U+FFFD.
// - Text that is not JSON fails with E_JSON_SYNTAX, nesting deeper than 512 with
//   E_JSON_TOO_DEEP (JsonErrors.h); both install an error object saying why. A failed parse
//   leaves the object as it was.
// - A NULL name BSTR is the empty name "".
// - Adding a member whose name the object already holds replaces its value in place.
inline constexpr IID IID_IJsonObject = {0xEEA70515, 0xFA6B, 0x4DEE,
                                        {0xAB, 0x79, 0xD7, 0x93, 0x5B, 0xF3, 0xA8, 0x38}};
struct IJsonObject : IUnknown {
  using BaseInterface = IUnknown;
  // 1. Replaces the members with those of `text`, which must hold one JSON object
  //    (E_JSON_WRONG_KIND otherwise).
  virtual HRESULT Parse(BSTR text) = 0;
  // 2. Replaces the members with the JSON object that `reader` holds (JsonReader only:
  //    E_INVALIDARG for another implementation); parse failures as for Parse.
  virtual HRESULT Load(IJsonReader* reader) = 0;
  // 3. Writes the object's text (`option` as for ToText) into `writer` (JsonWriter only); the
  //    result is the writer's stream result.
  virtual HRESULT Write(LONG option, IJsonWriter* writer) = 0;
  // 4. The number of members.
  virtual HRESULT get_MemberCount(LONG* outCount) = 0;
  // 5. The member at `index` (from 0, in the object's order): a new BSTR name and its value as
  //    a VARIANT (the caller clears both); E_INVALIDARG out of range.
  virtual HRESULT GetMember(LONG index, BSTR* outName, VARIANT* outValue) = 0;
  // 6. Whether the object holds a member `name` (of any kind, null included).
  virtual HRESULT HasMember(BSTR name, VARIANT_BOOL* outHas) = 0;
  // 7. The member's value as a VARIANT (null gives VT_NULL and found VARIANT_TRUE).
  virtual HRESULT GetVariant(BSTR name, VARIANT* outValue, VARIANT_BOOL* outFound) = 0;
  // 8. A whole number that fits 64 bits (integers, and floating values without a fraction).
  virtual HRESULT GetInt64(BSTR name, LONGLONG* outValue, VARIANT_BOOL* outFound) = 0;
  // 9. Removes every member.
  virtual HRESULT Clear() = 0;
  // 10. A number taken as milliseconds since 1970-01-01 UTC, given as a DATE (days since
  //     1899-12-30).
  virtual HRESULT GetDate(BSTR name, DATE* outValue, VARIANT_BOOL* outFound) = 0;
  // 11. A boolean member.
  virtual HRESULT GetBoolean(BSTR name, VARIANT_BOOL* outValue, VARIANT_BOOL* outFound) = 0;
  // 12. A whole number that fits 32 bits (integers, and floating values without a fraction).
  virtual HRESULT GetLong(BSTR name, LONG* outValue, VARIANT_BOOL* outFound) = 0;
  // 13. Any number.
  virtual HRESULT GetDouble(BSTR name, DOUBLE* outValue, VARIANT_BOOL* outFound) = 0;
  // 14. A string, or the text of a boolean or number member; a new BSTR the caller frees.
  virtual HRESULT GetString(BSTR name, BSTR* outValue, VARIANT_BOOL* outFound) = 0;
  // 15. An object member: a live handle with a reference for the caller.
  virtual HRESULT GetObject(BSTR name, IJsonObject** outValue, VARIANT_BOOL* outFound) = 0;
  // 16. An array member: a live handle with a reference for the caller.
  virtual HRESULT GetArray(BSTR name, IJsonArray** outValue, VARIANT_BOOL* outFound) = 0;
  // 17-21. Add (or replace) a member. AddVariant takes VT_EMPTY/VT_NULL (null), VT_BOOL, the
  //     integer types, VT_R4, VT_R8, VT_DATE (as a number), VT_BSTR, VT_UNKNOWN/VT_DISPATCH of a
  //     JSON object or array (live, as AddObject/AddArray) and VT_BYREF of those; other types
  //     give E_INVALIDARG. A NULL string adds "".
  virtual HRESULT AddBoolean(BSTR name, VARIANT_BOOL value) = 0;
  virtual HRESULT AddLong(BSTR name, LONG value) = 0;
  virtual HRESULT AddDouble(BSTR name, DOUBLE value) = 0;
  virtual HRESULT AddVariant(BSTR name, VARIANT value) = 0;
  virtual HRESULT AddString(BSTR name, BSTR value) = 0;
  // 22-23. Add (or replace) a member that is `value` itself, not a copy: members added to it
  //     later show in this object's text. E_POINTER for NULL, E_INVALIDARG when it would make
  //     the tree contain itself. A JSON object or array of another implementation is copied.
  virtual HRESULT AddObject(BSTR name, IJsonObject* value) = 0;
  virtual HRESULT AddArray(BSTR name, IJsonArray* value) = 0;
  // 24-25. Add (or replace) a member that is a new empty array / object and hand it back.
  virtual HRESULT AddNewArray(BSTR name, IJsonArray** outArray) = 0;
  virtual HRESULT AddNewObject(BSTR name, IJsonObject** outObject) = 0;
  // 26. The object's JSON text, a new BSTR. `option` 0: compact; 1: indented by two spaces per
  //     level; other values E_INVALIDARG.
  virtual HRESULT ToText(LONG option, BSTR* outText) = 0;
  // 27. Removes the member `name`; S_FALSE when there is none.
  virtual HRESULT RemoveMember(BSTR name) = 0;
  // 28-29. Add (or replace) a 64-bit integer member / a null member.
  virtual HRESULT AddInt64(BSTR name, LONGLONG value) = 0;
  virtual HRESULT AddNull(BSTR name) = 0;
};
template <>
constexpr const IID& IidOf<IJsonObject>() {
  return IID_IJsonObject;
}
