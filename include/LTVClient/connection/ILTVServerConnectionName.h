// ILTVServerConnectionName: the persistable name of a server connection.
#pragma once

#include "platform/com/ComTypes.h"

struct IPropertySet;

inline constexpr IID IID_ILTVServerConnectionName = {
    0x298CCE6A, 0x4D86, 0x40EE, {0x8F, 0x4A, 0xBE, 0xBC, 0x41, 0x9B, 0x9A, 0x4D}};
struct ILTVServerConnectionName : IUnknown {
  using BaseInterface = IUnknown;
  // The name takes a copy of `properties` and derives its kind, mode and server type from it;
  // E_POINTER for NULL, E_NOINTERFACE for a set that cannot be copied.
  virtual HRESULT put_ConnectionProperties(IPropertySet* properties) = 0;
  // The name's own set (not a copy) with a reference for the caller; NULL when it has none.
  virtual HRESULT get_ConnectionProperties(IPropertySet** outProperties) = 0;
  // 1 local network, 2 internet, 3 internet with a connection mode; E_FAIL without properties.
  virtual HRESULT get_ConnectionKind(LONG* outKind) = 0;
};
template <>
constexpr const IID& IidOf<ILTVServerConnectionName>() {
  return IID_ILTVServerConnectionName;
}
