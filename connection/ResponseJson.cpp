// GetResponseJson, shared by the answers of the connection's prepared requests.
#include "connection/ResponseJson.h"

#include "frame/ComPtr.h"
#include "frame/Result.h"
#include "platform/com/ComApi.h"

namespace ltv {

HRESULT GetResponseJson(IJsonResponse* response, IJsonObject** outJson) {
  RETURN_IF_NULL_ARG(outJson);
  *outJson = nullptr;
  RETURN_IF_NULL_ARG(response);
  VARIANT_BOOL isError = VARIANT_FALSE;
  RETURN_IF_FAILED(response->get_IsError(&isError));
  if (isError == VARIANT_TRUE) {
    ComPtr<IErrorInfo> error;
    HRESULT code = E_FAIL;
    // Its own result does not matter: the code starts as E_FAIL either way.
    response->GetError(error.Put(), &code);
    SetErrorInfo(0, error.Get());
    // An error answer is never reported as success.
    return SUCCEEDED(code) ? E_FAIL : code;
  }
  return response->get_Json(outJson);
}

}  // namespace ltv
