// ManifestSerializerContext and IXMLSerializerEnvironment: named flags handed to written objects.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr CLSID CLSID_ManifestSerializerContext = {
    0x23D488E6, 0x6C77, 0x47E8, {0x94, 0x8B, 0xCC, 0xEE, 0xE3, 0x58, 0x9C, 0xA2}};

// Flags are named without regard to letter case and keep their exact 16-bit value.
inline constexpr IID IID_IXMLSerializerEnvironment = {
    0x647F4C09, 0x3699, 0x4868, {0xA7, 0x4C, 0x10, 0x81, 0x22, 0xA9, 0x68, 0xDC}};
struct IXMLSerializerEnvironment : IUnknown {
  using BaseInterface = IUnknown;
  // Sets flag `name` (E_INVALIDARG for a NULL or empty name).
  virtual HRESULT SetEnvironmentFlag(BSTR name, VARIANT_BOOL value) = 0;  // slot 3
  // S_OK and the flag's value; S_FALSE and VARIANT_FALSE when it was never set.
  virtual HRESULT GetEnvironmentFlag(BSTR name, VARIANT_BOOL* outValue) = 0;  // slot 4
};
template <>
constexpr const IID& IidOf<IXMLSerializerEnvironment>() {
  return IID_IXMLSerializerEnvironment;
}
