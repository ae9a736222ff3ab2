// PortalHelper: the server token of the owning portal.
#include "platform/http/PortalHelper.h"

#include "platform/com/ComponentObject.h"
#include "platform/core/HxCoreUtil.h"
#include "platform/data/IJsonObject.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/HttpHolders.h"
#include "platform/http/IHttpRequesterOptions.h"
#include "platform/http/IMessageChannel.h"
#include "platform/http/IRequestParameterList.h"
#include "platform/http/IRestRequester.h"
#include "platform/http/SecretText.h"
#include "platform/http/ServiceUtilities.h"

namespace ltv::platform::PortalHelper {

using http::BstrHolder;
using http::Ref;
using http::VariantHolder;

// Trades the identity of the request being served for a server token of the owning portal. The
// server environment supplies the portal's address as well as the request's token and referer;
// these two go into a property set, which is given to a new requester through its message channel
// before the token is asked for. A failed stage returns at once with both outputs still null.
// Exceptions become an HRESULT at the function's edge.
static constexpr const char16_t* kSource = u"PortalHelper";

static HRESULT Fail(HRESULT hr, const char16_t* text) {
  return ReportComponentError(hr, IID_IRestRequester, kSource, text);
}

// Copies by stored length, so a null `text` counts as length 0 and is stored as an empty string.
static void SetText(IPropertySet* properties, const char16_t* key, BSTR text) {
  VariantHolder value;
  value.Put()->vt = VT_BSTR;
  value.Get().bstrVal = SysAllocStringLen(text, SysStringLen(text));
  properties->SetProperty(BstrHolder(key).Get(), value.Get());
}

static bool IsHttps(std::u16string_view url) {
  return url.size() > 8 && WideCompareNoCase(std::u16string(url.substr(0, 8)).c_str(),
                                             u"https://") == 0;
}

HRESULT GetServerToken(IRequestParameterList* parameters, BSTR* outToken, BSTR* outReferer) try {
  if (!outToken || !outReferer) return E_POINTER;
  *outToken = *outReferer = nullptr;
  Ref<IServerEnvironment> environment;
  HxCoreUtil::GetServerEnvironment(environment.Put());
  if (!environment.Get()) return Fail(E_FAIL, u"Not running inside a server process.");
  Ref<IPropertySet> entries;
  if (const HRESULT hr = environment->GetProperties(entries.Put()); FAILED(hr)) return hr;
  if (!entries.Get()) return E_UNEXPECTED;
  VariantHolder portal;
  if (FAILED(entries->GetProperty(BstrHolder(u"OwningSystemPrivateURL").Get(), portal.Put())) ||
      portal.Get().vt != VT_BSTR || SysStringLen(portal.Get().bstrVal) == 0) {
    return Fail(E_FAIL, u"The server environment names no owning portal.");
  }
  std::u16string portalUrl = http::TextOf(portal.Get().bstrVal);
  // Checked before the identity is read, so for any other scheme the token is not even fetched.
  if (!IsHttps(portalUrl)) {
    return Fail(E_ACCESSDENIED, u"The request's identity is sent to the portal only over https.");
  }
  while (!portalUrl.empty() && portalUrl.back() == u'/') portalUrl.pop_back();
  BstrHolder requestToken, referer;
  if (const HRESULT hr = ServiceUtilities::GetCurrRequestIdentity(
          environment.Get(), requestToken.Put(), referer.Put());
      FAILED(hr)) {
    return hr;
  }
  // The request's token goes as the requester's external token (a header, never the URL).
  Ref<IPropertySet> settings;
  if (const HRESULT hr = BqCreateInstance(CLSID_PropertySet, settings.Put()); FAILED(hr)) return hr;
  SetText(settings.Get(), u"externalToken", requestToken.Get());
  // The property now has its own copy, so this one is overwritten before its holder goes. The
  // length counts UTF-16 units and the wipe counts bytes: 40 characters are 80 bytes.
  if (requestToken.Get()) WipeBytes(requestToken.Get(), SysStringLen(requestToken.Get()) * 2);
  SetText(settings.Get(), u"externalReferer", referer.Get());
  Ref<IRestRequester> requester;
  if (const HRESULT hr = BqCreateInstance(CLSID_HttpRequester, requester.Put()); FAILED(hr)) {
    return hr;
  }
  Ref<IMessageChannel> channel;
  if (FAILED(requester->QueryInterface(IID_IMessageChannel, channel.PutVoid()))) return E_FAIL;
  // Must come before Send, or the request would go out without the identity.
  channel->put_Properties(settings.Get());
  Ref<IJsonObject> answer;
  const BstrHolder url(portalUrl + u"/sharing/rest/generateToken");
  if (const HRESULT hr = requester->Send(url.Get(), 0, parameters, answer.Put()); FAILED(hr)) {
    return hr;
  }
  if (!answer.Get()) return E_UNEXPECTED;
  BstrHolder token;
  VARIANT_BOOL found = VARIANT_FALSE;
  answer->GetString(BstrHolder(u"token").Get(), token.Put(), &found);
  // `found` starts as false, so a lookup that never sets it ends here, as does an empty token.
  if (found != VARIANT_TRUE || SysStringLen(token.Get()) == 0) {
    return Fail(E_UNEXPECTED, u"The portal answered without a server token.");
  }
  *outToken = token.Detach();
  *outReferer = referer.Detach();
  // On success the caller gets an empty string, not null, when the request had no referer.
  if (!*outReferer) *outReferer = SysAllocString(u"");
  return S_OK;
} catch (...) {
  return http::HresultFromException();
}

}  // namespace ltv::platform::PortalHelper
