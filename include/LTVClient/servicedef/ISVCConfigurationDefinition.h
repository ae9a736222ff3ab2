// ISVCConfigurationDefinition: what a server needs to run one service of a definition.
#pragma once

#include "LTVClient/servicedef/ISVCExtensions.h"
#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IPropertySet.h"

// Getters give E_POINTER for a NULL out-pointer; texts are handed out as new BSTR copies and
// setters copy them; object getters hand out the held object itself with a new reference (or
// NULL) and object setters hold the given object itself (NULL empties the member); flags keep
// their exact 16-bit value; numbers are stored without a range check.
inline constexpr IID IID_ISVCConfigurationDefinition = {
    0x29CB39EC, 0xBDBC, 0x40A9, {0xBD, 0x38, 0x5E, 0xFE, 0x7D, 0xF5, 0x1E, 0x98}};
struct ISVCConfigurationDefinition : IUnknown {
  virtual HRESULT get_Description(BSTR* outDescription) = 0;  // slot 3
  virtual HRESULT put_Description(BSTR description) = 0;      // slot 4
  virtual HRESULT get_ConfigurationProperties(
      IPropertySet** outConfigurationProperties) = 0;                                      // slot 5
  virtual HRESULT put_ConfigurationProperties(IPropertySet* configurationProperties) = 0;  // slot 6
  virtual HRESULT get_Info(IPropertySet** outInfo) = 0;                                    // slot 7
  virtual HRESULT put_Info(IPropertySet* info) = 0;                                        // slot 8
  virtual HRESULT get_Props(IPropertySet** outProps) = 0;                                  // slot 9
  virtual HRESULT put_Props(IPropertySet* props) = 0;                     // slot 10
  virtual HRESULT get_RecyclingInterval(BSTR* outRecyclingInterval) = 0;  // slot 11
  virtual HRESULT put_RecyclingInterval(BSTR recyclingInterval) = 0;      // slot 12
  virtual HRESULT get_RecyclingStart(LONG* outRecyclingStart) = 0;        // slot 13
  virtual HRESULT put_RecyclingStart(LONG recyclingStart) = 0;            // slot 14
  virtual HRESULT get_Extensions(ISVCExtensions** outExtensions) = 0;     // slot 15
  virtual HRESULT put_Extensions(ISVCExtensions* extensions) = 0;         // slot 16
  virtual HRESULT get_Cluster(BSTR* outCluster) = 0;                      // slot 17
  virtual HRESULT put_Cluster(BSTR cluster) = 0;                          // slot 18
};
template <>
constexpr const IID& IidOf<ISVCConfigurationDefinition>() {
  return IID_ISVCConfigurationDefinition;
}
