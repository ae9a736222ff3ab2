// ServiceUtilities.
#include "platform/http/ServiceUtilities.h"

#include "platform/com/ComponentObject.h"
#include "platform/core/HxCoreUtil.h"
#include "platform/core/String.h"
#include "platform/data/IJsonObject.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/HttpHolders.h"

namespace ltv::platform::ServiceUtilities {

bool IsRedirection(int status) {
  return status == 300 || status == 301 || status == 302 || status == 303 || status == 307 ||
         status == 308;
}

std::u16string GetServerHttpsUrl(std::u16string_view url) {
  const std::size_t schemeEnd = url.find(u"://");
  if (schemeEnd == std::u16string_view::npos) return {};
  const std::u16string scheme(url.substr(0, schemeEnd));
  const bool plain = WideCompareNoCase(scheme.c_str(), u"http") == 0;
  if (!plain && WideCompareNoCase(scheme.c_str(), u"https") != 0) return {};
  const std::size_t hostStart = schemeEnd + 3;
  const std::size_t authorityEnd = url.find_first_of(u"/?#", hostStart);
  std::u16string authority(url.substr(hostStart, authorityEnd == std::u16string_view::npos
                                                     ? std::u16string_view::npos
                                                     : authorityEnd - hostStart));
  if (authority.empty()) return {};
  const std::u16string rest(authorityEnd == std::u16string_view::npos ? u""
                                                                      : url.substr(authorityEnd));
  if (!plain) return u"https://" + authority + rest;
  const std::size_t closing = authority.rfind(u']');
  const std::size_t colon = authority.rfind(u':');
  if (colon != std::u16string::npos && (closing == std::u16string::npos || colon > closing) &&
      authority.substr(colon + 1) == u"80") {
    authority.erase(colon);
  }
  return u"https://" + authority + rest;
}

HRESULT GetCurrRequestIdentity(IServerEnvironment* environment, BSTR* outToken,
                               BSTR* outReferer) try {
  if (!environment || !outToken || !outReferer) return E_POINTER;
  *outToken = *outReferer = nullptr;
  http::Ref<IPropertySet> entries;
  if (const HRESULT hr = environment->GetProperties(entries.Put()); FAILED(hr)) return hr;
  if (!entries.Get()) return E_FAIL;
  http::VariantHolder text;
  if (FAILED(entries->GetProperty(http::BstrHolder(u"requestProperties").Get(), text.Put())) ||
      text.Get().vt != VT_BSTR || SysStringLen(text.Get().bstrVal) == 0) {
    return E_FAIL;
  }
  http::Ref<IJsonObject> request;
  if (const HRESULT hr = BqCreateInstance(CLSID_JsonObject, request.Put()); FAILED(hr)) return hr;
  if (FAILED(request->Parse(text.Get().bstrVal))) return E_FAIL;
  http::BstrHolder token, referer;
  VARIANT_BOOL found = VARIANT_FALSE;
  request->GetString(http::BstrHolder(u"token").Get(), token.Put(), &found);
  if (found != VARIANT_TRUE || SysStringLen(token.Get()) == 0) return E_FAIL;
  found = VARIANT_FALSE;
  request->GetString(http::BstrHolder(u"referer").Get(), referer.Put(), &found);
  *outToken = token.Detach();
  *outReferer = found == VARIANT_TRUE && referer.Get() ? referer.Detach() : SysAllocString(u"");
  return S_OK;
} catch (...) {
  return http::HresultFromException();
}

}  // namespace ltv::platform::ServiceUtilities
