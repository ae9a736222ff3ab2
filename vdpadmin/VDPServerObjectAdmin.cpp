// VDPServerObjectAdmin: binding, the server kind and its gate, the slots of its own.
#include "vdpadmin/VDPServerObjectAdmin.h"

#include <algorithm>
#include <iterator>

#include "frame/Result.h"
#include "frame/Stubs.h"

namespace ltv {

using Gate = VDPRestAdminContext::Gate;

bool VDPServerObjectAdmin::SupportsErrorInfo(REFIID iid) {
  static constexpr IID kSupported[] = {IID_IVDPServerObjectAdmin, IID_IServerObjectAdmin,
                                       IID_IServerObjectAdmin2,   IID_IServerObjectAdmin3,
                                       IID_IServerObjectAdmin4,   IID_IServerObjectAdmin5,
                                       IID_ISupportErrorInfo};
  return std::find(std::begin(kSupported), std::end(kSupported), iid) != std::end(kSupported);
}

HRESULT VDPServerObjectAdmin::BindConnection(IUnknown* connection) {
  return m_context.BindConnection(connection);
}

HRESULT VDPServerObjectAdmin::ForgetConnection() {
  m_context.ForgetConnection();
  return S_OK;
}

HRESULT VDPServerObjectAdmin::GetServerVersion(double* outVersion) {
  return m_context.GetServerVersion(outVersion);
}

HRESULT VDPServerObjectAdmin::IsDataSourceServer(LONG* outIsDataSourceServer) {
  return m_context.IsDataSourceServer(outIsDataSourceServer);
}

// A spatial data server keeps no portal item information.
HRESULT VDPServerObjectAdmin::GetServiceItemInfo(BSTR name, BSTR, BSTR, IItemInfo** outInfo) {
  return StubNullResult(name, outInfo);
}

HRESULT VDPServerObjectAdmin::GetServiceItemMetadata(BSTR name, BSTR, BSTR,
                                                     IPropertySet** outMetadata) {
  return StubNullResult(name, outMetadata);
}

// The gated operations pass the server-kind gate first; what follows is not built yet.
HRESULT VDPServerObjectAdmin::GetDataSourceMetadata(BSTR, IVDPDataSourceConfiguration**) {
  RETURN_IF_FAILED(m_context.PassGate(Gate::Mapping));
  return E_NOTIMPL;
}

HRESULT VDPServerObjectAdmin::CreateDataSourceMapping(IVDPDataSourceMappingInfo*) {
  RETURN_IF_FAILED(m_context.PassGate(Gate::Mapping));
  return E_NOTIMPL;
}

HRESULT VDPServerObjectAdmin::GetDataSourceMappings(IEnumVDPDataSourceMappingInfo**) {
  RETURN_IF_FAILED(m_context.PassGate(Gate::Mapping));
  return E_NOTIMPL;
}

HRESULT VDPServerObjectAdmin::DeleteDataSourceMapping(IVDPDataSourceMappingInfo*) {
  RETURN_IF_FAILED(m_context.PassGate(Gate::Mapping));
  return E_NOTIMPL;
}

HRESULT VDPServerObjectAdmin::ValidateDataSourceMapping(IVDPDataSourceMappingInfo*, VARIANT_BOOL*) {
  RETURN_IF_FAILED(m_context.PassGate(Gate::Mapping));
  return E_NOTIMPL;
}

HRESULT VDPServerObjectAdmin::ValidateDataSource(IVDPDataSourceConfiguration*, VARIANT_BOOL*) {
  RETURN_IF_FAILED(m_context.PassGate(Gate::DataSource));
  return E_NOTIMPL;
}

HRESULT VDPServerObjectAdmin::CreateDataSource(IVDPDataSourceConfiguration*) {
  RETURN_IF_FAILED(m_context.PassGate(Gate::DataSource));
  return E_NOTIMPL;
}

HRESULT VDPServerObjectAdmin::DeleteDataSource(BSTR) {
  RETURN_IF_FAILED(m_context.PassGate(Gate::DataSource));
  return E_NOTIMPL;
}

HRESULT VDPServerObjectAdmin::GetServerObjectTypes(IEnumServerObjectType** outTypes) {
  return CatalogServerObjectTypes(m_serverTypes, outTypes);
}

HRESULT VDPServerObjectAdmin::GetExtensionTypes(BSTR type,
                                                IEnumServerObjectExtensionType** outTypes) {
  return CatalogExtensionTypes(m_serverTypes, type, outTypes);
}

}  // namespace ltv
