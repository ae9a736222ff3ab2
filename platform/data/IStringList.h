// IStringList: an ordered list of texts.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// An empty list; answers IStringList, IClone, IPersistStream and IXMLSerialize (type name
// "StringList", one "String" child per text).
inline constexpr CLSID CLSID_StringList = {0xA7F92065, 0x36CE, 0x47B6,
                                           {0xA4, 0x63, 0x47, 0x63, 0xDA, 0x94, 0x7C, 0xC2}};

// Indexes count from 0; an index outside the list gives E_INVALIDARG. A NULL text is stored as
// the empty text.
inline constexpr IID IID_IStringList = {0x206216C9, 0x7253, 0x4A4D,
                                        {0x92, 0xDD, 0x60, 0x32, 0x9F, 0xD9, 0xD7, 0x92}};
struct IStringList : IUnknown {
  using BaseInterface = IUnknown;
  // 1. The number of texts.
  virtual HRESULT Count(LONG* outCount) = 0;
  // 2. A new BSTR copy of the text at `index`; the caller frees it.
  virtual HRESULT Element(LONG index, BSTR* outText) = 0;
  // 3. Replaces the text at `index`.
  virtual HRESULT Replace(LONG index, BSTR text) = 0;
  // 4. Removes the text at `index`.
  virtual HRESULT Remove(LONG index) = 0;
  // 5. Removes every text.
  virtual HRESULT RemoveAll() = 0;
  // 6. Appends `text` at the end.
  virtual HRESULT Add(BSTR text) = 0;
  // 7. Inserts `text` before `index` (the count appends).
  virtual HRESULT Insert(LONG index, BSTR text) = 0;
};
template <>
constexpr const IID& IidOf<IStringList>() {
  return IID_IStringList;
}
