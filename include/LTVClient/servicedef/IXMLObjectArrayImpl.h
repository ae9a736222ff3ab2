// IXMLObjectArrayImpl: the elements of a service-definition collection, seen as plain objects.
//
// The ten collections (SVCConfigurations ... SVCResources, MeridonPortalItemRefs) hold their
// elements in order, one reference each, and keep a dirty flag (IPersistStream::IsDirty) that
// every change sets and a successful stream load clears. Their stream form is a 16-bit version
// (1; a newer one is refused with E_FAIL), a 32-bit count (a negative count reads as empty) and
// each element as SaveObject writes it; a load creates only the collection's own element class.
// Their XML form is an element "ArrayOf<element type>" holding one child per element, named
// after the element type. They answer IDocumentVersionSupport (supported from document version
// 5) and IXMLVersionSupport.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IXMLObjectArrayImpl = {
    0x6CEE628F, 0xE6CB, 0x4130, {0x9E, 0x41, 0xFC, 0x1A, 0x1E, 0xC8, 0xB3, 0x4F}};
struct IXMLObjectArrayImpl : IUnknown {
  // The number of elements; E_POINTER for NULL.
  virtual HRESULT Count(LONG* outCount) = 0;  // slot 3
  // The element at `index` with a new reference; E_POINTER for NULL (checked first), then
  // E_INVALIDARG for an index outside the list.
  virtual HRESULT Element(LONG index, IUnknown** outElement) = 0;  // slot 4
};
template <>
constexpr const IID& IidOf<IXMLObjectArrayImpl>() {
  return IID_IXMLObjectArrayImpl;
}
