// ILTVServerConnectionAdmin: the administration objects of a connection.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IServerObjectAdmin;
struct IServerObjectConfiguration;

inline constexpr IID IID_ILTVServerConnectionAdmin = {
    0x2609D396, 0x4C06, 0x4C35, {0x9A, 0xE3, 0xDF, 0x69, 0x0E, 0xD8, 0x85, 0x06}};
struct ILTVServerConnectionAdmin : IUnknown {
  using BaseInterface = IUnknown;
  // The local-network server object manager (a reference for the caller); E_UNEXPECTED when
  // the connection has none.
  virtual HRESULT get_ServerObjectManager(IUnknown** outManager) = 0;
  // The administration object (a reference for the caller); E_ACCESSDENIED when the
  // connection has none (a consumer connection, or one not connected).
  virtual HRESULT get_ServerObjectAdmin(IServerObjectAdmin** outAdmin) = 0;
  // The configuration of a service through the administration object (NULL first);
  // E_ACCESSDENIED without one, else the administration object's result.
  virtual HRESULT GetConfiguration(BSTR name, BSTR type,
                                   IServerObjectConfiguration** outConfiguration) = 0;
};
template <>
constexpr const IID& IidOf<ILTVServerConnectionAdmin>() {
  return IID_ILTVServerConnectionAdmin;
}
