// VDPRestAdminContext: binding, server information and the server-kind gate.
#include "vdpadmin/VDPRestAdminContext.h"

#include "connection/ConnectionProperties.h"
#include "frame/Result.h"

namespace ltv {

HRESULT VDPRestAdminContext::GetServerVersion(double* outVersion) try {
  bool known = false;
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(AskServer(outVersion, AdminCall{}, known, answer));
  if (known) return S_OK;
  platform::String serverType;
  if (ReadJsonString(answer.Get(), u"serverType", serverType)) {
    m_isDatasourceServer = EqualNoCase(serverType, u"Java VDP") ? 0 : 1;
  }
  return TakeVersion(answer.Get(), outVersion);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT VDPRestAdminContext::IsDataSourceServer(LONG* outIsDataSourceServer) {
  RETURN_IF_NULL_ARG(outIsDataSourceServer);
  double version = -1.0;
  GetServerVersion(&version);  // only to learn the kind; a failure leaves it as it was
  *outIsDataSourceServer = m_isDatasourceServer;
  return S_OK;
}

HRESULT VDPRestAdminContext::PassGate(Gate gate) {
  LONG isDataSourceServer = 0;
  RETURN_IF_FAILED(IsDataSourceServer(&isDataSourceServer));
  const LONG needed = gate == Gate::DataSource ? 1 : 0;
  return isDataSourceServer == needed ? S_OK : E_UNEXPECTED;
}

}  // namespace ltv
