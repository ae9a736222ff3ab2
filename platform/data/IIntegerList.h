// IIntegerList: an ordered list of 32-bit integers.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// An empty list; answers IIntegerList.
inline constexpr CLSID CLSID_IntegerList = {
    0x125DB241, 0x6444, 0x4BA5, {0x9A, 0x97, 0x8F, 0x62, 0x4C, 0x52, 0x4D, 0xF2}};

// Indexes count from 0; an index outside the list gives E_INVALIDARG. The slots follow
// IStringList's.
inline constexpr IID IID_IIntegerList = {
    0xA271777D, 0xF28C, 0x4254, {0xA0, 0xBD, 0x84, 0x82, 0x95, 0x04, 0x26, 0x7B}};
struct IIntegerList : IUnknown {
  using BaseInterface = IUnknown;
  // 1. The number of values.
  virtual HRESULT Count(LONG* outCount) = 0;
  // 2. The value at `index`.
  virtual HRESULT Element(LONG index, LONG* outValue) = 0;
  // 3. Replaces the value at `index`.
  virtual HRESULT Replace(LONG index, LONG value) = 0;
  // 4. Removes the value at `index`.
  virtual HRESULT Remove(LONG index) = 0;
  // 5. Removes every value.
  virtual HRESULT RemoveAll() = 0;
  // 6. Appends `value` at the end.
  virtual HRESULT Add(LONG value) = 0;
  // 7. Inserts `value` before `index` (the count appends).
  virtual HRESULT Insert(LONG index, LONG value) = 0;
};
template <>
constexpr const IID& IidOf<IIntegerList>() {
  return IID_IIntegerList;
}
