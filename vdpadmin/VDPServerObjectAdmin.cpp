// VDPServerObjectAdmin: binding, the server kind and its gate, the slots of its own.
#include "vdpadmin/VDPServerObjectAdmin.h"

#include "frame/Result.h"
#include "frame/Stubs.h"

namespace ltv {

bool VDPServerObjectAdmin::SupportsErrorInfo(REFIID iid) {
  return AdminSupportsErrorInfo(iid, {IID_IVDPServerObjectAdmin, IID_ISupportErrorInfo});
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

HRESULT VDPServerObjectAdmin::GetServerObjectTypes(IEnumServerObjectType** outTypes) {
  return CatalogServerObjectTypes(m_serverTypes, outTypes);
}

HRESULT VDPServerObjectAdmin::GetExtensionTypes(BSTR type,
                                                IEnumServerObjectExtensionType** outTypes) {
  return CatalogExtensionTypes(m_serverTypes, type, outTypes);
}

}  // namespace ltv
