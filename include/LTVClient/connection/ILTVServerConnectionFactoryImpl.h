// ILTVServerConnectionFactoryImpl: the library's own cooperation with the connection factory.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct ILTVServerConnection;
struct ILTVServerConnectionImpl;
struct IPropertySet;

inline constexpr IID IID_ILTVServerConnectionFactoryImpl = {
    0xAAC92EA3, 0x3911, 0x42E2, {0xB9, 0xD7, 0x4D, 0x6B, 0x42, 0xE0, 0x20, 0x6D}};
struct ILTVServerConnectionFactoryImpl : IUnknown {
  using BaseInterface = IUnknown;
  // Drops `connection` from the factory's cache and forgets the credentials remembered for its
  // URL and user. E_POINTER for NULL; the cache's or the connection's failure.
  virtual HRESULT ReleaseConnection(ILTVServerConnectionImpl* connection) = 0;
  // Shows the credentials prompt for `properties` and writes USER, the encrypted PASSWORD and
  // HIDEUSERPROPERTY back; *outReserved is set to NULL. E_POINTER for NULL arguments;
  // E_UNAUTHORIZED when no user interface may be shown; E_LTV_USER_CANCELLED on cancel.
  virtual HRESULT PrepareConnectionProperties(IPropertySet* properties, BSTR* outReserved,
                                              LONG parentWindow) = 0;
  // Writes connection file `file` from the file property set.
  virtual HRESULT SaveConnectionFile(BSTR file, IPropertySet* fileProperties) = 0;
  // Reads connection file `file` into a new file property set for the caller.
  virtual HRESULT LoadConnectionFile(BSTR file, IPropertySet** outFileProperties) = 0;
  // The cached connection for connection file `file` (NULL and S_OK when none); never connects.
  virtual HRESULT GetCachedConnectionFromFile(BSTR file, ILTVServerConnection** outConnection) = 0;
};
template <>
constexpr const IID& IidOf<ILTVServerConnectionFactoryImpl>() {
  return IID_ILTVServerConnectionFactoryImpl;
}
