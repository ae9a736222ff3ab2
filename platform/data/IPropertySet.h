// IPropertySet: a bag of named VARIANT values, with names matched without regard to letter case.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr CLSID CLSID_PropertySet = {
    0x588E5A11, 0xD09B, 0x11D1, {0xAA, 0x7C, 0x00, 0xC0, 0x4F, 0xA3, 0x3A, 0x15}};

namespace ltv::platform {
// What GetProperty and RemoveProperty answer for a name the set does not hold.
inline constexpr HRESULT kPropertyNotFound = MakeHresult(0x80020003);
}  // namespace ltv::platform

// Names are matched without regard to letter case; a name keeps the letter case it was first
// set with. Properties are kept, and handed out, in the order they were first set. Values are
// deep copies both ways and keep their VARIANT type.
inline constexpr IID IID_IPropertySet = {
    0xF0BA6ABC, 0x8E9F, 0x11D0, {0xB4, 0xAB, 0x00, 0x00, 0xF8, 0x03, 0x73, 0x68}};
struct IPropertySet : IUnknown {
  using BaseInterface = IUnknown;
  // The number of properties.
  virtual HRESULT get_Count(LONG* outCount) = 0;
  // A copy of the value of `name`; kPropertyNotFound (and VT_EMPTY) when the set does not hold
  // it. The caller clears the VARIANT.
  virtual HRESULT GetProperty(BSTR name, VARIANT* outValue) = 0;
  // `names` is an array of BSTR (VT_ARRAY|VT_BSTR or VT_ARRAY|VT_VARIANT holding texts) or one
  // text; *outValues receives a VT_ARRAY|VT_VARIANT of the same length with the values in that
  // order. S_FALSE when some names are not held (their entries stay VT_EMPTY).
  virtual HRESULT GetProperties(VARIANT names, VARIANT* outValues) = 0;
  // Two one-dimensional arrays in the set's order: VT_ARRAY|VT_BSTR names and
  // VT_ARRAY|VT_VARIANT values.
  virtual HRESULT GetAllProperties(VARIANT* outNames, VARIANT* outValues) = 0;
  // Adds `name` or replaces its value (the name keeps its first letter case and its place).
  // E_INVALIDARG for a NULL or empty name or a value type the set cannot hold.
  virtual HRESULT SetProperty(BSTR name, VARIANT value) = 0;
  // Sets each name of `names` to the value at the same index of `values` (arrays as
  // GetProperties takes them, or one name and one value); E_INVALIDARG for arrays of different
  // lengths, in which case nothing is set.
  virtual HRESULT SetProperties(VARIANT names, VARIANT values) = 0;
  // VARIANT_TRUE when `other` holds the same names (any letter case, any order) with equal
  // values of the same types.
  virtual HRESULT IsEqual(IPropertySet* other, VARIANT_BOOL* outEqual) = 0;
  // Drops `name`; kPropertyNotFound when the set does not hold it.
  virtual HRESULT RemoveProperty(BSTR name) = 0;
};
template <>
constexpr const IID& IidOf<IPropertySet>() {
  return IID_IPropertySet;
}
