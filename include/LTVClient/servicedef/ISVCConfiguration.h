// ISVCConfiguration: one service that a service definition creates.
#pragma once

#include "LTVClient/servicedef/ISVCConfigurationDefinition.h"
#include "LTVClient/platform/com/ComTypes.h"

// Getters give E_POINTER for a NULL out-pointer; texts are handed out as new BSTR copies and
// setters copy them; object getters hand out the held object itself with a new reference (or
// NULL) and object setters hold the given object itself (NULL empties the member); flags keep
// their exact 16-bit value; numbers are stored without a range check.
inline constexpr IID IID_ISVCConfiguration = {
    0xE257190F, 0x269B, 0x4A89, {0x91, 0x92, 0x64, 0x4A, 0x8B, 0x6D, 0xA7, 0xEE}};
struct ISVCConfiguration : IUnknown {
  virtual HRESULT get_ID(BSTR* outID) = 0;                                          // slot 3
  virtual HRESULT put_ID(BSTR iD) = 0;                                              // slot 4
  virtual HRESULT get_Name(BSTR* outName) = 0;                                      // slot 5
  virtual HRESULT put_Name(BSTR name) = 0;                                          // slot 6
  virtual HRESULT get_TypeName(BSTR* outTypeName) = 0;                              // slot 7
  virtual HRESULT put_TypeName(BSTR typeName) = 0;                                  // slot 8
  virtual HRESULT get_ResourceID(BSTR* outResourceID) = 0;                          // slot 9
  virtual HRESULT put_ResourceID(BSTR resourceID) = 0;                              // slot 10
  virtual HRESULT get_ServiceFolder(BSTR* outServiceFolder) = 0;                    // slot 11
  virtual HRESULT put_ServiceFolder(BSTR serviceFolder) = 0;                        // slot 12
  virtual HRESULT get_DataFolder(BSTR* outDataFolder) = 0;                          // slot 13
  virtual HRESULT put_DataFolder(BSTR dataFolder) = 0;                              // slot 14
  virtual HRESULT get_Definition(ISVCConfigurationDefinition** outDefinition) = 0;  // slot 15
  virtual HRESULT put_Definition(ISVCConfigurationDefinition* definition) = 0;      // slot 16
};
template <>
constexpr const IID& IidOf<ISVCConfiguration>() {
  return IID_ISVCConfiguration;
}
