// MeridonAdminServices: service configurations: create, read, write, delete, rename; the path of
// an image service.
#include "LTVClient/connection/ILTVServerConnectionImpl2.h"
#include "LTVClient/model/IServerObjectConfiguration5.h"
#include "LTVClient/servicedef/IConfigurationHelper.h"
#include "frame/Result.h"
#include "frame/ServiceNames.h"
#include "model/SitePooling.h"
#include "model/ValueLists.h"
#include "platform/com/ComApi.h"
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

// Turns service configurations into admin calls and site answers back into configurations. Adding
// and updating go through ServiceJsonOf, which has the helper write the JSON, and ServiceField,
// which puts its text into the call; GetConfiguration goes the other way and checks that the
// answer is about the service asked for. Adding and renaming address the folder under "services",
// while reading, updating and deleting address the service itself through ServicePath. Most
// requests go through m_context, but GetImageServicePath sends its own to a URL that the
// connection builds.
static bool IsEmpty(BSTR text) { return !text || !*text; }

// The admin service JSON of a configuration that answers IServerObjectConfiguration5, and its
// folder: E_FAIL for NULL, E_INVALIDARG without that interface, the helper's failure unchanged.
static HRESULT ServiceJsonOf(IServerObjectConfiguration* configuration, Bstr& outFolder,
                             ComPtr<IJsonObject>& outJson) {
  if (!configuration) return RefuseWith(E_FAIL, refusal_texts::kConfiguration);
  // Only tests for the interface: the reference is dropped at once, and the helper gets the plain
  // pointer.
  if (!TryAs<IServerObjectConfiguration5>(configuration)) {
    return RefuseWith(E_INVALIDARG, refusal_texts::kSiteConfiguration);
  }
  ComPtr<IConfigurationHelper> helper;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_ConfigurationHelper, helper.Put()));
  RETURN_IF_FAILED(helper->ConfigurationToJSON(configuration, outFolder.Put(), outJson.Put()));
  // Callers use the JSON without testing it, so a helper that succeeds without handing one out
  // must be turned into a failure here.
  RETURN_HR_IF(E_FAIL, !outJson);
  return S_OK;
}

// The "service" field: the configuration's JSON text.
static HRESULT ServiceField(IJsonObject* json, std::vector<AdminField>& outFields) {
  Bstr text;
  RETURN_IF_FAILED(json->ToText(0, text.Put()));
  // Replaces the whole list, so any further field has to be added after this call.
  outFields = {{u"service", text.ToString()}};
  return S_OK;
}

// S_OK does not promise an object: if it cannot be created, *outConfiguration stays NULL, and
// callers must test it.
HRESULT MeridonServerObjectAdmin::CreateConfiguration(IServerObjectConfiguration** outConfiguration) {
  if (!outConfiguration) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  *outConfiguration = nullptr;
  ComPtr<IServerObjectConfiguration5> created;
  if (SUCCEEDED(BqCreateInstance(CLSID_MeridonServerObjectConfiguration, created.Put()))) {
    *outConfiguration = created.Detach();
  }
  return S_OK;
}

// The folder comes from the configuration itself: one in "Maps" is posted to
// services/Maps/createService/, one in the root to services/createService/.
HRESULT MeridonServerObjectAdmin::AddConfiguration(IServerObjectConfiguration* configuration) try {
  Bstr folder;
  ComPtr<IJsonObject> json;
  RETURN_IF_FAILED(ServiceJsonOf(configuration, folder, json));
  AdminCall call{.access = AdminAccess::Change, .trailingSlash = true};
  call.path = {u"services"};
  if (!folder.Empty()) call.path.emplace_back(folder.ToString(), true);
  call.path.emplace_back(u"createService");
  RETURN_IF_FAILED(ServiceField(json.Get(), call.fields));
  return m_context.SendPlain(std::move(call));
} catch (...) {
  return HresultFromCaughtException();
}

// Reads one service by its full name and type, and may answer from the answer kept under that
// pair. GetFolderConfigurations calls it for each listed service, so its failures end that
// listing.
HRESULT MeridonServerObjectAdmin::GetConfiguration(BSTR name, BSTR type,
                                                   IServerObjectConfiguration** outConfiguration) try {
  if (IsEmpty(name) || IsEmpty(type)) return RefuseWith(E_FAIL, refusal_texts::kNameAndType);
  if (!outConfiguration) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outConfiguration = nullptr;
  const AnswerCacheKey key{u"SOC", name, type};
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.SendForAnswer(
      AdminCall{.path = ServicePath(name, type), .trailingSlash = true}, &key, answer));
  platform::String folder, shortName;
  SplitFolderAndName(name, folder, shortName);
  ComPtr<IConfigurationHelper> helper;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_ConfigurationHelper, helper.Put()));
  ComPtr<IServerObjectConfiguration> configuration;
  // The folder is passed separately, yet the check below compares with the full name: for
  // "Maps/Roads" the configuration built here must carry "Maps/Roads" and not just "Roads".
  RETURN_IF_FAILED(
      helper->ConfigurationFromJSON(answer.Get(), Bstr(folder).Get(), 0, configuration.Put()));
  RETURN_HR_IF(E_FAIL, !configuration);
  // An answer about another service or type is not the one asked for.
  Bstr readName, readType;
  configuration->get_Name(readName.Put());
  configuration->get_TypeName(readType.Put());
  // Letter case is ignored, so a request for "maps/roads" accepts an answer about "Maps/Roads".
  if (!detail::EqualsNoCase(readName.Get(), name) || !detail::EqualsNoCase(readType.Get(), type)) {
    return RefuseWith(E_FAIL, refusal_texts::kOtherService);
  }
  *outConfiguration = configuration.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Sends the whole configuration to the service's "edit" address, with "configuredState" rewritten
// from the startup type. The service is found by the name the configuration carries now, so
// changing that name first would address another service; RenameService is the way to rename.
HRESULT MeridonServerObjectAdmin::UpdateConfiguration(IServerObjectConfiguration* configuration) try {
  Bstr folder;
  ComPtr<IJsonObject> json;
  RETURN_IF_FAILED(ServiceJsonOf(configuration, folder, json));
  // Preset to automatic, so if the getter writes nothing, the started word is sent.
  LONG startup = site_pooling::kStartAutomatic;
  configuration->get_StartupType(&startup);
  const Bstr member(u"configuredState");
  // Removed first so that the new value takes the place of the one the helper may have written.
  // The result is not checked, since the member may be absent.
  json->RemoveMember(member.Get());
  RETURN_IF_FAILED(json->AddString(
      member.Get(), Bstr(startup == site_pooling::kStartAutomatic ? site_pooling::kStartedWord
                                                                  : site_pooling::kStoppedWord)
                        .Get()));
  Bstr name, type;
  configuration->get_Name(name.Put());
  configuration->get_TypeName(type.Put());
  if (name.Empty() || type.Empty()) return RefuseWith(E_FAIL, refusal_texts::kNameAndType);
  AdminCall call{.path = ServicePath(name.Get(), type.Get(), {u"edit"}),
                 .access = AdminAccess::Change,
                 .answer = AdminAnswer::CheckedStatus,
                 .trailingSlash = true};
  // Has to come after the change to "configuredState": the field holds a copy of the JSON text,
  // and later edits to the object would not reach it.
  RETURN_IF_FAILED(ServiceField(json.Get(), call.fields));
  ComPtr<IJsonObject> none;
  return m_context.Send(call, none);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::DeleteConfiguration(BSTR name, BSTR type) try {
  if (IsEmpty(name) || IsEmpty(type)) return RefuseWith(E_FAIL, refusal_texts::kNameAndType);
  return m_context.SendPlain(AdminCall{.path = ServicePath(name, type, {u"delete"}),
                                       .access = AdminAccess::Change,
                                       .trailingSlash = true});
} catch (...) {
  return HresultFromCaughtException();
}

// Splits only the old name. Renaming "Maps/Roads" to "Streets" posts serviceName "Roads" and
// serviceNewName "Streets" to services/Maps/renameService, so newName is meant without a folder;
// it is sent just as given.
HRESULT MeridonServerObjectAdmin::RenameService(BSTR name, BSTR type, BSTR newName) try {
  if (IsEmpty(name) || IsEmpty(type) || IsEmpty(newName)) {
    return RefuseWith(E_INVALIDARG, refusal_texts::kNameAndType);
  }
  platform::String folder, shortName;
  SplitFolderAndName(name, folder, shortName);
  AdminCall call{.access = AdminAccess::Change};
  call.path = {u"services"};
  if (!folder.empty()) call.path.emplace_back(std::move(folder), true);
  call.path.emplace_back(u"renameService");
  call.fields = {{u"serviceName", shortName}, {u"serviceType", type}, {u"serviceNewName", newName}};
  return m_context.SendPlain(std::move(call));
} catch (...) {
  return HresultFromCaughtException();
}

// Hands out two strings that the caller must free: the service's admin URL and the "path" member
// of its "properties". The URL is written before the request is sent, so it can be set even when
// the call then fails.
HRESULT MeridonServerObjectAdmin::GetImageServicePath(BSTR name, BSTR* outServiceUrl,
                                                      BSTR* outPath) try {
  if (!outServiceUrl || !outPath) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  // A "." or ".." segment would address another path of the site: refused before any request.
  if (!IsPathSafeName(platform::String(name ? name : u""), true)) {
    return RefuseWith(E_INVALIDARG, refusal_texts::kName);
  }
  ComPtr<ILTVServerConnectionImpl2> connection =
      TryAs<ILTVServerConnectionImpl2>(m_context.Connection());
  if (!connection) return RefuseUnbound();
  // The connection builds the admin URL with the name's segments encoded; its result is not
  // looked at: without a URL the send below fails.
  connection->GetServiceUrl(2, name, Bstr(u"ImageServer").Get(), nullptr, outServiceUrl);
  RETURN_IF_FAILED(m_context.RequireRequester());
  const platform::String serviceUrl(*outServiceUrl ? *outServiceUrl : u"");
  ComPtr<IJsonObject> answer;
  // The send's own code is not kept; a missing answer alone marks the failure, which the caller
  // sees as E_FAIL with the answer-shape text.
  SendAdminCall(m_context.Requester(), serviceUrl, m_context.Timeout(), AdminCall{}, answer);
  if (!answer) return RefuseWith(E_FAIL, refusal_texts::kAnswerShape);
  ComPtr<IJsonObject> properties;
  VARIANT_BOOL found = VARIANT_FALSE;
  answer->GetObject(Bstr(u"properties").Get(), properties.Put(), &found);
  if (!properties) return RefuseWith(E_FAIL, refusal_texts::kAnswerShape);
  // Neither the result nor the flag is looked at, so S_OK alone does not prove that the answer had
  // a path.
  properties->GetString(Bstr(u"path").Get(), outPath, &found);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
