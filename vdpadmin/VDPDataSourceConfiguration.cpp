// VDPDataSourceConfiguration: the name and the held property set of a data source.
#include "vdpadmin/VDPDataSourceConfiguration.h"

#include "frame/Result.h"
#include "model/ValueFields.h"
#include "model/ValueLists.h"

namespace ltv {

// The catch turns an exception from storing the text into an HRESULT, since none may leave a COM
// method.
HRESULT VDPDataSourceConfiguration::put_Name(BSTR name) try {
  detail::SetTextField(m_name, name);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT VDPDataSourceConfiguration::get_Name(BSTR* outName) {
  return detail::GetTextField(m_name, outName);
}

// The result of the field helper goes straight back to the caller, where put_Name reports S_OK
// once its text is stored.
HRESULT VDPDataSourceConfiguration::put_Properties(IPropertySet* properties) {
  return detail::SetObjectField(m_properties, properties);
}

HRESULT VDPDataSourceConfiguration::get_Properties(IPropertySet** outProperties) {
  return detail::GetObjectField(m_properties, outProperties);
}

}  // namespace ltv
