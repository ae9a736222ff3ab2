// MeridonAdminRunState: starting and stopping services, clusters and machines; their status.
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

HRESULT MeridonServerObjectAdmin::StartConfiguration(BSTR, BSTR) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::StopConfiguration(BSTR, BSTR) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::StartCluster(BSTR) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::StopCluster(BSTR) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::StartMachine(BSTR) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::StopMachine(BSTR) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::GetConfigurationStatus(BSTR, BSTR,
                                                         IServerObjectConfigurationStatus**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::GetServiceStatus(BSTR, BSTR, IServerObjectConfigurationStatus**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::GetMachineStatus(BSTR, VARIANT_BOOL*) {
  return NotAvailableYet();
}

}  // namespace ltv
