// ILTVServerObjectName: the name of a service or service extension on a site.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct ILTVServerConnectionName;

// Getters hand out new copies or new references; E_POINTER for a NULL out-pointer.

inline constexpr IID IID_ILTVServerObjectName = {
    0x436BD37C, 0xFE61, 0x4A2E, {0x9D, 0x74, 0x1A, 0xE6, 0xFC, 0x8D, 0x65, 0x4D}};
struct ILTVServerObjectName : IUnknown {
  // Stores the name (a folder, "/" and the service name), then composes the URL.
  virtual HRESULT put_Name(BSTR name) = 0;      // slot 3
  virtual HRESULT get_Name(BSTR* outName) = 0;  // slot 4
  // Stores the service or extension type, then composes the URL.
  virtual HRESULT put_Type(BSTR type) = 0;      // slot 5
  virtual HRESULT get_Type(BSTR* outType) = 0;  // slot 6
  // Stores the URL as given; E_INVALIDARG for NULL.
  virtual HRESULT put_URL(BSTR url) = 0;  // slot 7
  // Composes the URL while it is empty, then hands it out (possibly empty).
  virtual HRESULT get_URL(BSTR* outUrl) = 0;                                         // slot 8
  virtual HRESULT get_ServerConnectionName(ILTVServerConnectionName** outName) = 0;  // slot 9
  // E_POINTER for NULL.
  virtual HRESULT put_ServerConnectionName(ILTVServerConnectionName* name) = 0;  // slot 10
  // The connection keys and SONAME, SOTYPE, SOEPARENTTYPE, SERVICEURL.
  virtual HRESULT put_ConnectString(BSTR text) = 0;      // slot 11
  virtual HRESULT get_ConnectString(BSTR* outText) = 0;  // slot 12
};
template <>
constexpr const IID& IidOf<ILTVServerObjectName>() {
  return IID_ILTVServerObjectName;
}
