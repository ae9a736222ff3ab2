// ISVCExtension: one server object extension of a service.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IPropertySet.h"

// Getters give E_POINTER for a NULL out-pointer; texts are handed out as new BSTR copies and
// setters copy them; object getters hand out the held object itself with a new reference (or
// NULL) and object setters hold the given object itself (NULL empties the member); flags keep
// their exact 16-bit value; numbers are stored without a range check.
inline constexpr IID IID_ISVCExtension = {
    0xCEF83214, 0x8A41, 0x4F2F, {0x84, 0xAE, 0x9A, 0xBC, 0xE9, 0x16, 0xBD, 0xA0}};
struct ISVCExtension : IUnknown {
  virtual HRESULT get_Enabled(VARIANT_BOOL* outEnabled) = 0;  // slot 3
  virtual HRESULT put_Enabled(VARIANT_BOOL enabled) = 0;      // slot 4
  virtual HRESULT get_Info(IPropertySet** outInfo) = 0;       // slot 5
  virtual HRESULT put_Info(IPropertySet* info) = 0;           // slot 6
  virtual HRESULT get_Props(IPropertySet** outProps) = 0;     // slot 7
  virtual HRESULT put_Props(IPropertySet* props) = 0;         // slot 8
  virtual HRESULT get_TypeName(BSTR* outTypeName) = 0;        // slot 9
  virtual HRESULT put_TypeName(BSTR typeName) = 0;            // slot 10
};
template <>
constexpr const IID& IidOf<ISVCExtension>() {
  return IID_ISVCExtension;
}
