// IXmlTypeResolver: the closed list of classes that an XML read may create, by type name.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// The serializer creates an object only for a type name that the resolver given to the read
// maps to a CLSID; it never takes a class from the document itself.
inline constexpr IID IID_IXmlTypeResolver = {
    0xC0ECED6A, 0xD6AD, 0x4490, {0xA9, 0xA3, 0x97, 0x34, 0x7D, 0x7C, 0x15, 0xE6}};
struct IXmlTypeResolver : IUnknown {
  using BaseInterface = IUnknown;
  // S_OK and the class of `typeName` (in `typeNamespace`, which may be NULL);
  // REGDB_E_CLASSNOTREG and CLSID_NULL for a name it does not know.
  virtual HRESULT ResolveType(BSTR typeNamespace, BSTR typeName, CLSID* outClsid) = 0;  // slot 3
};
template <>
constexpr const IID& IidOf<IXmlTypeResolver>() {
  return IID_IXmlTypeResolver;
}

namespace ltv::platform {

// One row of a constant type table: a type name (compared exactly) and the class it creates.
struct XmlTypeEntry {
  const char16_t* typeName;
  const CLSID* clsid;
};

// A resolver over `count` rows (copied; the namespace is not looked at). E_INVALIDARG for a
// row with a NULL or empty name or a NULL CLSID.
LTV_PLATFORM_API HRESULT CreateXmlTypeTable(const XmlTypeEntry* entries, ULONG count,
                                            IXmlTypeResolver** outResolver);

}  // namespace ltv::platform
