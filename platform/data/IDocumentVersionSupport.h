// IDocumentVersionSupport: whether an object can be written into a document of a given version.
#pragma once

#include "platform/com/ComTypes.h"

inline constexpr IID IID_IDocumentVersionSupport = {
    0xC9E7A782, 0x3DDC, 0x411F, {0x8A, 0x66, 0x90, 0x8C, 0x57, 0x9F, 0x12, 0x3D}};
struct IDocumentVersionSupport : IUnknown {
  using BaseInterface = IUnknown;
  // VARIANT_TRUE when the object has a form at document version `version` (a quorLintraVersion
  // value).
  virtual HRESULT IsSupportedAtVersion(LONG version, VARIANT_BOOL* outSupported) = 0;  // slot 3
  // An object that stands in for this one at `version` (a reference for the caller), or NULL.
  virtual HRESULT ConvertToSupportedObject(LONG version, IUnknown** outObject) = 0;  // slot 4
};
template <>
constexpr const IID& IidOf<IDocumentVersionSupport>() {
  return IID_IDocumentVersionSupport;
}
