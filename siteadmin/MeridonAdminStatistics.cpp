// MeridonAdminStatistics: service statistics, indexing status, registered folders, clearing the
// REST cache of the site or of one service.
#include "LTVClient/model/IMeridonIndexingStatus.h"
#include "LTVClient/model/IMeridonServiceStatistics.h"
#include "connection/ConnectionProperties.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/ServiceNames.h"
#include "frame/Variant.h"
#include "model/ValueLists.h"
#include "platform/com/ComApi.h"
#include "platform/http/IMessageChannel.h"
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

// Turns calls on the administration object into requests to the site, and JSON answers into COM
// objects. The getters check their arguments, clear the out pointer, send through m_context and
// hand out an object or a list built from the answer. The two cache-clearing methods send changing
// requests instead, and first need a request object that carries its connection's property set.
// C++ exceptions end at each public method, whose catch block turns them into an HRESULT, since
// they must not cross a COM boundary.
static bool IsEmpty(BSTR text) { return !text || !*text; }

static constexpr const char16_t* kNoRestUrl = u"The connection names no REST URL.";
static constexpr const char16_t* kNoRequestSettings =
    u"The administration has no request object with its connection's settings.";

// The members of the answer's "summary" that it has; no "summary" sets nothing.
static HRESULT ServiceStatisticsFromJson(IJsonObject* answer, IMeridonServiceStatistics* out) {
  RETURN_HR_IF(E_FAIL, !answer || !out);
  ComPtr<IJsonObject> summary = detail::FindObject(answer, u"summary");
  if (!summary) return S_OK;
  VARIANT_BOOL available = VARIANT_FALSE;
  // A missing flag leaves the property as the new object had it, so "not reported" is not turned
  // into "not available".
  if (detail::FindBoolean(summary.Get(), u"isStatisticsAvailable", available)) {
    out->put_IsStatisticsAvailable(available);
  }
  // Pairs a JSON member with the setter that takes its value, so a further LONG count needs one
  // more row in the table and no new code.
  struct Count {
    const char16_t* member;
    HRESULT (IMeridonServiceStatistics::*put)(LONG);
  };
  static constexpr Count kCounts[] = {
      {u"max", &IMeridonServiceStatistics::put_Max},
      {u"busy", &IMeridonServiceStatistics::put_Busy},
      {u"free", &IMeridonServiceStatistics::put_Free},
      {u"initializing", &IMeridonServiceStatistics::put_Initializing},
      {u"notCreated", &IMeridonServiceStatistics::put_NotCreated},
      {u"transactions", &IMeridonServiceStatistics::put_Transactions},
      {u"totalBusyTime", &IMeridonServiceStatistics::put_TotalBusyTime},
  };
  // Members that are missing are passed over one by one: a summary with only "max" 4 and "busy" 1
  // calls put_Max(4) and put_Busy(1) and leaves the other five counts alone.
  for (const Count& count : kCounts) {
    LONG value = 0;
    if (detail::FindLong(summary.Get(), count.member, value)) (out->*count.put)(value);
  }
  return S_OK;
}

// The indexing types: "quorIndexingTypeIncremental" (any letter case) is 0, any other text 1.
static LONG IndexingTypeOf(BSTR text) {
  // The comparison covers the whole text, so a new type name from the site would read as 1 until
  // it gets its own case here.
  return detail::EqualsNoCase(text, u"quorIndexingTypeIncremental") ? 0 : 1;
}

static HRESULT IndexingStatusFromJson(IJsonObject* answer, IMeridonIndexingStatus* out) {
  RETURN_HR_IF(E_FAIL, !answer || !out);
  Bstr text;
  // One Bstr serves all the text members below; that works because each value is used only inside
  // the branch whose lookup has just filled it.
  if (detail::FindNonEmptyString(answer, u"NextFullIndexingStartTime", text)) {
    out->put_NextFullIndexingStartTime(text.Get());
  }
  if (detail::FindNonEmptyString(answer, u"NextIncrementalIndexingStartTime", text)) {
    out->put_NextIncrementalIndexingStartTime(text.Get());
  }
  // The running state is read as text: "true" in any letter case gives VARIANT_TRUE, any other
  // non-empty text VARIANT_FALSE, and a missing or empty one leaves the property untouched.
  if (detail::FindNonEmptyString(answer, u"IsRunning", text)) {
    out->put_IsRunning(detail::EqualsNoCase(text.Get(), u"true") ? VARIANT_TRUE : VARIANT_FALSE);
  }
  if (detail::FindNonEmptyString(answer, u"IndexingType", text)) {
    out->put_IndexingType(IndexingTypeOf(text.Get()));
  }
  if (detail::FindNonEmptyString(answer, u"NextIndexingType", text)) {
    out->put_NextIndexingType(IndexingTypeOf(text.Get()));
  }
  LONG value = 0;
  if (detail::FindLong(answer, u"ItemsIndexed", value)) out->put_ItemsIndexed(value);
  if (detail::FindLong(answer, u"TimeUsed", value)) out->put_TimeUsed(value);
  return S_OK;
}

HRESULT MeridonServerObjectAdmin::GetServiceStatistics(BSTR name, BSTR type,
                                                       IMeridonServiceStatistics** outStats) try {
  // The arguments are checked before the out pointer is cleared, so a refused name or type leaves
  // the caller's pointer as it was; from the clearing on, a failure leaves NULL there.
  if (IsEmpty(name) || IsEmpty(type)) return RefuseWith(E_INVALIDARG, refusal_texts::kNameAndType);
  if (!outStats) return RefuseWith(E_INVALIDARG, refusal_texts::kResultPlace);
  *outStats = nullptr;
  // Name and type are both part of the key, so the kept statistics of one service are not taken
  // for those of another with the same name and a different type.
  const AnswerCacheKey key{u"Statistics", name, type};
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.SendForAnswer(
      AdminCall{.path = ServicePath(name, type, {u"statistics"}), .trailingSlash = true}, &key,
      answer));
  ComPtr<IMeridonServiceStatistics> statistics;
  // The object is filled while the ComPtr still owns it. When creation or reading fails it is
  // released here and the caller gets E_FAIL with NULL, not a half-filled object.
  if (FAILED(BqCreateInstance(CLSID_MeridonServiceStatistics, statistics.Put())) ||
      FAILED(ServiceStatisticsFromJson(answer.Get(), statistics.Get()))) {
    return E_FAIL;
  }
  *outStats = statistics.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::GetIndexingStatus(BSTR name, BSTR type,
                                                    IMeridonIndexingStatus** outStatus) try {
  if (IsEmpty(name) || IsEmpty(type)) return RefuseWith(E_FAIL, refusal_texts::kNameAndType);
  if (!outStatus) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outStatus = nullptr;
  ComPtr<IJsonObject> answer;
  // No cache key is passed, unlike in GetServiceStatistics, because the running state and the item
  // count change while an indexing run goes on.
  RETURN_IF_FAILED(m_context.SendForAnswer(
      AdminCall{.path = ServicePath(name, type, {u"indexingStatus"}), .trailingSlash = true},
      nullptr, answer));
  ComPtr<IMeridonIndexingStatus> status;
  if (FAILED(BqCreateInstance(CLSID_MeridonIndexingStatus, status.Put())) ||
      FAILED(IndexingStatusFromJson(answer.Get(), status.Get()))) {
    return E_FAIL;
  }
  *outStatus = status.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// The property set the connection configured the request object with; NULL when it has none.
static ComPtr<IPropertySet> RequesterProperties(IRestRequester* requester) {
  ComPtr<IPropertySet> properties;
  if (!requester) return properties;
  // The property set is reached through the message channel interface, which a request object need
  // not offer. The result of get_Properties is not checked here; callers test the returned pointer
  // instead.
  if (ComPtr<IMessageChannel> channel = TryAs<IMessageChannel>(requester)) {
    channel->get_Properties(properties.Put());
  }
  return properties;
}

HRESULT MeridonServerObjectAdmin::GetRegisteredFolders(BSTR name, BSTR type,
                                                       IEnumBSTR** outFolders) try {
  if (IsEmpty(name) || IsEmpty(type)) return RefuseWith(E_FAIL, refusal_texts::kNameAndType);
  if (!outFolders) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outFolders = nullptr;
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.SendForAnswer(
      AdminCall{.path = ServicePath(name, type, {u"registerFolders"}), .trailingSlash = true},
      nullptr, answer));
  // The conversion fills the out pointer itself and its result is the method's result, so a
  // problem with "folders" is reported from there.
  return JsonStringArrayToEnum(answer.Get(), u"folders", u"/", outFolders);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::ClearRestCache() try {
  // This must come before Requester() is used, so that a missing request object ends the call with
  // an error.
  RETURN_IF_FAILED(m_context.RequireRequester());
  IRestRequester* requester = m_context.Requester();
  // The REST URL the connection gave the request object.
  ComPtr<IPropertySet> properties = RequesterProperties(requester);
  if (!properties) return RefuseWith(E_FAIL, kNoRequestSettings);
  Variant restUrl;
  // The type is tested before bstrVal is read, because a VARIANT is a union and bstrVal means
  // something only for VT_BSTR. A property that is missing, of another type, NULL or empty is
  // refused the same way.
  if (FAILED(properties->GetProperty(Bstr(connection_keys::kRestUrl).Get(), restUrl.Put())) ||
      restUrl.vt != VT_BSTR || !restUrl.bstrVal || !*restUrl.bstrVal) {
    return RefuseWith(E_FAIL, kNoRestUrl);
  }
  ComPtr<IJsonObject> none;
  // This call goes to the connection's REST URL and not to the administration URL, so it uses
  // SendAdminCall with its own base address instead of m_context. No answer is expected; "none"
  // only fills the parameter.
  return SendAdminCall(requester, platform::String(restUrl.bstrVal),
                       MeridonRestAdminContext::kTimeoutSeconds,
                       AdminCall{.path = {u"admin", u"cache", u"clear"},
                                 .access = AdminAccess::Change,
                                 .answer = AdminAnswer::None,
                                 .trailingSlash = true},
                       none);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::ClearServiceRestCache(BSTR fullName, BSTR type) try {
  RETURN_IF_FAILED(m_context.RequireRequester());
  IRestRequester* requester = m_context.Requester();
  // Only the presence of the property set matters here. The request goes out through m_context, so
  // no REST URL is looked up as in ClearRestCache.
  if (!RequesterProperties(requester)) return RefuseWith(E_FAIL, kNoRequestSettings);
  platform::String folder, name;
  SplitFolderAndName(fullName, folder, name);
  // A NULL type is sent as an empty text, so the field is present in the form in either case.
  AdminCall call{.path = {u"system", u"handlers", u"rest", u"cache", u"clear"},
                 .access = AdminAccess::Change,
                 .fields = {{u"serviceName", name}, {u"type", type ? type : u""}}};
  // The folder field is sent only for a service in a folder: folder "Maps" with name "Roads" gives
  // three fields, a service without a folder gives two.
  if (!folder.empty()) call.fields.push_back({u"folderName", folder});
  return m_context.SendPlain(std::move(call));
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
