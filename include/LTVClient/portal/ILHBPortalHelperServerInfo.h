// ILHBPortalHelperServerInfo: one helper server of the portal with its helper services.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct ILTVServerConnectionName;
struct ILHBEnumPortalHelperServiceInfo;
struct ILHBPortalHelperServiceInfo;

// Getters hand out new copies or new references (E_POINTER for NULL); string setters copy (NULL
// stores the empty text); putref setters hold the object given (NULL allowed). No value is checked.
// get_Services hands out a new enumerator over a copy of the current list; AddService appends
// and holds a reference (E_POINTER for NULL).

inline constexpr IID IID_ILHBPortalHelperServerInfo = {
    0xC1D41110, 0x6C94, 0x48D2, {0x9E, 0x6D, 0x7B, 0xE3, 0x98, 0xCE, 0x64, 0xB2}};
struct ILHBPortalHelperServerInfo : IUnknown {
  virtual HRESULT get_Name(BSTR* outName) = 0;                                       // slot 3
  virtual HRESULT put_Name(BSTR name) = 0;                                           // slot 4
  virtual HRESULT get_ServerConnectionName(ILTVServerConnectionName** outName) = 0;  // slot 5
  virtual HRESULT putref_ServerConnectionName(ILTVServerConnectionName* name) = 0;   // slot 6
  virtual HRESULT get_Services(ILHBEnumPortalHelperServiceInfo** outServices) = 0;   // slot 7
  virtual HRESULT AddService(ILHBPortalHelperServiceInfo* service) = 0;              // slot 8
};
template <>
constexpr const IID& IidOf<ILHBPortalHelperServerInfo>() {
  return IID_ILHBPortalHelperServerInfo;
}
