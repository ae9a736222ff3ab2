// LHBAdminServiceEdits: a hosted service's description and edits: scale range, tiles, refresh.
#include <charconv>
#include <cwchar>

#include "LTVClient/model/IServerObjectConfiguration.h"
#include "connection/ConnectionProperties.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "platform/core/ServiceConstants.h"
#include "portal/HostedServiceAccess.h"
#include "portal/LHBServerObjectAdmin.h"

namespace ltv {

namespace constants = platform::ServiceConstants;

// Reads a hosted service's description and sends edits to the server that hosts it. The public
// methods first turn the configuration into HostedServiceValues, then derive a base URL from its
// REST URL and pass that to SendToHostingServer, having checked the requester through the context.
// The scale range and tile setters share SendEdit, which aims at the admin form of the URL, while
// the refresh posts to the REST URL itself. Reading the scale range goes through GetServiceJson,
// so the two share their checks. Exceptions are turned into an HRESULT at the boundary of each
// public method.
static void ReplaceAll(platform::String& text, std::u16string_view from, std::u16string_view to) {
  for (std::size_t at = text.find(from); at != platform::String::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The admin form of a hosting server's REST service URL, with "/edit" after it.
static platform::String EditBaseUrl(const platform::String& url) {
  // Both replacements are case-sensitive, and a URL holding neither text comes back unchanged. For
  // example, "<host>/lintra/rest/services/Roads/MapServer" becomes
  // "<host>/lintra/admin/services/Roads.MapServer". SendEdit supplies the "edit" segment through
  // the call's path.
  platform::String admin = url;
  ReplaceAll(admin, u"lintra/rest/services", u"lintra/admin/services");
  ReplaceAll(admin, u"/MapServer", u".MapServer");
  return admin;
}

// std::to_chars ignores the locale, so the decimal separator is a point whatever the user's
// settings. It writes the shortest text that reads back as the same double, which can be in
// exponent form: 0.5 gives "0.5", 100000 gives "1e+05". That text is far shorter than the 64
// characters here, so the result's error code is not consulted.
static platform::String DoubleText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return platform::Utf8ToUtf16(std::string(buffer, result.ptr));
}

// Gives the offset of the first match, or npos, so that the caller can cut the original text there
// with its case intact.
static std::size_t FindNoCase(std::u16string_view text, std::u16string_view part) {
  if (part.size() > text.size()) return platform::String::npos;
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
    if (EqualNoCase(text.substr(i, part.size()), part)) return i;
  }
  return platform::String::npos;
}

// Fetches the description from the admin URL or from a REST URL built out of the configuration's
// values. outAnswer is cleared first, so a failure before the request leaves it null.
HRESULT ServiceDescriptionJson(const LHBRestAdminContext& context,
                               IServerObjectConfiguration* configuration, bool useAdminUrl,
                               ComPtr<IJsonObject>& outAnswer) {
  outAnswer = nullptr;
  HostedServiceValues values;
  RETURN_IF_FAILED(ReadHostedServiceValues(configuration, values));
  platform::String base;
  if (useAdminUrl) {
    Bstr serviceUrl;
    RETURN_IF_FAILED(HostingAdminServiceUrl(context, values, serviceUrl));
    base = serviceUrl.ToString();
  } else {
    // Only this branch needs the check here, since name, type and URL are all used to build the
    // address below.
    RETURN_HR_IF(E_FAIL, values.name.Empty() || values.type.Empty() || values.url.Empty());
    platform::String serviceName;
    RETURN_HR_IF(E_FAIL, !HostingServiceName(values.url.ToString(), serviceName));
    const std::size_t rest = FindNoCase(values.url.View(), u"/rest/");
    RETURN_HR_IF(E_FAIL, rest == platform::String::npos);
    // Keeps what stands before "/rest/" and appends the service as name.type. With the URL
    // "<host>/lintra/rest/services/Roads/MapServer", service name "Roads" and type "MapServer",
    // the base is "<host>/lintra/rest/services/Roads.MapServer".
    base = platform::String::Format(u"%s%s%s.%s", values.url.ToString().substr(0, rest),
                                    u"/rest/services/", serviceName, values.type.ToString());
  }
  RETURN_IF_FAILED(context.RequireRequester());
  return SendToHostingServer(context, base, {}, outAnswer);
}

HRESULT LHBServerObjectAdmin::GetServiceDescriptionJson(IServerObjectConfiguration* configuration,
                                                        IJsonObject** outAnswer) try {
  HostedServiceValues values;
  // The values are read here only to report an unreadable configuration as E_POINTER;
  // ServiceDescriptionJson reads them again for its own use and would pass on the original error.
  RETURN_HR_IF(E_POINTER, FAILED(ReadHostedServiceValues(configuration, values)));
  if (!outAnswer) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  *outAnswer = nullptr;
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(ServiceDescriptionJson(m_context, configuration, true, answer));
  *outAnswer = answer.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Returns the service's JSON from its REST URL, or from its admin URL when useAdminUrl is exactly
// VARIANT_TRUE; another non-zero value selects the REST URL.
HRESULT LHBServerObjectAdmin::GetServiceJson(IServerObjectConfiguration* configuration,
                                             VARIANT_BOOL useAdminUrl,
                                             IJsonObject** outAnswer) try {
  HostedServiceValues values;
  RETURN_HR_IF(E_FAIL, FAILED(ReadHostedServiceValues(configuration, values)));
  RETURN_HR_IF(E_POINTER, !outAnswer);
  RETURN_HR_IF(E_FAIL, values.name.Empty() || values.type.Empty() || values.url.Empty());
  platform::String base = values.url.ToString();
  if (useAdminUrl == VARIANT_TRUE) {
    Bstr serviceUrl;
    RETURN_IF_FAILED(HostingAdminServiceUrl(m_context, values, serviceUrl));
    base = serviceUrl.ToString();
  }
  RETURN_IF_FAILED(m_context.RequireRequester());
  ComPtr<IJsonObject> answer;
  // The result is kept rather than returned at once, so that whatever answer arrived is handed to
  // the caller even with a failure code. The caller must release it in both cases.
  const HRESULT hr = SendToHostingServer(m_context, base, {.access = AdminAccess::Change}, answer);
  *outAnswer = answer.Detach();
  return hr;
} catch (...) {
  return HresultFromCaughtException();
}

// Sends `fields` to the edit URL of the configuration's service.
static HRESULT SendEdit(const LHBRestAdminContext& context, const HostedServiceValues& values,
                        std::vector<AdminField> fields) {
  // Checked before the requester, so an incomplete configuration is reported as E_FAIL without a
  // request being sent.
  RETURN_HR_IF(E_FAIL, values.name.Empty() || values.type.Empty() || values.url.Empty());
  const platform::String base = EditBaseUrl(values.url.ToString());
  RETURN_IF_FAILED(context.RequireRequester());
  ComPtr<IJsonObject> none;
  return SendToHostingServer(context, base,
                             {.path = {u"edit"},
                              .access = AdminAccess::Change,
                              .fields = std::move(fields),
                              .answer = AdminAnswer::None},
                             none);
}

// Accepts exactly two forms: both scales at 0 or above without a source item, or both below 0 with
// one. So (0, 5000, null) sends the two scales, (-1, -1, "abc") sends only the source item, and
// (5000, -1, null) is refused with E_INVALIDARG. A NaN scale fails both tests and is refused too.
HRESULT LHBServerObjectAdmin::SetServiceScaleRange(IServerObjectConfiguration* configuration,
                                                   double minScale, double maxScale,
                                                   BSTR sourceItemId) try {
  HostedServiceValues values;
  RETURN_HR_IF(E_FAIL, FAILED(ReadHostedServiceValues(configuration, values)));
  // A null BSTR and an empty one both mean that there is no source item.
  const bool hasSource = sourceItemId && *sourceItemId;
  std::vector<AdminField> fields;
  if (minScale < 0 && maxScale < 0 && hasSource) {
    fields.push_back({u"sourceItemId", platform::String(sourceItemId)});
  } else if (minScale >= 0 && maxScale >= 0 && !hasSource) {
    fields.push_back({u"minScale", DoubleText(minScale)});
    fields.push_back({u"maxScale", DoubleText(maxScale)});
  } else {
    InstallDescriptionOnly(
        u"A scale range is either two scales of 0 or above without a source item, or a source "
        u"item with both scales below 0.");
    return E_INVALIDARG;
  }
  return SendEdit(m_context, values, std::move(fields));
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LHBServerObjectAdmin::GetServiceScaleRange(IServerObjectConfiguration* configuration,
                                                   double* outMinScale, double* outMaxScale) try {
  if (!outMinScale || !outMaxScale) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  ComPtr<IJsonObject> answer;
  const HRESULT hr = GetServiceJson(configuration, VARIANT_TRUE, answer.Put());
  // Compares with S_OK rather than testing for failure, so other success codes also go back to the
  // caller before the answer is read.
  if (hr != S_OK) return hr;
  RETURN_HR_IF(E_FAIL, !answer);
  double scale = 0.0;
  // The local variable keeps outMinScale untouched when the member is missing. If only "maxScale"
  // is missing, outMinScale has already been written when the call fails.
  if (!detail::FindDouble(answer.Get(), u"minScale", scale)) {
    return RefuseAnswerWithout(u"minScale");
  }
  *outMinScale = scale;
  if (!detail::FindDouble(answer.Get(), u"maxScale", scale)) {
    return RefuseAnswerWithout(u"maxScale");
  }
  *outMaxScale = scale;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LHBServerObjectAdmin::SetExportTilesSettings(
    IServerObjectConfiguration* configuration) try {
  HostedServiceValues values;
  RETURN_HR_IF(E_FAIL, FAILED(ReadHostedServiceValues(configuration, values)));
  ComPtr<IPropertySet> properties;
  configuration->get_Properties(properties.Put());
  RETURN_HR_IF(E_FAIL, !properties);
  bool allowed = false;
  // Sent when the configuration has no usable count: the property cannot be read, or is neither a
  // VT_I4 nor a string.
  LONG limit = 10000;
  Variant value;
  // Only the string "true", in any case, allows the export; a missing property or a value of
  // another type sends "false".
  if (SUCCEEDED(
          properties->GetProperty(Bstr(constants::c_exportTilesAllowed).Get(), value.Put())) &&
      value.vt == VT_BSTR && value.bstrVal) {
    allowed = EqualNoCase(value.bstrVal, u"true");
  }
  Variant count;
  if (SUCCEEDED(
          properties->GetProperty(Bstr(constants::c_maxExportTilesCount).Get(), count.Put()))) {
    if (count.vt == VT_I4) {
      limit = count.lVal;
    } else if (count.vt == VT_BSTR) {
      limit = static_cast<LONG>(detail::DecimalInt64(count.bstrVal));
    }
  }
  // Both fields go out in one edit, so a setting the configuration lacks is sent with its default
  // instead of being left as it is on the server.
  return SendEdit(m_context, values,
                  {{constants::c_exportTilesAllowed, allowed ? u"true" : u"false"},
                   {constants::c_maxExportTilesCount,
                    platform::String::Format(u"%d", static_cast<int>(limit))}});
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LHBServerObjectAdmin::RefreshHostedService(IServerObjectConfiguration* configuration) try {
  HostedServiceValues values;
  RETURN_HR_IF(E_FAIL, FAILED(ReadHostedServiceValues(configuration, values)));
  // Only the URL is required, because the request goes to the REST URL as configured and needs
  // neither the name nor the type.
  RETURN_HR_IF(E_FAIL, values.url.Empty());
  RETURN_IF_FAILED(m_context.RequireRequester());
  ComPtr<IJsonObject> none;
  return SendToHostingServer(m_context, values.url.ToString(),
                             {.path = {u"refresh"},
                              .access = AdminAccess::Change,
                              .fields = {{u"serviceDefinition", u"true"}},
                              .answer = AdminAnswer::None},
                             none);
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
