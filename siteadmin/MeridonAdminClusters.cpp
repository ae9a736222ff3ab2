// MeridonAdminClusters: clusters: list, read, create, add, delete, protocol, their machines.
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

HRESULT MeridonServerObjectAdmin::GetClusters(IEnumMeridonCluster**) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::GetCluster(BSTR, IMeridonCluster**) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::EditClusterProtocol(BSTR, IMeridonClusterProtocol*) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::CreateCluster(IMeridonCluster**) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::AddCluster(IMeridonCluster*) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::DeleteCluster(BSTR) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::AddClusterMachines(IMeridonCluster*) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::AddMachinesToCluster(BSTR, IEnumBSTR*) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::RemoveMachinesFromCluster(BSTR, IEnumBSTR*) {
  return NotAvailableYet();
}

}  // namespace ltv
