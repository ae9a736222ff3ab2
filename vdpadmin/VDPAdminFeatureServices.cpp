// VDPAdminFeatureServices: feature services: create and edit (from a configuration or JSON),
// delete, start, stop, list a folder, read one service and its run state.
#include "LTVClient/Clsids.h"
#include "LTVClient/model/IServerObjectConfigurationStatusImpl.h"
#include "LTVClient/vdpadmin/IVDPServerObjectConfiguration.h"
#include "frame/EnumeratorFamilies.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/ServiceNames.h"
#include "model/ValueLists.h"
#include "platform/com/ComApi.h"
#include "platform/com/IClone.h"
#include "vdpadmin/FeatureServiceJson.h"
#include "vdpadmin/VDPServerObjectAdmin.h"

namespace ltv {

namespace {

// A service name split into its folder and its own name, as the URL paths carry them.
struct ServiceName {
  // `folder` is empty for a service outside any folder, and Path relies on that to leave the
  // segment out.
  platform::String folder, name;

  explicit ServiceName(const OLECHAR* fullName) { SplitFolderAndName(fullName, folder, name); }
  // "services", the folder when there is one, then `leaf`.
  std::vector<AdminPathSegment> Path(const platform::String& leaf) const {
    // An empty folder must not become an empty segment. With the folder "Traffic" and the leaf
    // "createFeatureService" the segments are "services", "Traffic", "createFeatureService";
    // without a folder the middle one is missing.
    if (folder.empty()) return {u"services", AdminPathSegment(leaf)};
    return {u"services", AdminPathSegment(folder), AdminPathSegment(leaf)};
  }
  // The path of the service itself, ".../<name>.<type>".
  std::vector<AdminPathSegment> ServicePath(const OLECHAR* type) const {
    // For the name "Roads" and the type "FeatureServer" the last segment is "Roads.FeatureServer".
    // A NULL type is replaced by an empty text because a string cannot be built from a null
    // pointer.
    return Path(name + u"." + platform::String(type ? type : u""));
  }
};

}  // namespace

// The "adminServiceInfo" "name" of a service JSON text, parsed into `outJson`; the parser's
// failure, or E_INVALIDARG without that name.
static HRESULT ParseServiceJson(BSTR text, ComPtr<IJsonObject>& outJson, Bstr& outName) {
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonObject, outJson.Put()));
  // The parser's own error is returned as it is, so a caller can tell malformed text from valid
  // JSON without a service name.
  RETURN_IF_FAILED(outJson->Parse(text));
  const ComPtr<IJsonObject> info = detail::FindObject(outJson.Get(), u"adminServiceInfo");
  // The name is needed by the callers to find the folder for the URL; the JSON itself is not
  // changed.
  RETURN_HR_IF(E_INVALIDARG, !info || !detail::FindString(info.Get(), u"name", outName));
  return S_OK;
}

// The common end of creating and editing, from a configuration or from JSON. `call` is taken by
// value and callers fill in only its path; access, answer kind and timeout are set here, so the
// four operations cannot differ in them.
HRESULT VDPRestAdminContext::SendServiceDefinition(AdminCall call, IJsonObject* definition) {
  call.access = AdminAccess::Change;
  call.answer = AdminAnswer::None;
  call.timeoutSeconds = kServiceDefinitionTimeoutSeconds;
  ComPtr<IRequestParameterList> parameters;
  // The list starts without fields of its own, and the definition is then added as a JSON object,
  // not as text.
  RETURN_IF_FAILED(JsonFieldList({}, parameters));
  RETURN_IF_FAILED(parameters->AddJsonObject(InlineBstr(u"serviceDefinition").Get(), definition));
  ComPtr<IUnknown> none;
  // The pointer is there only because the signature asks for one. Success or failure is in the
  // returned HRESULT.
  return SendPrepared(call, parameters.Get(), none);
}

HRESULT VDPRestAdminContext::AddConfiguration(IServerObjectConfiguration* configuration) try {
  RETURN_HR_IF(E_FAIL, !configuration);
  Bstr fullName;
  configuration->get_Name(fullName.Put());
  // Only the folder is used from this split. The service's own name is not part of the create
  // path, so it has to reach the server in the definition.
  const ServiceName name(fullName.Get());
  ComPtr<IJsonObject> definition;
  // Built before anything is sent, so a configuration that cannot be turned into a definition
  // causes no request.
  RETURN_IF_FAILED(BuildServiceDefinition(configuration, definition.Put()));
  return SendServiceDefinition(AdminCall{name.Path(u"createFeatureService")}, definition.Get());
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT VDPRestAdminContext::CreateFeatureServiceFromJson(BSTR serviceJson) try {
  ComPtr<IJsonObject> json;
  Bstr fullName;
  // Parsing serves two ends: the folder is taken from the name, and text that is not valid JSON is
  // refused before a request is made.
  RETURN_IF_FAILED(ParseServiceJson(serviceJson, json, fullName));
  const ServiceName name(fullName.Get());
  // The parsed JSON is sent as the definition directly, without the building step that a
  // configuration goes through.
  return SendServiceDefinition(AdminCall{name.Path(u"createFeatureService")}, json.Get());
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT VDPRestAdminContext::UpdateConfiguration(IServerObjectConfiguration* configuration) try {
  RETURN_HR_IF(E_FAIL, !configuration);
  Bstr fullName, type;
  configuration->get_Name(fullName.Put());
  configuration->get_TypeName(type.Put());
  // Stricter than adding, because an edit addresses an existing service: name and type both become
  // part of the URL. An empty result also covers a getter that failed.
  RETURN_HR_IF(E_FAIL, fullName.Empty() || type.Empty() ||
                           !detail::EqualsNoCase(type.Get(), u"FeatureServer"));
  const ServiceName name(fullName.Get());
  ComPtr<IJsonObject> definition;
  RETURN_IF_FAILED(BuildServiceDefinition(configuration, definition.Put()));
  // The type goes into the URL as the configuration spells it.
  std::vector<AdminPathSegment> path = name.ServicePath(type.Get());
  // The action follows the service's segment, as in "services", "Traffic", "Roads.FeatureServer",
  // "edit".
  path.emplace_back(u"edit");
  return SendServiceDefinition(AdminCall{std::move(path)}, definition.Get());
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT VDPRestAdminContext::EditFeatureServiceFromJson(BSTR serviceJson) try {
  ComPtr<IJsonObject> json;
  Bstr fullName;
  RETURN_IF_FAILED(ParseServiceJson(serviceJson, json, fullName));
  const ServiceName name(fullName.Get());
  // The type is fixed here, and a "type" in the JSON is not consulted for the path.
  std::vector<AdminPathSegment> path = name.ServicePath(u"FeatureServer");
  path.emplace_back(u"edit");
  return SendServiceDefinition(AdminCall{std::move(path)}, json.Get());
} catch (...) {
  return HresultFromCaughtException();
}

// Deleting, starting and stopping differ only in the last path segment. The argument check and the
// exception handler sit here, so the three methods below need neither.
HRESULT VDPRestAdminContext::SendServiceChange(BSTR name, BSTR type, const char16_t* action) try {
  RETURN_HR_IF(E_FAIL, SysStringLen(name) == 0 || SysStringLen(type) == 0);
  // The temporary ServiceName is gone after this line; the path stays valid because it is returned
  // by value.
  std::vector<AdminPathSegment> path = ServiceName(name).ServicePath(type);
  path.emplace_back(action);
  ComPtr<IJsonObject> none;
  // The empty braces stand for no fields. No answer is asked for, and `none` only satisfies the
  // signature.
  return Send(AdminCall{std::move(path), AdminAccess::Change, {}, AdminAnswer::None}, none);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT VDPRestAdminContext::DeleteConfiguration(BSTR name, BSTR type) {
  // An empty or NULL name or type is turned down by the shared method with E_FAIL, before any
  // request.
  return SendServiceChange(name, type, u"delete");
}

HRESULT VDPRestAdminContext::StartConfiguration(BSTR name, BSTR type) {
  return SendServiceChange(name, type, u"start");
}

HRESULT VDPRestAdminContext::StopConfiguration(BSTR name, BSTR type) {
  return SendServiceChange(name, type, u"stop");
}

HRESULT VDPRestAdminContext::GetConfiguration(BSTR name, BSTR type,
                                              IServerObjectConfiguration** outConfiguration) try {
  RETURN_HR_IF(E_FAIL, SysStringLen(name) == 0 || SysStringLen(type) == 0 || !outConfiguration);
  *outConfiguration = nullptr;
  ComPtr<IJsonObject> answer;
  // The name may carry a folder; the split turns it into separate path segments.
  RETURN_IF_FAILED(Send(AdminCall{ServiceName(name).ServicePath(type)}, answer));
  ComPtr<IServerObjectConfiguration> configuration;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_VDPServerObjectConfiguration, configuration.Put()));
  // The configuration is given the answer as a whole, besides the single values that are read from
  // it next.
  if (const ComPtr<IVDPServerObjectConfiguration> vdp =
          configuration.TryAs<IVDPServerObjectConfiguration>()) {
    vdp->put_ServiceJson(answer.Get(), VARIANT_FALSE);
  }
  // The type is left empty on purpose, so that it comes from the answer. Passing the requested
  // type would make the comparison below test the request against itself.
  RETURN_IF_FAILED(detail::ReadServiceConfiguration(answer.Get(), u"", configuration.Get()));
  // Read back from the configuration to check that the answer is about the service asked for.
  // Letter case may differ, but a request for "Traffic/Roads" answered with "Roads" fails, and the
  // output stays null.
  Bstr readName, readType;
  configuration->get_Name(readName.Put());
  configuration->get_TypeName(readType.Put());
  // A service asked for with its folder must be answered with it.
  RETURN_HR_IF(E_FAIL, !detail::EqualsNoCase(readName.Get(), name) ||
                           !detail::EqualsNoCase(readType.Get(), type));
  *outConfiguration = configuration.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT VDPRestAdminContext::GetConfigurationInfos(
    BSTR folder, IEnumServerObjectConfigurationInfo** outInfos) try {
  RETURN_HR_IF(E_FAIL, !outInfos);
  *outInfos = nullptr;
  AdminCall call{{u"services"}};
  // Without a folder the path is just "services", which asks for the top-level list.
  if (SysStringLen(folder) > 0) call.path.emplace_back(Bstr(folder).ToString());
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(Send(call, answer));
  const ComPtr<IJsonArray> services = detail::FindArray(answer.Get(), u"services");
  // A missing array is a failure; an empty one gives an enumerator without entries and success.
  RETURN_HR_IF(E_FAIL, !services);
  ComPtr<CEnumServerObjectConfigurationInfo> list;
  RETURN_IF_FAILED(MakeAtlObject(list));
  const LONG count = detail::ElementCount(services.Get());
  for (LONG i = 0; i < count; ++i) {
    const ComPtr<IJsonObject> element = detail::ElementObject(services.Get(), i);
    // The listing is all or nothing. One element that is not an object, or that the entry reader
    // refuses, such as a service of a type other than "FeatureServer", fails the whole call.
    RETURN_HR_IF(E_FAIL, !element);
    ComPtr<IServerObjectConfigurationInfo> entry;
    // A new entry is made on each pass, so no two items of the list share an object.
    RETURN_IF_FAILED(BqCreateInstance(CLSID_VDPServerObjectConfigurationInfo, entry.Put()));
    RETURN_IF_FAILED(detail::ReadServiceListEntry(element.Get(), Connection(), entry.Get()));
    RETURN_IF_FAILED(list->Add(entry.Get(), false));
  }
  // QueryInterface gives the caller a reference of its own, so the list outlives the local pointer
  // that is released on return.
  return list->QueryInterface(IidOf<IEnumServerObjectConfigurationInfo>(),
                              reinterpret_cast<void**>(outInfos));
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT VDPRestAdminContext::GetConfigurations(
    BSTR folder, IEnumServerObjectConfiguration** outConfigurations) try {
  RETURN_HR_IF(E_FAIL, !outConfigurations);
  *outConfigurations = nullptr;
  ComPtr<IEnumServerObjectConfigurationInfo> entries;
  // The list supplies the names, and each service is then read with a request of its own: ten
  // services take eleven requests. Whatever error the listing had, the caller sees E_FAIL.
  RETURN_HR_IF(E_FAIL, FAILED(GetConfigurationInfos(folder, entries.Put())) || !entries);
  // Puts the enumerator at its first entry before the loop, whatever position it was left in.
  entries->Reset();
  ComPtr<CEnumServerObjectConfiguration> list;
  RETURN_IF_FAILED(MakeAtlObject(list));
  ComPtr<IServerObjectConfigurationInfo> entry;
  while (entries->Next(entry.Put()) == S_OK && entry) {
    Bstr name, type;
    entry->get_Name(name.Put());
    entry->get_TypeName(type.Put());
    ComPtr<IServerObjectConfiguration> configuration;
    // A single service that cannot be read ends the call with its error, and the configurations
    // gathered so far are released. This includes a service deleted between the listing and this
    // read.
    RETURN_IF_FAILED(GetConfiguration(name.Get(), type.Get(), configuration.Put()));
    RETURN_HR_IF(E_FAIL, !configuration);
    // Copies: the service JSON and the extent stay with the configuration read.
    RETURN_IF_FAILED(list->Add(configuration.Get(), true));
  }
  return list->QueryInterface(IidOf<IEnumServerObjectConfiguration>(),
                              reinterpret_cast<void**>(outConfigurations));
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT VDPRestAdminContext::GetConfigurationStatus(
    BSTR name, BSTR type, IServerObjectConfigurationStatus** outStatus) try {
  RETURN_HR_IF(E_FAIL, SysStringLen(name) == 0 || SysStringLen(type) == 0 || !outStatus);
  *outStatus = nullptr;
  ComPtr<IJsonObject> answer;
  // The same request as for reading the configuration, but only the run state is taken from the
  // answer, and the name in it is not compared.
  RETURN_IF_FAILED(Send(AdminCall{ServiceName(name).ServicePath(type)}, answer));
  return ReadConfigurationStatus(answer.Get(), outStatus);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT VDPRestAdminContext::ReadConfigurationStatus(
    IJsonObject* serviceJson, IServerObjectConfigurationStatus** outStatus) try {
  RETURN_HR_IF(E_FAIL, !serviceJson || !outStatus);
  const ComPtr<IJsonObject> info = detail::FindObject(serviceJson, u"adminServiceInfo");
  RETURN_HR_IF(E_FAIL, !info);
  Bstr text;
  // A service without a status text counts as success with no status object.
  // GetConfigurationStatus has set the output to null by then, so its callers must test the
  // pointer as well as the HRESULT.
  if (!detail::FindNonEmptyString(info.Get(), u"status", text)) return S_OK;
  ComPtr<IServerObjectConfigurationStatusImpl> status;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_VDPServerObjectConfigurationStatus, status.Put()));
  // "Started", in any letter case, gives 0 and every other text gives 2. A text such as "Starting"
  // is therefore reported the same way as "Stopped".
  status->put_Status(detail::EqualsNoCase(text.Get(), u"Started") ? 0 : 2);
  return status.As(outStatus);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT VDPServerObjectAdmin::GetConfigurationInfos(BSTR folder,
                                                    IEnumServerObjectConfigurationInfo** outInfos) {
  // From here on each method passes its arguments unchanged to the context method of the same
  // name, within Reported. Argument checks and exception handling are left to the context.
  return Reported([&] { return m_context.GetConfigurationInfos(folder, outInfos); });
}

HRESULT VDPServerObjectAdmin::CreateFeatureServiceFromJson(BSTR serviceJson) {
  return Reported([&] { return m_context.CreateFeatureServiceFromJson(serviceJson); });
}

HRESULT VDPServerObjectAdmin::EditFeatureServiceFromJson(BSTR serviceJson) {
  return Reported([&] { return m_context.EditFeatureServiceFromJson(serviceJson); });
}

HRESULT VDPServerObjectAdmin::AddConfiguration(IServerObjectConfiguration* configuration) {
  return Reported([&] { return m_context.AddConfiguration(configuration); });
}

HRESULT VDPServerObjectAdmin::GetConfiguration(BSTR name, BSTR type,
                                               IServerObjectConfiguration** outConfiguration) {
  return Reported([&] { return m_context.GetConfiguration(name, type, outConfiguration); });
}

HRESULT VDPServerObjectAdmin::UpdateConfiguration(IServerObjectConfiguration* configuration) {
  return Reported([&] { return m_context.UpdateConfiguration(configuration); });
}

HRESULT VDPServerObjectAdmin::DeleteConfiguration(BSTR name, BSTR type) {
  return Reported([&] { return m_context.DeleteConfiguration(name, type); });
}

HRESULT VDPServerObjectAdmin::GetConfigurations(
    IEnumServerObjectConfiguration** outConfigurations) {
  // This interface method has no folder argument. The null folder selects the top-level list, so
  // services inside folders are reached through GetConfigurationInfos with a folder name.
  return Reported([&] { return m_context.GetConfigurations(nullptr, outConfigurations); });
}

HRESULT VDPServerObjectAdmin::GetConfigurationStatus(BSTR name, BSTR type,
                                                     IServerObjectConfigurationStatus** outStatus) {
  return Reported([&] { return m_context.GetConfigurationStatus(name, type, outStatus); });
}

HRESULT VDPServerObjectAdmin::StartConfiguration(BSTR name, BSTR type) {
  // Returns the outcome of the start request only; the run state is not read back. A caller that
  // needs it has to ask GetConfigurationStatus.
  return Reported([&] { return m_context.StartConfiguration(name, type); });
}

HRESULT VDPServerObjectAdmin::StopConfiguration(BSTR name, BSTR type) {
  return Reported([&] { return m_context.StopConfiguration(name, type); });
}

}  // namespace ltv
