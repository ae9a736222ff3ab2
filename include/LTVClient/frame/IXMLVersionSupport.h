// IXMLVersionSupport: the oldest XML document namespace an object can be written into.
#pragma once

#include "platform/com/ComTypes.h"

inline constexpr IID IID_IXMLVersionSupport = {
    0x72CA65B9, 0x13DE, 0x48B7, {0x84, 0x43, 0x71, 0x7B, 0x69, 0xB7, 0x2A, 0x99}};
struct IXMLVersionSupport : IUnknown {
  using BaseInterface = IUnknown;
  // The namespace as a new BSTR the caller frees; E_POINTER for NULL.
  virtual HRESULT MinNamespaceSupported(BSTR* outNamespace) = 0;
};
template <>
constexpr const IID& IidOf<IXMLVersionSupport>() {
  return IID_IXMLVersionSupport;
}
