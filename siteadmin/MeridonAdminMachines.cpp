// MeridonAdminMachines: machines: create, add, list, read, update, delete, those not in a cluster.
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

HRESULT MeridonServerObjectAdmin::CreateMachine(IServerMachine**) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::AddMachine(IServerMachine*) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::GetMachines(IEnumServerMachine**) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::DeleteMachine(BSTR) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::GetMachine(BSTR, IServerMachine**) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::UpdateMachine(IServerMachine*) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::GetAvailableMachines(IEnumBSTR**) { return NotAvailableYet(); }

}  // namespace ltv
