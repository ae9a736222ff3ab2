// VDPAdminDataSources: the data sources: list, read, metadata, validate, create, delete.
#include "frame/Result.h"
#include "vdpadmin/VDPServerObjectAdmin.h"

namespace ltv {

using Gate = VDPRestAdminContext::Gate;

HRESULT VDPServerObjectAdmin::GetDataSources(IEnumBSTR**) { return NotAvailableYet(); }

HRESULT VDPServerObjectAdmin::GetDataSource(BSTR, IVDPDataSourceConfiguration**) {
  return NotAvailableYet();
}

HRESULT VDPServerObjectAdmin::GetDataSourceMetadata(BSTR, IVDPDataSourceConfiguration**) {
  RETURN_IF_FAILED(m_context.PassGate(Gate::Mapping));
  return NotAvailableYet();
}

HRESULT VDPServerObjectAdmin::ValidateDataSource(IVDPDataSourceConfiguration*, VARIANT_BOOL*) {
  RETURN_IF_FAILED(m_context.PassGate(Gate::DataSource));
  return NotAvailableYet();
}

HRESULT VDPServerObjectAdmin::CreateDataSource(IVDPDataSourceConfiguration*) {
  RETURN_IF_FAILED(m_context.PassGate(Gate::DataSource));
  return NotAvailableYet();
}

HRESULT VDPServerObjectAdmin::DeleteDataSource(BSTR) {
  RETURN_IF_FAILED(m_context.PassGate(Gate::DataSource));
  return NotAvailableYet();
}

}  // namespace ltv
