// VDPAdminFeatureServices: feature services: the service reports, creating and editing from JSON.
#include "vdpadmin/VDPServerObjectAdmin.h"

namespace ltv {

HRESULT VDPServerObjectAdmin::GetConfigurationInfos(BSTR, IEnumServerObjectConfigurationInfo**) {
  return NotAvailableYet();
}

HRESULT VDPServerObjectAdmin::CreateFeatureServiceFromJson(BSTR) { return NotAvailableYet(); }

HRESULT VDPServerObjectAdmin::EditFeatureServiceFromJson(BSTR) { return NotAvailableYet(); }

}  // namespace ltv
