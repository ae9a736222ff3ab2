// MeridonAdminMachines: machines: create, add, list, read, update, delete, those not in a cluster.
#include "LTVClient/model/IServerMachine.h"
#include "frame/Result.h"
#include "platform/com/ComApi.h"
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

HRESULT MeridonServerObjectAdmin::CreateMachine(IServerMachine** outMachine) {
  RETURN_IF_NULL_ARG(outMachine);
  *outMachine = nullptr;
  BqCreateInstance(CLSID_MeridonServerMachine, outMachine);
  return S_OK;
}

HRESULT MeridonServerObjectAdmin::AddMachine(IServerMachine*) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::GetMachines(IEnumServerMachine**) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::DeleteMachine(BSTR) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::GetMachine(BSTR, IServerMachine**) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::UpdateMachine(IServerMachine*) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::GetAvailableMachines(IEnumBSTR**) { return NotAvailableYet(); }

}  // namespace ltv
