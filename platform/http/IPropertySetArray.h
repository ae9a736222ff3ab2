// IPropertySetArray: an ordered list of property sets (the parts of a multipart send).
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IPropertySet.h"

inline constexpr CLSID CLSID_PropertySetArray = {
    0xC94BBD8A, 0xEC33, 0x4921, {0x8E, 0xC3, 0x6A, 0xD4, 0xB3, 0x32, 0x32, 0xC3}};

inline constexpr IID IID_IPropertySetArray = {
    0x2C825701, 0x2D30, 0x46DA, {0xA7, 0x00, 0x4A, 0x6D, 0x3A, 0x0C, 0xE2, 0xB8}};
// Property sets in the order added.
struct IPropertySetArray : IUnknown {
  using BaseInterface = IUnknown;
  // 1. The number of sets.
  virtual HRESULT get_Count(LONG* outCount) = 0;
  // 2. The set at `index` (from 0), the very object added; E_INVALIDARG out of range.
  virtual HRESULT get_Element(LONG index, IPropertySet** outSet) = 0;
  // 3. Appends `set` (kept by reference); E_POINTER for NULL.
  virtual HRESULT Add(IPropertySet* set) = 0;
  // 4. Removes the set at `index`; E_INVALIDARG out of range.
  virtual HRESULT Remove(LONG index) = 0;
  // 5. Removes every set.
  virtual HRESULT RemoveAll() = 0;
};
template <>
constexpr const IID& IidOf<IPropertySetArray>() {
  return IID_IPropertySetArray;
}
