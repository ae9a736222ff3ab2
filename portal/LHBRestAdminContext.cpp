// LHBRestAdminContext: binding and unbinding the portal administration.
#include "portal/LHBRestAdminContext.h"

#include "LTVClient/connection/ILTVServerConnectionImpl2.h"
#include "connection/AdminBinding.h"
#include "frame/Result.h"

namespace ltv {

HRESULT LHBRestAdminContext::BindConnection(IUnknown* connection) {
  if (!connection) {
    Unbind();
    return S_OK;
  }
  ComPtr<ILTVServerConnectionImpl2> impl = TryAs<ILTVServerConnectionImpl2>(connection);
  RETURN_HR_IF(E_FAIL, !impl);
  m_requester = ConnectionRequester(impl.Get());
  RETURN_HR_IF(E_FAIL, !m_requester);
  m_timeout = kTimeoutSeconds;
  m_connection = connection;
  return S_OK;
}

void LHBRestAdminContext::Unbind() {
  m_connection = nullptr;
  m_requester = nullptr;
  m_version = 0.0;
}

HRESULT LHBRestAdminContext::Send(const platform::String& portalUrl, const AdminCall& call,
                                  ComPtr<IJsonObject>& outAnswer) const {
  platform::String base = portalUrl;
  if (!base.empty() && base.back() == u'/') base.pop_back();
  return SendAdminCall(m_requester.Get(), base, m_timeout, call, outAnswer);
}

}  // namespace ltv
