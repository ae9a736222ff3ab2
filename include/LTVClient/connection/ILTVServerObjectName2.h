// ILTVServerObjectName2: adds the parent type of an extension.
#pragma once

#include "LTVClient/connection/ILTVServerObjectName.h"
#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_ILTVServerObjectName2 = {
    0x2F311F9A, 0x50F9, 0x45D4, {0x95, 0x53, 0xD7, 0x81, 0xA0, 0x84, 0x45, 0xE8}};
struct ILTVServerObjectName2 : ILTVServerObjectName {
  using BaseInterface = ILTVServerObjectName;
  // E_INVALIDARG for NULL; stores it, then composes the URL.
  virtual HRESULT put_ParentType(BSTR parentType) = 0;      // slot 13
  virtual HRESULT get_ParentType(BSTR* outParentType) = 0;  // slot 14
};
template <>
constexpr const IID& IidOf<ILTVServerObjectName2>() {
  return IID_ILTVServerObjectName2;
}
