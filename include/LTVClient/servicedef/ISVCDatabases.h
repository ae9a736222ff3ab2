// ISVCDatabases: the databases of a manifest.
#pragma once

#include "LTVClient/servicedef/ISVCDatabase.h"
#include "LTVClient/platform/com/ComTypes.h"

// Persisted as a stream (IPersistStream), as XML (IXMLSerialize) and as a JSON array
// (IJSONArraySerialize); see the collection rules in IXMLObjectArrayImpl.h.
inline constexpr IID IID_ISVCDatabases = {
    0xFF5EAD9A, 0xDAD2, 0x4215, {0xB9, 0x44, 0xD6, 0xFD, 0xCE, 0x1D, 0xED, 0x8A}};
struct ISVCDatabases : IUnknown {
  // The number of elements; E_POINTER for NULL.
  virtual HRESULT Count(LONG* outCount) = 0;  // slot 3
  // The element at `index` with a new reference; E_POINTER for NULL (checked first), then
  // E_INVALIDARG for an index outside the list.
  virtual HRESULT Element(LONG index, ISVCDatabase** outElement) = 0;  // slot 4
  // Releases the element at `index`; E_INVALIDARG outside the list.
  virtual HRESULT Remove(LONG index) = 0;  // slot 5
  // Releases every element.
  virtual HRESULT RemoveAll() = 0;  // slot 6
  // Appends `element`, taking a reference; E_POINTER for NULL.
  virtual HRESULT Add(ISVCDatabase* element) = 0;  // slot 7
  // Places `element` before `index`; -1 or the count appends; E_INVALIDARG below -1 or past
  // the count.
  virtual HRESULT Insert(LONG index, ISVCDatabase* element) = 0;  // slot 8
};
template <>
constexpr const IID& IidOf<ISVCDatabases>() {
  return IID_ISVCDatabases;
}
