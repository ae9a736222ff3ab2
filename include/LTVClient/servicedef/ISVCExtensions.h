// ISVCExtensions: the extensions of a configuration definition.
#pragma once

#include "LTVClient/servicedef/ISVCExtension.h"
#include "LTVClient/platform/com/ComTypes.h"

// Persisted as a stream (IPersistStream), as XML (IXMLSerialize) and as a JSON array
// (IJSONArraySerialize); see the collection rules in IXMLObjectArrayImpl.h.
inline constexpr IID IID_ISVCExtensions = {
    0xEA87FAA4, 0x7BCC, 0x4B98, {0x93, 0xA3, 0x2F, 0xFD, 0xBF, 0xA9, 0x70, 0xFD}};
struct ISVCExtensions : IUnknown {
  // The number of elements; E_POINTER for NULL.
  virtual HRESULT Count(LONG* outCount) = 0;  // slot 3
  // The element at `index` with a new reference; E_POINTER for NULL (checked first), then
  // E_INVALIDARG for an index outside the list.
  virtual HRESULT Element(LONG index, ISVCExtension** outElement) = 0;  // slot 4
  // Releases the element at `index`; E_INVALIDARG outside the list.
  virtual HRESULT Remove(LONG index) = 0;  // slot 5
  // Releases every element.
  virtual HRESULT RemoveAll() = 0;  // slot 6
  // Appends `element`, taking a reference; E_POINTER for NULL.
  virtual HRESULT Add(ISVCExtension* element) = 0;  // slot 7
  // Places `element` before `index`; -1 or the count appends; E_INVALIDARG below -1 or past
  // the count.
  virtual HRESULT Insert(LONG index, ISVCExtension* element) = 0;  // slot 8
};
template <>
constexpr const IID& IidOf<ISVCExtensions>() {
  return IID_ISVCExtensions;
}
