// LHBAdminHostedServices: the signed-in user's hosted services as configurations and their status.
#include "portal/LHBServerObjectAdmin.h"

namespace ltv {

HRESULT LHBServerObjectAdmin::GetConfigurationInfos(BSTR, IEnumServerObjectConfigurationInfo**) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::GetConfiguration(BSTR, BSTR, IServerObjectConfiguration**) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::GetConfigurations(IEnumServerObjectConfiguration**) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::GetFolderConfigurations(BSTR, IEnumServerObjectConfiguration**) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::GetConfigurationStatus(BSTR, BSTR,
                                                     IServerObjectConfigurationStatus**) {
  return NotAvailableYet();
}

}  // namespace ltv
