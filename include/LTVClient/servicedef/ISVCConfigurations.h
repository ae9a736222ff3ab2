// ISVCConfigurations: the service configurations of a manifest.
#pragma once

#include "LTVClient/servicedef/ISVCConfiguration.h"
#include "LTVClient/platform/com/ComTypes.h"

// Persisted as a stream (IPersistStream), as XML (IXMLSerialize) and as a JSON array
// (IJSONArraySerialize); see the collection rules in IXMLObjectArrayImpl.h.
inline constexpr IID IID_ISVCConfigurations = {
    0xFA918188, 0x6273, 0x4162, {0x8E, 0x79, 0xEB, 0x9F, 0xCD, 0x7C, 0x98, 0x74}};
struct ISVCConfigurations : IUnknown {
  // The number of elements; E_POINTER for NULL.
  virtual HRESULT Count(LONG* outCount) = 0;  // slot 3
  // The element at `index` with a new reference; E_POINTER for NULL (checked first), then
  // E_INVALIDARG for an index outside the list.
  virtual HRESULT Element(LONG index, ISVCConfiguration** outElement) = 0;  // slot 4
  // Releases the element at `index`; E_INVALIDARG outside the list.
  virtual HRESULT Remove(LONG index) = 0;  // slot 5
  // Releases every element.
  virtual HRESULT RemoveAll() = 0;  // slot 6
  // Appends `element`, taking a reference; E_POINTER for NULL.
  virtual HRESULT Add(ISVCConfiguration* element) = 0;  // slot 7
  // Places `element` before `index`; -1 or the count appends; E_INVALIDARG below -1 or past
  // the count.
  virtual HRESULT Insert(LONG index, ISVCConfiguration* element) = 0;  // slot 8
};
template <>
constexpr const IID& IidOf<ISVCConfigurations>() {
  return IID_ISVCConfigurations;
}
