// MeridonAdminListing: the service reports of a folder, the configurations of the site or a folder,
// one service's status, whether a service exists or may be created.
#include "LTVClient/model/IMeridonServerObjectConfigurationInfo.h"
#include "platform/http/HttpResults.h"
#include "LTVClient/model/IServerObjectConfiguration5.h"
#include "LTVClient/model/IServerObjectConfigurationInfo.h"
#include "LTVClient/model/IServerObjectConfigurationStatus.h"
#include "LTVClient/model/IServerObjectConfigurationStatusImpl.h"
#include "LTVClient/servicedef/IConfigurationHelper.h"
#include "frame/EnumeratorFamilies.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/ServiceNames.h"
#include "frame/Variant.h"
#include "model/ValueLists.h"
#include "platform/com/ComApi.h"
#include "platform/data/IJsonArray.h"
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

// Answers questions about a site's services by sending admin calls through the shared m_context
// and turning the JSON answers into COM objects or flags. GetFolderReport fetches one folder's
// report and has ReportEntry build an info entry from each element; GetConfigurationInfos joins
// such lists, and GetFolderConfigurations walks the joined list and loads a full configuration for
// each entry. Both status methods share ReadServiceStatus and differ only in whether a kept answer
// may serve. ServiceExists and CanCreateService look at the site's version first and then send
// their question as form fields, with no cache key.
static bool IsEmpty(BSTR text) { return !text || !*text; }

static constexpr const char16_t* kSiteTooOld = u"The site's version does not offer this operation.";

// The site's run-state words: 0 for "STARTED" (any letter case), 2 for another state.
static LONG RunStateCode(BSTR state) { return detail::EqualsNoCase(state, u"STARTED") ? 0 : 2; }

// One "reports" element as a new info entry; E_FAIL for an element that is not an object or
// lacks its service name or type.
static HRESULT ReportEntry(IJsonObject* element, const platform::String& folder,
                           ComPtr<IMeridonServerObjectConfigurationInfo>& outEntry) {
  Bstr serviceName, type;
  if (!element || !detail::FindNonEmptyString(element, u"serviceName", serviceName) ||
      !detail::FindNonEmptyString(element, u"type", type)) {
    return RefuseWith(E_FAIL, refusal_texts::kAnswerShape);
  }
  Bstr description, capabilities, runState, configuredState;
  detail::FindString(element, u"description", description);
  detail::FindString(element, u"capabilities", capabilities);
  LONG busy = 0, free = 0;
  // The instance counts are read only beside a "status" object. An element that has "instances"
  // but no "status" keeps busy and free at 0, and its entry gets no status at all.
  if (ComPtr<IJsonObject> status = detail::FindObject(element, u"status")) {
    detail::FindNonEmptyString(status.Get(), u"realTimeState", runState);
    detail::FindNonEmptyString(status.Get(), u"configuredState", configuredState);
    if (ComPtr<IJsonObject> instances = detail::FindObject(element, u"instances")) {
      detail::FindLong(instances.Get(), u"busy", busy);
      detail::FindLong(instances.Get(), u"free", free);
    }
  }
  ComPtr<IMeridonServerObjectConfigurationInfo> entry;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_MeridonServerObjectConfigurationInfo, entry.Put()));
  // A name the entry cannot hold (too long) leaves it without one.
  const platform::String name =
      folder.empty() ? serviceName.ToString() : folder + u"/" + serviceName.ToString();
  // Holds the full name: service "Roads" in folder "Maps" becomes "Maps/Roads", while in the root
  // it stays "Roads". GetFolderConfigurations passes this name on to GetConfiguration, so the
  // folder part must not be dropped.
  entry->put_Name(Bstr(name).Get());
  entry->put_TypeName(type.Get());
  if (!description.Empty()) entry->put_Description(description.Get());
  ComPtr<IPropertySet> properties;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_PropertySet, properties.Put()));
  // Set even when the site names no capabilities, then as an empty string, so each entry's
  // property set has this member. An empty description, by contrast, is not set.
  properties->SetProperty(Bstr(u"WebCapabilities").Get(),
                          Variant::FromString(capabilities.Empty() ? u"" : capabilities.Get()));
  entry->put_Info(properties.Get());
  // The run state decides whether the entry has a status: without a "realTimeState" the configured
  // state and the counts are dropped too.
  if (!runState.Empty()) {
    entry->put_HasStatus(VARIANT_TRUE);
    entry->put_RealTimeState(RunStateCode(runState.Get()));
    // The two states use different codes for "not started": a service whose two states both read
    // "STOPPED" gets 2 as its real-time state but 1 as its configured state. RunStateCode
    // therefore cannot serve for both.
    entry->put_ConfiguredState(detail::EqualsNoCase(configuredState.Get(), u"STARTED") ? 0 : 1);
    entry->put_BusyInstances(busy);
    entry->put_FreeInstances(free);
  }
  // Handed over only once the entry is complete, so a failure above leaves the caller's pointer as
  // it was.
  outEntry = std::move(entry);
  return S_OK;
}

// The report of one folder ("" for the root; NULL: the root with no key part).
static HRESULT GetFolderReport(MeridonRestAdminContext& context, BSTR folder,
                               ComPtr<CEnumServerObjectConfigurationInfo>& outList) {
  const platform::String folderText(folder ? folder : u"");
  // The path becomes services/report/ for the root and services/Maps/report/ for a folder "Maps".
  AdminCall call{.path = {u"services"}, .trailingSlash = true};
  if (!folderText.empty()) call.path.emplace_back(folderText, true);
  call.path.emplace_back(u"report");
  // Built from the caller's folder and not from folderText: NULL and "" send the same request, but
  // only "" adds a key part.
  const AnswerCacheKey key{u"ConfigurationInfoImpl", folder};
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(context.SendForAnswer(call, &key, answer));
  ComPtr<IJsonArray> reports = detail::FindArray(answer.Get(), u"reports");
  // A missing "reports" array is a failure, while an empty one gives an empty list and S_OK.
  if (!reports) return RefuseWith(E_FAIL, refusal_texts::kAnswerShape);
  ComPtr<CEnumServerObjectConfigurationInfo> list;
  RETURN_IF_FAILED(MakeAtlObject(list));
  const LONG count = detail::ElementCount(reports.Get());
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IMeridonServerObjectConfigurationInfo> entry;
    // One malformed element fails the whole folder; it is not skipped, so a list that is handed
    // out covers each element of the report.
    RETURN_IF_FAILED(
        ReportEntry(detail::ElementObject(reports.Get(), i).Get(), folderText, entry));
    ComPtr<IServerObjectConfigurationInfo> info = entry.TryAs<IServerObjectConfigurationInfo>();
    RETURN_HR_IF(E_FAIL, !info);
    list->Add(info.Get(), false);
  }
  outList = std::move(list);
  return S_OK;
}

// A NULL folder means the whole site: the root's services first, then those of each folder that
// GetFolders lists. Any other value means that one folder. A failing report for a single folder
// fails the call, and *outInfos then stays NULL.
HRESULT MeridonServerObjectAdmin::GetConfigurationInfos(
    BSTR folder, IEnumServerObjectConfigurationInfo** outInfos) try {
  if (!outInfos) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outInfos = nullptr;
  ComPtr<CEnumServerObjectConfigurationInfo> list;
  if (folder) {
    // "" and "/" name the root alone.
    const bool root = !*folder || platform::String(folder) == u"/";
    RETURN_IF_FAILED(GetFolderReport(m_context, root ? Bstr(u"").Get() : folder, list));
  } else {
    // The root's list doubles as the collecting list, to which the entries of the other folders
    // are appended below.
    RETURN_IF_FAILED(GetFolderReport(m_context, nullptr, list));
    ComPtr<IEnumBSTR> folders;
    RETURN_IF_FAILED(GetFolders(nullptr, folders.Put()));
    folders->Reset();
    for (;;) {
      Bstr name;
      // An empty name ends the walk just as the end of the enumeration does, so folders listed
      // after it would not be read.
      if (folders->Next(name.Put()) != S_OK || name.Empty()) break;
      ComPtr<CEnumServerObjectConfigurationInfo> inner;
      RETURN_IF_FAILED(GetFolderReport(m_context, name.Get(), inner));
      inner->Reset();
      for (;;) {
        ComPtr<IServerObjectConfigurationInfo> entry;
        if (inner->Next(entry.Put()) != S_OK || !entry) break;
        list->Add(entry.Get(), false);
      }
    }
  }
  // Gives the caller a reference of its own; the local one is released on return.
  return list->QueryInterface(IidOf<IEnumServerObjectConfigurationInfo>(),
                              reinterpret_cast<void**>(outInfos));
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::GetConfigurations(IEnumServerObjectConfiguration** outList) {
  return GetFolderConfigurations(nullptr, outList);
}

// Loads the configurations one after another, so a site with 50 services takes up to 50 reads
// after the listing. The first service that fails ends the call with no list, even if the others
// could be read.
HRESULT MeridonServerObjectAdmin::GetFolderConfigurations(
    BSTR folder, IEnumServerObjectConfiguration** outList) try {
  if (!outList) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outList = nullptr;
  ComPtr<IEnumServerObjectConfigurationInfo> infos;
  // A failure of the listing reaches the caller as plain E_FAIL, whereas a failure of
  // GetConfiguration below is passed on unchanged.
  if (FAILED(GetConfigurationInfos(folder, infos.Put())) || !infos) return E_FAIL;
  ComPtr<CEnumServerObjectConfiguration> list;
  RETURN_IF_FAILED(MakeAtlObject(list));
  infos->Reset();
  for (;;) {
    ComPtr<IServerObjectConfigurationInfo> info;
    if (infos->Next(info.Put()) != S_OK || !info) break;
    Bstr name, type;
    // The getters' results are not checked here: an entry without a name or type is refused by
    // GetConfiguration, which ends the listing.
    info->get_Name(name.Put());
    info->get_TypeName(type.Put());
    ComPtr<IServerObjectConfiguration> configuration;
    const HRESULT hr = GetConfiguration(name.Get(), type.Get(), configuration.Put());
    if (FAILED(hr)) return hr;
    RETURN_HR_IF(E_FAIL, !configuration);
    list->Add(configuration.Get(), true);
  }
  return list->QueryInterface(IidOf<IEnumServerObjectConfiguration>(),
                              reinterpret_cast<void**>(outList));
} catch (...) {
  return HresultFromCaughtException();
}

// One service's run state; `refresh` always asks the site, and either way the answer is kept.
static HRESULT ReadServiceStatus(MeridonRestAdminContext& context, BSTR name, BSTR type,
                                 bool refresh, IServerObjectConfigurationStatus** outStatus) {
  if (!outStatus) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outStatus = nullptr;
  if (IsEmpty(name) || IsEmpty(type)) return RefuseWith(E_FAIL, refusal_texts::kNameAndType);
  const AnswerCacheKey key{u"Status", name, type, 3};
  ComPtr<IJsonObject> answer;
  // The key is passed in both cases; only the last argument changes. With `refresh` set no kept
  // answer may serve, yet the new answer still replaces it under the same key.
  RETURN_IF_FAILED(context.SendForAnswer(
      AdminCall{.path = ServicePath(name, type, {u"status"}), .trailingSlash = true}, &key,
      answer, !refresh));
  Bstr state;
  // A status answer without a run state hands out nothing and still succeeds.
  if (!detail::FindNonEmptyString(answer.Get(), u"realTimeState", state)) return S_OK;
  ComPtr<IServerObjectConfigurationStatusImpl> status;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_MeridonServerObjectConfigurationStatus, status.Put()));
  status->put_Status(RunStateCode(state.Get()));
  return status->QueryInterface(IidOf<IServerObjectConfigurationStatus>(),
                                reinterpret_cast<void**>(outStatus));
}

// May answer from a kept answer, so the state can lag behind the site; GetServiceStatus asks anew.
// S_OK can come with a NULL *outStatus, so callers must test the pointer as well.
HRESULT MeridonServerObjectAdmin::GetConfigurationStatus(
    BSTR name, BSTR type, IServerObjectConfigurationStatus** outStatus) try {
  return ReadServiceStatus(m_context, name, type, false, outStatus);
} catch (...) {
  return HresultFromCaughtException();
}

// Takes the same path as GetConfigurationStatus but goes to the site each time, and so also renews
// the state which that method reads afterwards.
HRESULT MeridonServerObjectAdmin::GetServiceStatus(BSTR name, BSTR type,
                                                   IServerObjectConfigurationStatus** outStatus) try {
  return ReadServiceStatus(m_context, name, type, true, outStatus);
} catch (...) {
  return HresultFromCaughtException();
}

// Asks the site by form fields: "Maps/Roads" is sent as serviceName "Roads" and folderName "Maps",
// and a root service is sent without folderName. VARIANT_FALSE means "does not exist" only
// together with S_OK, since a failed request leaves the same value behind.
HRESULT MeridonServerObjectAdmin::ServiceExists(BSTR fullName, BSTR type,
                                                VARIANT_BOOL* outExists) try {
  if (!outExists) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  if (IsEmpty(fullName) || IsEmpty(type)) {
    return RefuseWith(E_INVALIDARG, refusal_texts::kNameAndType);
  }
  // Checked before *outExists is written, so on an older site the caller's value is left alone.
  if (m_context.SiteVersionBelow(kSiteVersion10_15)) {
    return RefuseWith(E_FAIL, kSiteTooOld);
  }
  *outExists = VARIANT_FALSE;
  platform::String folder, name;
  SplitFolderAndName(fullName, folder, name);
  AdminCall call{.path = {u"services", u"exists"},
                 .access = AdminAccess::Change,
                 .fields = {{u"serviceName", name}, {u"type", type}}};
  if (!folder.empty()) call.fields.push_back({u"folderName", folder});
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.SendForAnswer(call, nullptr, answer));
  VARIANT_BOOL exists = VARIANT_FALSE;
  // An answer without the "exists" member is a failure and is not read as "no".
  if (!detail::FindBoolean(answer.Get(), u"exists", exists)) {
    return RefuseWith(E_FAIL, refusal_texts::kAnswerShape);
  }
  *outExists = exists;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// The text of a JSON object.
static HRESULT JsonText(IJsonObject* json, platform::String& outText) {
  Bstr text;
  RETURN_IF_FAILED(json->ToText(0, text.Put()));
  outText = text.ToString();
  return S_OK;
}

// Asks either about a type or about a whole configuration: a non-empty type wins and the
// configuration is then ignored. S_OK with VARIANT_FALSE is the site's refusal, whereas a failing
// code means the question got no answer. *outReason is written only for a refusal, so callers
// should set it to NULL beforehand.
HRESULT MeridonServerObjectAdmin::CanCreateService(BSTR folder, BSTR type,
                                                   IServerObjectConfiguration* configuration,
                                                   IJsonObject* options, VARIANT_BOOL* outCan,
                                                   BSTR* outReason) try {
  RETURN_IF_FAILED(m_context.RequireRequester());
  if (!outCan) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  double version = 0;
  GetServerVersion(&version);
  // Sites before this version do not check in advance: every service may be tried.
  if (version < kSiteVersion10_5) {
    *outCan = VARIANT_TRUE;
    return S_OK;
  }
  *outCan = VARIANT_FALSE;
  platform::String folderText(folder ? folder : u"");
  platform::String serviceJson;
  if (IsEmpty(type)) {
    // A configuration that does not offer IServerObjectConfiguration5 is treated like none: the
    // helper gets NULL for it.
    ComPtr<IServerObjectConfiguration5> suitable =
        configuration ? TryAs<IServerObjectConfiguration5>(configuration) : nullptr;
    ComPtr<IConfigurationHelper> helper;
    RETURN_IF_FAILED(BqCreateInstance(CLSID_ConfigurationHelper, helper.Put()));
    Bstr jsonFolder;
    ComPtr<IJsonObject> json;
    RETURN_IF_FAILED(helper->ConfigurationToJSON(
        suitable ? static_cast<IServerObjectConfiguration*>(configuration) : nullptr,
        jsonFolder.Put(), json.Put()));
    if (!json) return RefuseWith(E_INVALIDARG, refusal_texts::kConfiguration);
    // The folder found in the configuration replaces the one the caller passed, which counts only
    // when a type is given.
    folderText = jsonFolder.ToString();
    RETURN_IF_FAILED(JsonText(json.Get(), serviceJson));
  }
  AdminCall call{.path = {u"services", u"canCreateService"},
                 .access = AdminAccess::Change,
                 .trailingSlash = true};
  if (!folderText.empty()) call.fields.push_back({u"folderName", folderText});
  // Just one of "serviceType" and "service" is sent; serviceJson is filled only when the type is
  // empty, so this test must match the one above.
  if (!IsEmpty(type)) {
    call.fields.push_back({u"serviceType", type});
  } else {
    call.fields.push_back({u"service", serviceJson});
  }
  if (options) {
    platform::String optionsText;
    RETURN_IF_FAILED(JsonText(options, optionsText));
    call.fields.push_back({u"options", optionsText});
  }
  const HRESULT hr = m_context.SendPlain(std::move(call));
  // Only these three codes count as the site saying no. Other failures, such as a broken
  // connection, are returned as they are.
  if (hr == platform::E_HTTP_REQUEST_REJECTED || hr == platform::E_UNAUTHORIZED ||
      hr == platform::E_HTTP_ACCESS_DENIED) {
    // The site's refusal: its text is the reason, and the question has its answer.
    if (outReason) {
      ComPtr<IErrorInfo> error;
      // Takes the error object off the thread, which also clears it there. Without an error object
      // or a description the reason stays NULL.
      GetErrorInfo(0, error.Put());
      Bstr reason;
      if (error) error->GetDescription(reason.Put());
      *outReason = reason.Detach();
    }
    return S_OK;
  }
  // Only S_OK itself is a yes: another success code is returned with *outCan still VARIANT_FALSE.
  if (hr == S_OK) *outCan = VARIANT_TRUE;
  return hr;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
