// RestServerInfo: binding to a connection's REST endpoint and reading its version.
#include "connection/RestServerInfo.h"

#include "LTVClient/connection/ILTVServerConnection4.h"
#include "LTVClient/connection/ILTVServerConnectionImpl2.h"
#include "connection/ConnectionProperties.h"
#include "frame/Bstr.h"
#include "frame/Result.h"
#include "platform/com/ComApi.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/IMessageChannel.h"

namespace ltv {

HRESULT CreateRequester(IPropertySet* properties, ComPtr<IRestRequester>& outRequester) {
  outRequester = nullptr;
  ComPtr<IRestRequester> requester;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_HttpRequester, nullptr, kConnectionCreateContext,
                                    IidOf<IRestRequester>(), requester.PutVoid()));
  ComPtr<IMessageChannel> channel = requester.TryAs<IMessageChannel>();
  RETURN_HR_IF(E_NOINTERFACE, !channel);
  RETURN_IF_FAILED(channel->put_Properties(properties));
  outRequester = std::move(requester);
  return S_OK;
}

HRESULT SendJsonRequest(IRestRequester* requester, const platform::String& url,
                        ComPtr<IJsonObject>& outJson) {
  outJson = nullptr;
  RETURN_HR_IF(E_FAIL, !requester);
  ComPtr<IRequestParameterList> parameters;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_RequestParameterList, nullptr, kConnectionCreateContext,
                                    IidOf<IRequestParameterList>(), parameters.PutVoid()));
  const Bstr name(u"f");
  const Bstr value(u"json");
  RETURN_IF_FAILED(parameters->AddString(name.Get(), value.Get()));
  const Bstr target(url);
  RETURN_IF_FAILED(requester->Send(target.Get(), 1, parameters.Get(), outJson.Put()));
  RETURN_HR_IF(E_FAIL, !outJson);
  return S_OK;
}

HRESULT RestServerInfo::Bind(ILTVServerConnection4* connection) {
  RETURN_HR_IF(E_FAIL, !connection);
  ComPtr<ILTVServerConnectionImpl2> impl = TryAs<ILTVServerConnectionImpl2>(connection);
  RETURN_HR_IF(E_FAIL, !impl);
  ComPtr<IUnknown> requesterObject;
  ComPtr<IPropertySet> properties;
  RETURN_HR_IF(E_FAIL, FAILED(impl->get_Requester(requesterObject.Put())) || !requesterObject);
  RETURN_HR_IF(E_FAIL, FAILED(impl->get_ConnectionProperties(properties.Put())) || !properties);
  ComPtr<IRestRequester> requester = requesterObject.TryAs<IRestRequester>();
  RETURN_HR_IF(E_FAIL, !requester);
  platform::String restUrl;
  RETURN_HR_IF(E_FAIL, !ReadTextProperty(properties.Get(), connection_keys::kRestUrl, restUrl) ||
                           restUrl.empty());
  if (restUrl.back() != u'/') restUrl += u'/';
  m_connection = connection;
  m_requester = std::move(requester);
  m_restUrl = std::move(restUrl);
  double version = 0.0;
  RETURN_IF_FAILED(GetCurrentVersion(&version));
  m_bound = true;
  return S_OK;
}

HRESULT RestServerInfo::GetCurrentVersion(double* outVersion) {
  RETURN_IF_NULL_ARG(outVersion);
  if (m_version > 0) {
    *outVersion = m_version;
    return S_OK;
  }
  RETURN_HR_IF(E_FAIL, !m_requester);
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(SendJsonRequest(m_requester.Get(), m_restUrl, answer));
  const Bstr name(u"currentVersion");
  double version = 0.0;
  VARIANT_BOOL found = VARIANT_FALSE;
  RETURN_IF_FAILED(answer->GetDouble(name.Get(), &version, &found));
  RETURN_HR_IF(E_FAIL, found != VARIANT_TRUE);
  m_version = version;
  *outVersion = version;
  return S_OK;
}

}  // namespace ltv
