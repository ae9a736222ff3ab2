// IMeridonDefaultServerTypes: the catalog of service and extension types the installation knows
// (read once, at creation).
#pragma once

#include "LTVClient/model/IEnumServerObjectExtensionType.h"
#include "LTVClient/model/IEnumServerObjectType.h"
#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IMeridonDefaultServerTypes = {
    0x6BEE8AFC, 0xD968, 0x4BA2, {0xA0, 0x64, 0xC8, 0x3C, 0xC7, 0x77, 0x5F, 0x5C}};
struct IMeridonDefaultServerTypes : IUnknown {
  using BaseInterface = IUnknown;
  // The catalog's one enumerator of the public types in file order, with a new reference (its
  // cursor is shared by every holder). E_POINTER for NULL; E_FAIL when the catalog file could not
  // be read.
  virtual HRESULT GetServerObjectTypes(IEnumServerObjectType** outTypes) = 0;
  // The extension types filed under the exact type name (letter case counts), or S_OK and NULL for
  // a name without a list. E_FAIL for an empty name, a NULL out-pointer or an unreadable catalog
  // file.
  virtual HRESULT GetExtensionTypes(BSTR typeName, IEnumServerObjectExtensionType** outTypes) = 0;
};
template <>
constexpr const IID& IidOf<IMeridonDefaultServerTypes>() {
  return IID_IMeridonDefaultServerTypes;
}
