// ILTVServerConnection4: server versions, service URLs and service information.
#pragma once

#include "LTVClient/connection/ILTVServerConnection3.h"

struct IItemInfo;
struct ILTVServerObjectName;
struct IPropertySet;

inline constexpr IID IID_ILTVServerConnection4 = {
    0xB291FD85, 0xB247, 0x4AB0, {0x85, 0xD0, 0x22, 0x44, 0x68, 0x89, 0x36, 0xFD}};
struct ILTVServerConnection4 : ILTVServerConnection3 {
  using BaseInterface = ILTVServerConnection3;
  // `which` 0: the message version (VT_I4), 1: the REST version (VT_R8), 2: the administration
  // version (VT_R8); -1 while unknown. E_INVALIDARG for a version the server type does not
  // offer; an empty VARIANT for a `which` it does not know. The caller clears the VARIANT.
  virtual HRESULT GetServerVersion(LONG which, VARIANT* outVersion) = 0;
  // The URL of kind `urlKind` of a service name, as a new BSTR.
  virtual HRESULT GetServerObjectUrl(LONG urlKind, ILTVServerObjectName* name, BSTR* outUrl) = 0;
  // The item information of a service, with a reference for the caller.
  virtual HRESULT GetServiceItemInfo(BSTR name, BSTR type, BSTR extra, IItemInfo** outInfo) = 0;
  // The metadata of a service as a property set, with a reference for the caller.
  virtual HRESULT GetServiceMetadata(BSTR name, BSTR type, BSTR extra,
                                     IPropertySet** outMetadata) = 0;
};
template <>
constexpr const IID& IidOf<ILTVServerConnection4>() {
  return IID_ILTVServerConnection4;
}
