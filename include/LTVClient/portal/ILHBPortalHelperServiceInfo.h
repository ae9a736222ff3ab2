// ILHBPortalHelperServiceInfo: one helper service of a portal helper server.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IEnumBSTR;
struct ILTVServerConnectionName;
struct ILTVServerObjectName;

// Getters hand out new copies or new references (E_POINTER for NULL); string setters copy (NULL
// stores the empty text); putref setters hold the object given (NULL allowed). No value is checked.
// get_ServerObjectName makes the service's name on its first call and keeps it; get_Capabilities
// hands the capabilities over to a new enumerator (NULL when there are none).

inline constexpr IID IID_ILHBPortalHelperServiceInfo = {
    0xAA5F67DB, 0x80FE, 0x4DBB, {0x97, 0x20, 0xC5, 0x60, 0xFD, 0x92, 0xD9, 0xFC}};
struct ILHBPortalHelperServiceInfo : IUnknown {
  virtual HRESULT get_Name(BSTR* outName) = 0;                                       // slot 3
  virtual HRESULT put_Name(BSTR name) = 0;                                           // slot 4
  virtual HRESULT get_Type(BSTR* outType) = 0;                                       // slot 5
  virtual HRESULT put_Type(BSTR type) = 0;                                           // slot 6
  virtual HRESULT get_ParentType(BSTR* outParentType) = 0;                           // slot 7
  virtual HRESULT put_ParentType(BSTR parentType) = 0;                               // slot 8
  virtual HRESULT get_URL(BSTR* outUrl) = 0;                                         // slot 9
  virtual HRESULT put_URL(BSTR url) = 0;                                             // slot 10
  virtual HRESULT get_ServerConnectionName(ILTVServerConnectionName** outName) = 0;  // slot 11
  virtual HRESULT putref_ServerConnectionName(ILTVServerConnectionName* name) = 0;   // slot 12
  virtual HRESULT get_ServerObjectName(ILTVServerObjectName** outName) = 0;          // slot 13
  virtual HRESULT get_Capabilities(IEnumBSTR** outCapabilities) = 0;                 // slot 14
  virtual HRESULT AddCapability(BSTR capability) = 0;                                // slot 15
};
template <>
constexpr const IID& IidOf<ILHBPortalHelperServiceInfo>() {
  return IID_ILHBPortalHelperServiceInfo;
}
