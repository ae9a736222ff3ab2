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
  Binding().requester = ConnectionRequester(impl.Get());
  RETURN_HR_IF(E_FAIL, !Requester());
  RestoreFamilyTimeout();
  Binding().connection = connection;
  return S_OK;
}

void LHBRestAdminContext::Unbind() {
  Binding().connection = nullptr;
  Binding().requester = nullptr;
  SetCachedVersion(0.0);
}

HRESULT LHBRestAdminContext::Send(const platform::String& portalUrl, const AdminCall& call,
                                  ComPtr<IJsonObject>& outAnswer) const {
  platform::String base = portalUrl;
  if (!base.empty() && base.back() == u'/') base.pop_back();
  return SendAdminCall(Requester(), base, Timeout(), call, outAnswer);
}

}  // namespace ltv
