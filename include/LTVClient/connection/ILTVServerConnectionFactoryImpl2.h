// ILTVServerConnectionFactoryImpl2: connection strings.
#pragma once

#include "LTVClient/connection/ILTVServerConnectionFactoryImpl.h"

inline constexpr IID IID_ILTVServerConnectionFactoryImpl2 = {
    0xD88FAC5C, 0xE42D, 0x4718, {0x9F, 0x85, 0x01, 0xAA, 0x85, 0xB2, 0x54, 0x0E}};
struct ILTVServerConnectionFactoryImpl2 : ILTVServerConnectionFactoryImpl {
  using BaseInterface = ILTVServerConnectionFactoryImpl;
  // The one-line text form of a connection property set (a new BSTR for the caller).
  virtual HRESULT PropertySetToConnectionString(IPropertySet* properties, BSTR* outText) = 0;
  // A new property set read from a connection string (a reference for the caller).
  virtual HRESULT ConnectionStringToPropertySet(BSTR text, IPropertySet** outProperties) = 0;
};
template <>
constexpr const IID& IidOf<ILTVServerConnectionFactoryImpl2>() {
  return IID_ILTVServerConnectionFactoryImpl2;
}
