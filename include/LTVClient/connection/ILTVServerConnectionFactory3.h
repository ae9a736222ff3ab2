// ILTVServerConnectionFactory3: hosted-portal and in-server connection names.
#pragma once

#include "LTVClient/connection/ILTVServerConnectionFactory2.h"

struct IEnumLTVServerConnectionName;
struct ILTVServerConnectionName;

inline constexpr IID IID_ILTVServerConnectionFactory3 = {
    0x02D56C6D, 0x9134, 0x42C7, {0xB6, 0xB0, 0x68, 0x04, 0xA1, 0x25, 0xB7, 0xA9}};
struct ILTVServerConnectionFactory3 : ILTVServerConnectionFactory2 {
  using BaseInterface = ILTVServerConnectionFactory2;
  // The connection names of the portal that hosts this process (a new enumerator for the
  // caller); E_POINTER for NULL.
  virtual HRESULT GetPortalConnectionNames(LONG parentWindow,
                                           IEnumLTVServerConnectionName** outNames) = 0;
  // The administrative connection name of the site that hosts this process (a reference for
  // the caller); E_POINTER for NULL.
  virtual HRESULT GetInServerConnectionName(ILTVServerConnectionName** outName) = 0;
};
template <>
constexpr const IID& IidOf<ILTVServerConnectionFactory3>() {
  return IID_ILTVServerConnectionFactory3;
}
