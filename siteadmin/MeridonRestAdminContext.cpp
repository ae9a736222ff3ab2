// MeridonRestAdminContext: binding, the server check and the checked request of the site admin.
#include "siteadmin/MeridonRestAdminContext.h"

#include "frame/Result.h"
#include "platform/com/ComApi.h"

namespace ltv {

// Keeps what the request object reported and says in plain words that the site did not answer.
static void DescribeUnreachableServer() {
  ComPtr<IErrorInfo> current;
  if (GetErrorInfo(0, current.Put()) != S_OK || !current) return;
  ComPtr<ICreateErrorInfo> editable = current.TryAs<ICreateErrorInfo>();
  if (!editable) return;
  editable->SetDescription(const_cast<LPOLESTR>(u"Cannot connect to this server."));
  SetErrorInfo(0, current.Get());
}

HRESULT MeridonRestAdminContext::GetServerVersion(double* outVersion) try {
  bool known = false;
  ComPtr<IJsonObject> answer;
  const HRESULT asked = AskServer(outVersion, AdminCall{.trailingSlash = true}, known, answer);
  if (asked == E_UNEXPECTED) DescribeUnreachableServer();
  RETURN_IF_FAILED(asked);
  if (known) return S_OK;
  platform::String serverType;
  if (ReadJsonString(answer.Get(), u"serverType", serverType) && !serverType.empty()) {
    InstallDescriptionOnly(u"Wrong connection type.");
    return E_FAIL;
  }
  return TakeVersion(answer.Get(), outVersion);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonRestAdminContext::SendCheckedRequest(const platform::String& url, LONG flag,
                                                    IRequestParameterList* parameters) {
  return SendStatusCheckedRequest(Requester(), url, flag ? AdminAccess::Read : AdminAccess::Change,
                                  parameters);
}

}  // namespace ltv
