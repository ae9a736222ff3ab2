// ISVCServerItem: identity and paths of a service-definition item placed on a server.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Getters give E_POINTER for a NULL out-pointer; texts are handed out as new BSTR copies and
// setters copy them; object getters hand out the held object itself with a new reference (or
// NULL) and object setters hold the given object itself (NULL empties the member); flags keep
// their exact 16-bit value; numbers are stored without a range check.
inline constexpr IID IID_ISVCServerItem = {
    0x4B4DBFC9, 0x43D5, 0x42A2, {0xA9, 0x76, 0x10, 0xD0, 0xA6, 0x99, 0x76, 0x8C}};
struct ISVCServerItem : IUnknown {
  virtual HRESULT get_ID(BSTR* outID) = 0;                        // slot 3
  virtual HRESULT put_ID(BSTR iD) = 0;                            // slot 4
  virtual HRESULT get_Name(BSTR* outName) = 0;                    // slot 5
  virtual HRESULT put_Name(BSTR name) = 0;                        // slot 6
  virtual HRESULT get_OnPremisePath(BSTR* outOnPremisePath) = 0;  // slot 7
  virtual HRESULT put_OnPremisePath(BSTR onPremisePath) = 0;      // slot 8
  // Only a resource keeps a staging path; every other item answers E_NOTIMPL.
  virtual HRESULT get_StagingPath(BSTR* outStagingPath) = 0;      // slot 9
  virtual HRESULT put_StagingPath(BSTR stagingPath) = 0;          // slot 10
  virtual HRESULT get_ServerPath(BSTR* outServerPath) = 0;        // slot 11
  virtual HRESULT put_ServerPath(BSTR serverPath) = 0;            // slot 12
  virtual HRESULT get_InPackagePath(BSTR* outInPackagePath) = 0;  // slot 13
  virtual HRESULT put_InPackagePath(BSTR inPackagePath) = 0;      // slot 14
  virtual HRESULT get_OnServerName(BSTR* outOnServerName) = 0;    // slot 15
  virtual HRESULT put_OnServerName(BSTR onServerName) = 0;        // slot 16
};
template <>
constexpr const IID& IidOf<ISVCServerItem>() {
  return IID_ISVCServerItem;
}
