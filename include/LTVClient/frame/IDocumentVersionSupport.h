// IDocumentVersionSupport: which document versions an object can be saved into.
#pragma once

#include "platform/com/ComTypes.h"

inline constexpr IID IID_IDocumentVersionSupport = {
    0xC9E7A782, 0x3DDC, 0x411F, {0x8A, 0x66, 0x90, 0x8C, 0x57, 0x9F, 0x12, 0x3D}};
struct IDocumentVersionSupport : IUnknown {
  using BaseInterface = IUnknown;
  // Whether the object can be saved into a document of `documentVersion` (a quorLintraVersion);
  // E_POINTER for NULL.
  virtual HRESULT IsSupportedAtVersion(LONG documentVersion, VARIANT_BOOL* outSupported) = 0;
  // An object to save in its place at `documentVersion` (a reference for the caller, or NULL
  // when there is none); E_POINTER for NULL.
  virtual HRESULT ConvertToSupportedObject(LONG documentVersion, IUnknown** outObject) = 0;
};
template <>
constexpr const IID& IidOf<IDocumentVersionSupport>() {
  return IID_IDocumentVersionSupport;
}
