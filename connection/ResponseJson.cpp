// GetResponseJson and NewJsonRequest, shared by the connection's token-service probes.
#include "connection/ResponseJson.h"

#include "connection/AdminRequest.h"
#include "connection/RestServerInfo.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Result.h"
#include "platform/com/ComApi.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/IRESTParameters.h"
#include "platform/http/IRequestParameterList.h"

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

HRESULT NewJsonRequest(BSTR url, LONG readRequest, IHttpRequest** outRequest) {
  RETURN_IF_NULL_ARG(outRequest);
  *outRequest = nullptr;
  ComPtr<IRequestParameterList> parameters;
  RETURN_IF_FAILED(JsonFieldList({}, parameters));
  ComPtr<IRESTParameters> request;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_RestRequest, nullptr, kConnectionCreateContext,
                                    IID_IRESTParameters, request.PutVoid()));
  RETURN_HR_IF(E_FAIL, !request);
  RETURN_IF_FAILED(request->Set(url, readRequest, parameters.Get()));
  ComPtr<IHttpRequest> prepared = request.TryAs<IHttpRequest>();
  RETURN_HR_IF(E_FAIL, !prepared);
  *outRequest = prepared.Detach();
  return S_OK;
}

}  // namespace ltv
