// ISVCReplicas: the replicas of a database.
#pragma once

#include "LTVClient/servicedef/ISVCReplica.h"
#include "LTVClient/platform/com/ComTypes.h"

// Persisted as a stream (IPersistStream), as XML (IXMLSerialize) and as a JSON array
// (IJSONArraySerialize); see the collection rules in IXMLObjectArrayImpl.h.
inline constexpr IID IID_ISVCReplicas = {
    0x9F85C5A9, 0x28FC, 0x4818, {0x8B, 0x92, 0x41, 0xF1, 0xF1, 0x25, 0x8C, 0x06}};
struct ISVCReplicas : IUnknown {
  // The number of elements; E_POINTER for NULL.
  virtual HRESULT Count(LONG* outCount) = 0;  // slot 3
  // The element at `index` with a new reference; E_POINTER for NULL (checked first), then
  // E_INVALIDARG for an index outside the list.
  virtual HRESULT Element(LONG index, ISVCReplica** outElement) = 0;  // slot 4
  // Releases the element at `index`; E_INVALIDARG outside the list.
  virtual HRESULT Remove(LONG index) = 0;  // slot 5
  // Releases every element.
  virtual HRESULT RemoveAll() = 0;  // slot 6
  // Appends `element`, taking a reference; E_POINTER for NULL.
  virtual HRESULT Add(ISVCReplica* element) = 0;  // slot 7
  // Places `element` before `index`; -1 or the count appends; E_INVALIDARG below -1 or past
  // the count.
  virtual HRESULT Insert(LONG index, ISVCReplica* element) = 0;  // slot 8
};
template <>
constexpr const IID& IidOf<ISVCReplicas>() {
  return IID_ISVCReplicas;
}
