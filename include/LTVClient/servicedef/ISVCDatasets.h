// ISVCDatasets: the datasets of a database.
#pragma once

#include "LTVClient/servicedef/ISVCDataset.h"
#include "LTVClient/platform/com/ComTypes.h"

// Persisted as a stream (IPersistStream), as XML (IXMLSerialize) and as a JSON array
// (IJSONArraySerialize); see the collection rules in IXMLObjectArrayImpl.h.
inline constexpr IID IID_ISVCDatasets = {
    0xA0962739, 0x4EA3, 0x4389, {0x88, 0xDD, 0x9E, 0x28, 0x7D, 0x38, 0x27, 0x2F}};
struct ISVCDatasets : IUnknown {
  // The number of elements; E_POINTER for NULL.
  virtual HRESULT Count(LONG* outCount) = 0;  // slot 3
  // The element at `index` with a new reference; E_POINTER for NULL (checked first), then
  // E_INVALIDARG for an index outside the list.
  virtual HRESULT Element(LONG index, ISVCDataset** outElement) = 0;  // slot 4
  // Releases the element at `index`; E_INVALIDARG outside the list.
  virtual HRESULT Remove(LONG index) = 0;  // slot 5
  // Releases every element.
  virtual HRESULT RemoveAll() = 0;  // slot 6
  // Appends `element`, taking a reference; E_POINTER for NULL.
  virtual HRESULT Add(ISVCDataset* element) = 0;  // slot 7
  // Places `element` before `index`; -1 or the count appends; E_INVALIDARG below -1 or past
  // the count.
  virtual HRESULT Insert(LONG index, ISVCDataset* element) = 0;  // slot 8
};
template <>
constexpr const IID& IidOf<ISVCDatasets>() {
  return IID_ISVCDatasets;
}
