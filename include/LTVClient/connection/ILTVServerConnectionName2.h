// ILTVServerConnectionName2: the connection string form of a connection name.
#pragma once

#include "LTVClient/connection/ILTVServerConnectionName.h"

inline constexpr IID IID_ILTVServerConnectionName2 = {
    0xC65DC76B, 0xB454, 0x4B35, {0x83, 0xEC, 0xE9, 0x08, 0x2B, 0x57, 0xA5, 0x6F}};
struct ILTVServerConnectionName2 : ILTVServerConnectionName {
  using BaseInterface = ILTVServerConnectionName;
  // The name's properties as a connection string (a new BSTR); the password only encrypted.
  // E_FAIL when the thread's connection factory cannot be had.
  virtual HRESULT get_ConnectionString(BSTR* outText) = 0;
  // Replaces the properties by those `text` describes; the reader's failure leaves the name
  // without properties.
  virtual HRESULT put_ConnectionString(BSTR text) = 0;
  // "quorOrbClient.LTVServerConnectionFactory" as a new BSTR.
  virtual HRESULT get_FactoryProgID(BSTR* outProgId) = 0;
  // Accepted and ignored.
  virtual HRESULT put_FactoryProgID(BSTR progId) = 0;
};
template <>
constexpr const IID& IidOf<ILTVServerConnectionName2>() {
  return IID_ILTVServerConnectionName2;
}
