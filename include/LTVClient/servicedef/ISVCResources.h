// ISVCResources: the resources of a manifest.
#pragma once

#include "LTVClient/servicedef/ISVCResource.h"
#include "LTVClient/platform/com/ComTypes.h"

// Persisted as a stream (IPersistStream), as XML (IXMLSerialize) and as a JSON array
// (IJSONArraySerialize); see the collection rules in IXMLObjectArrayImpl.h.
inline constexpr IID IID_ISVCResources = {
    0x164D7457, 0x4D6E, 0x497B, {0x83, 0x9C, 0x20, 0x42, 0xB4, 0x5C, 0xCF, 0x01}};
struct ISVCResources : IUnknown {
  // The number of elements; E_POINTER for NULL.
  virtual HRESULT Count(LONG* outCount) = 0;  // slot 3
  // The element at `index` with a new reference; E_POINTER for NULL (checked first), then
  // E_INVALIDARG for an index outside the list.
  virtual HRESULT Element(LONG index, ISVCResource** outElement) = 0;  // slot 4
  // Releases the element at `index`; E_INVALIDARG outside the list.
  virtual HRESULT Remove(LONG index) = 0;  // slot 5
  // Releases every element.
  virtual HRESULT RemoveAll() = 0;  // slot 6
  // Appends `element`, taking a reference; E_POINTER for NULL.
  virtual HRESULT Add(ISVCResource* element) = 0;  // slot 7
  // Places `element` before `index`; -1 or the count appends; E_INVALIDARG below -1 or past
  // the count.
  virtual HRESULT Insert(LONG index, ISVCResource* element) = 0;  // slot 8
};
template <>
constexpr const IID& IidOf<ISVCResources>() {
  return IID_ISVCResources;
}
