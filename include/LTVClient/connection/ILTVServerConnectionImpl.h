// ILTVServerConnectionImpl: the library's own cooperation with a server connection.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct ILTVServerConnectionFactory;
struct IPropertySet;
struct IServerObjectAdmin;

inline constexpr IID IID_ILTVServerConnectionImpl = {
    0x5B38851D, 0x36DE, 0x47C9, {0xB7, 0x58, 0xC5, 0xF8, 0xF7, 0x7A, 0x90, 0x08}};
struct ILTVServerConnectionImpl : IUnknown {
  using BaseInterface = IUnknown;
  // A server object (client proxy) for a service, from the connection's cache or new.
  virtual HRESULT CreateServerObject(BSTR name, BSTR type, BSTR parentType, BSTR url,
                                     IUnknown** outObject) = 0;
  // The working property set itself, not a copy (NULL and S_OK before properties were set).
  virtual HRESULT get_ConnectionProperties(IPropertySet** outProperties) = 0;
  // Takes a private copy of `properties` and parses it. E_POINTER for NULL; E_FAIL once the
  // connection holds an administration object, server object manager or service catalog, for
  // a set that cannot be copied and for keys of the wrong type (the earlier set is kept).
  virtual HRESULT SetConnectionProperties(IPropertySet* properties) = 0;
  // Connects as the working property set describes.
  virtual HRESULT Connect(LONG reserved) = 0;
  // Does nothing; S_OK.
  virtual HRESULT Reserved() = 0;
  // VARIANT_TRUE when the connection holds an administration object, a server object manager
  // or a service catalog.
  virtual HRESULT get_IsConnected(VARIANT_BOOL* outConnected) = 0;
  // Whether the connection serves what `properties` describe; S_OK with the answer in every
  // case but a NULL pointer (E_POINTER).
  virtual HRESULT IsConnectedAs(IPropertySet* properties, VARIANT_BOOL* outMatch) = 0;
  // Records the owning factory (a counted reference; NULL clears it); S_OK.
  virtual HRESULT SetFactory(ILTVServerConnectionFactory* factory) = 0;
  // As ILTVServerConnectionAdmin::get_ServerObjectAdmin.
  virtual HRESULT get_ServerObjectAdmin(IServerObjectAdmin** outAdmin) = 0;
  // As ILTVServerConnectionAdmin::get_ServerObjectManager.
  virtual HRESULT get_ServerObjectManager(IUnknown** outManager) = 0;
  // Drops the cached server object of `name` and `type`; S_OK, or S_FALSE when none was held.
  virtual HRESULT RemoveCachedServerObject(BSTR name, BSTR type) = 0;
};
template <>
constexpr const IID& IidOf<ILTVServerConnectionImpl>() {
  return IID_ILTVServerConnectionImpl;
}
