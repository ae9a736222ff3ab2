// ISVCDatabase: one data source of a service definition.
#pragma once

#include "LTVClient/servicedef/ISVCDatasets.h"
#include "LTVClient/servicedef/ISVCReplicas.h"
#include "LTVClient/platform/com/ComTypes.h"

// Getters give E_POINTER for a NULL out-pointer; texts are handed out as new BSTR copies and
// setters copy them; object getters hand out the held object itself with a new reference (or
// NULL) and object setters hold the given object itself (NULL empties the member); flags keep
// their exact 16-bit value; numbers are stored without a range check.
inline constexpr IID IID_ISVCDatabase = {
    0xB89EB449, 0x613C, 0x4F22, {0xA3, 0x4A, 0x1A, 0xDB, 0x62, 0x65, 0x16, 0x8D}};
struct ISVCDatabase : IUnknown {
  virtual HRESULT get_Datasets(ISVCDatasets** outDatasets) = 0;  // slot 3
  virtual HRESULT put_Datasets(ISVCDatasets* datasets) = 0;      // slot 4
  virtual HRESULT get_Replicas(ISVCReplicas** outReplicas) = 0;  // slot 5
  virtual HRESULT put_Replicas(ISVCReplicas* replicas) = 0;      // slot 6
  virtual HRESULT get_OnPremiseWorkspaceFactoryProgID(
      BSTR* outOnPremiseWorkspaceFactoryProgID) = 0;  // slot 7
  virtual HRESULT put_OnPremiseWorkspaceFactoryProgID(
      BSTR onPremiseWorkspaceFactoryProgID) = 0;  // slot 8
  // Kept exactly as given: a password in it stays as the caller wrote it (encrypted).
  virtual HRESULT get_OnPremiseConnectionString(BSTR* outOnPremiseConnectionString) = 0;  // slot 9
  virtual HRESULT put_OnPremiseConnectionString(BSTR onPremiseConnectionString) = 0;      // slot 10
  virtual HRESULT get_OnServerWorkspaceFactoryProgID(
      BSTR* outOnServerWorkspaceFactoryProgID) = 0;  // slot 11
  virtual HRESULT put_OnServerWorkspaceFactoryProgID(
      BSTR onServerWorkspaceFactoryProgID) = 0;                                         // slot 12
  virtual HRESULT get_OnServerConnectionString(BSTR* outOnServerConnectionString) = 0;  // slot 13
  virtual HRESULT put_OnServerConnectionString(BSTR onServerConnectionString) = 0;      // slot 14
  virtual HRESULT get_InPackageWorkspaceFactoryProgID(
      BSTR* outInPackageWorkspaceFactoryProgID) = 0;  // slot 15
  virtual HRESULT put_InPackageWorkspaceFactoryProgID(
      BSTR inPackageWorkspaceFactoryProgID) = 0;                                // slot 16
  virtual HRESULT get_SwizzledOnClient(VARIANT_BOOL* outSwizzledOnClient) = 0;  // slot 17
  virtual HRESULT put_SwizzledOnClient(VARIANT_BOOL swizzledOnClient) = 0;      // slot 18
  virtual HRESULT get_ByReference(VARIANT_BOOL* outByReference) = 0;            // slot 19
  virtual HRESULT put_ByReference(VARIANT_BOOL byReference) = 0;                // slot 20
};
template <>
constexpr const IID& IidOf<ISVCDatabase>() {
  return IID_ISVCDatabase;
}
