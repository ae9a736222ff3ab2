// VDPRestAdminContext: binding, server information, the server-kind gate and the request
// pattern every operation of the spatial data server shares.
#include "vdpadmin/VDPRestAdminContext.h"

#include "connection/ConnectionProperties.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "model/ValueLists.h"
#include "platform/com/ComApi.h"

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
  if (!outIsDataSourceServer) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  double version = -1.0;
  // Only to learn the kind: a failure leaves it as it was, and its error object goes.
  if (FAILED(GetServerVersion(&version))) SetErrorInfo(0, nullptr);
  *outIsDataSourceServer = m_isDatasourceServer;
  return S_OK;
}

HRESULT VDPRestAdminContext::PassGate(Gate gate) {
  LONG isDataSourceServer = 0;
  RETURN_IF_FAILED(IsDataSourceServer(&isDataSourceServer));
  const LONG needed = gate == Gate::DataSource ? 1 : 0;
  if (isDataSourceServer == needed) return S_OK;
  return RefuseWith(E_UNEXPECTED, gate == Gate::DataSource
                                      ? u"Only a data source server offers this."
                                      : u"Only a mapping server offers this.");
}

HRESULT VDPRestAdminContext::SuccessOf(IJsonObject* answer) {
  VARIANT_BOOL success = VARIANT_FALSE;
  if (answer && detail::FindBoolean(answer, u"success", success) && success == VARIANT_TRUE) {
    return S_OK;
  }
  return RefuseWith(E_FAIL, u"The spatial data server did not report success.");
}

HRESULT VDPRestAdminContext::SendForSuccess(const AdminCall& call) const {
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(Send(call, answer));
  return SuccessOf(answer.Get());
}

HRESULT VDPRestAdminContext::SendForValidity(AdminCall call, VARIANT_BOOL* outValid) const {
  // The server reports a failed check with an "error" object: that is its verdict.
  call.answer = AdminAnswer::Verdict;
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(Send(call, answer));
  VARIANT_BOOL valid = VARIANT_FALSE;
  // Without "success" the server's "error" object says why; the check failed either way.
  if (detail::FindBoolean(answer.Get(), u"success", valid)) *outValid = valid;
  return S_OK;
}

HRESULT VDPRestAdminContext::SendPrepared(const AdminCall& call, IRequestParameterList* parameters,
                                          ComPtr<IUnknown>& outAnswer) const {
  return SendAdminCallWithRawAnswer(Requester(), AdminUrl(), Timeout(), call, parameters,
                                    outAnswer);
}

HRESULT VDPRestAdminContext::RefuseSecretOverPlainHttp() const {
  constexpr std::u16string_view kHttps = u"https://";
  const std::u16string_view url = AdminUrl();
  if (url.size() >= kHttps.size() && EqualNoCase(url.substr(0, kHttps.size()), kHttps)) {
    return S_OK;
  }
  return RefuseWith(E_ACCESSDENIED,
                    u"A database password is sent to a spatial data server only over https.");
}

}  // namespace ltv
