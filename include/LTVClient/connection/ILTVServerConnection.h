// ILTVServerConnection: a host's view of one server connection.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct ILTVEnumServerObjectName;
struct IName;

inline constexpr IID IID_ILTVServerConnection = {
    0x657F65FD, 0x9795, 0x40B4, {0xB1, 0xCE, 0xE2, 0x35, 0xEF, 0x08, 0x61, 0x4C}};
struct ILTVServerConnection : IUnknown {
  using BaseInterface = IUnknown;
  // The display name becomes a copy of `name`; S_OK.
  virtual HRESULT put_Name(BSTR name) = 0;
  // The display name as a new BSTR; E_POINTER for NULL.
  virtual HRESULT get_Name(BSTR* outName) = 0;
  // The service names of the root folder, with a reference for the caller.
  virtual HRESULT get_ServerObjectNames(ILTVEnumServerObjectName** outNames) = 0;
  // The connection's persistable name as IName (NULL and S_OK when it has none).
  virtual HRESULT get_NameObject(IName** outName) = 0;
  // Installs the connection's name (an ILTVServerConnectionName); NULL clears it; S_OK.
  virtual HRESULT putref_NameObject(IUnknown* name) = 0;
};
template <>
constexpr const IID& IidOf<ILTVServerConnection>() {
  return IID_ILTVServerConnection;
}
