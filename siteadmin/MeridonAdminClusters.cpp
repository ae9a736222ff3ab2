// MeridonAdminClusters: clusters: list, read, create, add, delete, protocol, their machines.
#include "LTVClient/model/IMeridonCluster.h"
#include "frame/Result.h"
#include "platform/com/ComApi.h"
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

HRESULT MeridonServerObjectAdmin::GetClusters(IEnumMeridonCluster**) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::GetCluster(BSTR, IMeridonCluster**) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::EditClusterProtocol(BSTR, IMeridonClusterProtocol*) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::CreateCluster(IMeridonCluster** outCluster) {
  RETURN_IF_NULL_ARG(outCluster);
  *outCluster = nullptr;
  ComPtr<IMeridonCluster> cluster;
  if (SUCCEEDED(BqCreateInstance(CLSID_MeridonCluster, cluster.Put()))) {
    // The cluster gets its protocol object, or none when that cannot be made.
    ComPtr<IMeridonClusterProtocol> protocol;
    BqCreateInstance(CLSID_MeridonClusterProtocol, protocol.Put());
    cluster->put_ClusterProtocol(protocol.Get());
    *outCluster = cluster.Detach();
  }
  return S_OK;
}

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
