// VDPAdminMappings: the data source mappings: create, list, delete, validate.
#include "frame/Result.h"
#include "vdpadmin/VDPServerObjectAdmin.h"

namespace ltv {

using Gate = VDPRestAdminContext::Gate;

HRESULT VDPServerObjectAdmin::CreateDataSourceMapping(IVDPDataSourceMappingInfo*) {
  RETURN_IF_FAILED(m_context.PassGate(Gate::Mapping));
  return NotAvailableYet();
}

HRESULT VDPServerObjectAdmin::GetDataSourceMappings(IEnumVDPDataSourceMappingInfo**) {
  RETURN_IF_FAILED(m_context.PassGate(Gate::Mapping));
  return NotAvailableYet();
}

HRESULT VDPServerObjectAdmin::DeleteDataSourceMapping(IVDPDataSourceMappingInfo*) {
  RETURN_IF_FAILED(m_context.PassGate(Gate::Mapping));
  return NotAvailableYet();
}

HRESULT VDPServerObjectAdmin::ValidateDataSourceMapping(IVDPDataSourceMappingInfo*, VARIANT_BOOL*) {
  RETURN_IF_FAILED(m_context.PassGate(Gate::Mapping));
  return NotAvailableYet();
}

}  // namespace ltv
