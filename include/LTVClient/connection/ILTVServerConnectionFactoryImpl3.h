// ILTVServerConnectionFactoryImpl3: property names, in-server connection names, the cache.
#pragma once

#include "LTVClient/connection/ILTVServerConnectionFactoryImpl2.h"

struct ILTVServerConnectionName;
struct IStringList;

inline constexpr IID IID_ILTVServerConnectionFactoryImpl3 = {
    0xB224EF39, 0xC702, 0x4CDC, {0x9E, 0x0B, 0xF2, 0xF4, 0x22, 0x23, 0xDD, 0xD7}};
struct ILTVServerConnectionFactoryImpl3 : ILTVServerConnectionFactoryImpl2 {
  using BaseInterface = ILTVServerConnectionFactoryImpl2;
  // The names of the connection property keys (a new list for the caller).
  virtual HRESULT GetConnectionPropertyNames(IStringList** outNames) = 0;
  // The administrative connection name of the hosting site; with `useRequestIdentity`
  // VARIANT_TRUE it carries the identity of the request being served.
  virtual HRESULT CreateInServerConnectionName(VARIANT_BOOL useRequestIdentity,
                                               ILTVServerConnectionName** outName) = 0;
  // Releases every cached connection; remembered credentials stay. E_FAIL without a cache.
  virtual HRESULT ClearConnectionCache() = 0;
};
template <>
constexpr const IID& IidOf<ILTVServerConnectionFactoryImpl3>() {
  return IID_ILTVServerConnectionFactoryImpl3;
}
