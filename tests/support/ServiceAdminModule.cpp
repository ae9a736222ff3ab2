// The test site's services, folders, types, privileges and run states under administration.
#include "support/ServiceAdminModule.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "support/LocalTestSite.h"

namespace ltv::test {

// Keeps the services, folders, types, privileges and run states that administration requests read
// and change. Each handler calls Intercept before anything else, which applies the login gate and
// then hands out a reply scripted for that path; only without either does the handler take the
// lock and work on m_state. Tests fill and inspect the same state through the public methods,
// which lock as well. Since Intercept takes the mutex itself, it has to be called before the
// handler's own lock.
static constexpr const char* kDefaultServiceTypes = R"({"types":[
{"Name":"MapServer","DisplayName":"Map Service","Description":"Maps","CLSID":"{map}",
 "CfgFactoryPROGID":"quor.MapFactory","ConfigurationsLimit":50,"Isolation":"low",
 "Info":{"DefaultWebCapabilities":"Map,Query,Data"}},
{"Name":"GPServer","DisplayName":"Geoprocessing Service","CLSID":"{gp}",
 "ObjectFactoryCLSID":"{gp-factory}","Isolation":"high"},
{"Name":"InternalServer","Private":"true"}]})";
static constexpr const char* kDefaultMapExtensions = R"({"ExtensionTypes":[
{"Name":"FeatureServer","DisplayName":"Feature Access","PROGID":"quor.FeatureServer",
 "Info":{"DefaultWebCapabilities":"Query,Create"},"Properties":{"maxRecordCount":"1000"}},
{"Name":"KmlServer","DisplayName":"KML"}]})";
// The "note" member holds a string where the others hold lists, so a reader of this answer meets a
// member it has to pass over.
static constexpr const char* kDefaultCustomExtensions = R"({"MapServer":[
{"Name":"LabelServer","DisplayName":"Labels","Properties":{"fontSize":"12"}}],
"GPServer":[{"Name":"ReportServer"}],"note":"not a list"})";

// Used by the constructor and by Reset, so a reset module offers the same types as a new one.
ServiceAdminModule::State ServiceAdminModule::NewState() {
  State state;
  state.serviceTypes = kDefaultServiceTypes;
  state.extensionTypes["MapServer"] = kDefaultMapExtensions;
  state.customExtensionTypes = kDefaultCustomExtensions;
  return state;
}

ServiceAdminModule::ServiceAdminModule(LocalTestSite& site) : SiteModule(site), m_state(NewState()) {
  using M = ServiceAdminModule;
  // Trailing slashes count: a service is described under "{name}.{type}/", while the same path
  // without the slash goes elsewhere. Directly below the root it is taken for a folder name, and
  // inside a folder it reaches AnswerScriptedOnly. Exact paths such as "types/" win over the
  // patterns, so they are not read as folders.
  static const Route<M> kRoutes[] = {
      {"GET", "/admin/services", &M::AnswerFolderInfo},
      {"GET", "/admin/services/", &M::AnswerListing},
      {"POST", "/admin/services/createFolder/", &M::AnswerCreateFolder},
      {"POST", "/admin/services/createService/", &M::AnswerCreateService},
      {"POST", "/admin/services/editFolder", &M::AnswerEditFolder},
      {"POST", "/admin/services/renameService", &M::AnswerRename},
      {"GET", "/admin/services/types/", &M::AnswerServiceTypes},
      {"GET", "/admin/services/types/extensions/", &M::AnswerCustomExtensionTypes},
      {"GET", "/admin/services/types/{type}/extensions/", &M::AnswerExtensionTypes},
      {"GET", "/admin/services/{folder}", &M::AnswerFolderInfo},
      {"GET", "/admin/services/{folder}/{name}.{type}", &M::AnswerScriptedOnly},
      {"POST", "/admin/services/{folder}/createService/", &M::AnswerCreateService},
      {"POST", "/admin/services/{folder}/deleteFolder/", &M::AnswerDeleteFolder},
      {"POST", "/admin/services/{folder}/editFolder", &M::AnswerEditFolder},
      {"POST", "/admin/services/{folder}/renameService", &M::AnswerRename},
      {"GET", "/admin/services/{name}.{type}/", &M::AnswerService},
      {"GET", "/admin/services/{folder}/{name}.{type}/", &M::AnswerService},
      {"POST", "/admin/services/{name}.{type}/start/", &M::AnswerStart},
      {"POST", "/admin/services/{folder}/{name}.{type}/start/", &M::AnswerStart},
      {"POST", "/admin/services/{name}.{type}/stop/", &M::AnswerStop},
      {"POST", "/admin/services/{folder}/{name}.{type}/stop/", &M::AnswerStop},
      {"POST", "/admin/services/{name}.{type}/edit/", &M::AnswerEdit},
      {"POST", "/admin/services/{folder}/{name}.{type}/edit/", &M::AnswerEdit},
      {"POST", "/admin/services/{name}.{type}/delete/", &M::AnswerDelete},
      {"POST", "/admin/services/{folder}/{name}.{type}/delete/", &M::AnswerDelete},
      {"POST", "/admin/services/{name}.{type}/registerFolders/", &M::AnswerRegisterFolders},
      {"POST", "/admin/services/{folder}/{name}.{type}/registerFolders/",
       &M::AnswerRegisterFolders},
      {"POST", "/admin/security/users/getPrivilege", &M::AnswerPrivilege},
      {"POST", "/admin/clusters/{name}/start/", &M::AnswerClusterStart},
      {"POST", "/admin/clusters/{name}/stop/", &M::AnswerClusterStop},
      {"POST", "/admin/machines/{name}/start/", &M::AnswerMachineStart},
      {"POST", "/admin/machines/{name}/stop/", &M::AnswerMachineStop},
  };
  AddRoutes(this, kRoutes);
}

static std::string Capture(const Captures& captures, const char* name) {
  // A route's capture matches at least one character, so an empty result means the route has no
  // such part. For "folder" that stands for the root.
  const auto found = captures.find(name);
  return found == captures.end() ? std::string() : found->second;
}

static Reply Success() { return JsonReply(JsonValue{{"status", "success"}}); }

// Appends without looking for a folder of the same name, unlike AnswerCreateFolder.
void ServiceAdminModule::AddFolder(const std::string& name) {
  std::lock_guard lock(m_mutex);
  m_state.folders.push_back(Folder{name, "None", "false"});
}

// The folder is taken as given and is not created here; an empty one means the root. The service
// starts out stopped, with a description of just its name and type.
void ServiceAdminModule::AddService(const std::string& folder, const std::string& name,
                                    const std::string& type) {
  std::lock_guard lock(m_mutex);
  m_state.services.push_back(
      Service{folder, name, type, "STOPPED", JsonValue{{"serviceName", name}, {"type", type}}});
}

std::vector<ServiceAdminModule::Folder> ServiceAdminModule::Folders() const {
  std::lock_guard lock(m_mutex);
  return m_state.folders;
}

std::vector<ServiceAdminModule::Service> ServiceAdminModule::Services() const {
  std::lock_guard lock(m_mutex);
  return m_state.services;
}

// Compares letter case exactly, unlike the lookup for requests, and returns a copy, so later
// requests do not alter what the test holds.
std::optional<ServiceAdminModule::Service> ServiceAdminModule::FindService(
    const std::string& folder, const std::string& name, const std::string& type) const {
  std::lock_guard lock(m_mutex);
  for (const Service& service : m_state.services) {
    if (service.folder == folder && service.name == name && service.type == type) return service;
  }
  return std::nullopt;
}

// The key is the full name, a dot and the type, as AnswerRegisterFolders builds it:
// "Transport/Roads" and "MapServer" give "Transport/Roads.MapServer". The result is empty when
// nothing was registered.
std::string ServiceAdminModule::RegisteredFolders(const std::string& fullName,
                                                  const std::string& type) const {
  std::lock_guard lock(m_mutex);
  const auto found = m_state.registered.find(fullName + "." + type);
  return found == m_state.registered.end() ? std::string() : found->second;
}

// Empty until the cluster is first started or stopped, since SetRunState makes the entry.
std::string ServiceAdminModule::ClusterState(const std::string& cluster) const {
  std::lock_guard lock(m_mutex);
  const auto found = m_state.clusters.find(cluster);
  return found == m_state.clusters.end() ? std::string() : found->second;
}

std::string ServiceAdminModule::MachineState(const std::string& machine) const {
  std::lock_guard lock(m_mutex);
  const auto found = m_state.machines.find(machine);
  return found == m_state.machines.end() ? std::string() : found->second;
}

void ServiceAdminModule::SetServiceTypes(std::string json) {
  std::lock_guard lock(m_mutex);
  m_state.serviceTypes = std::move(json);
}

void ServiceAdminModule::SetExtensionTypes(const std::string& serviceType, std::string json) {
  std::lock_guard lock(m_mutex);
  m_state.extensionTypes[serviceType] = std::move(json);
}

void ServiceAdminModule::SetCustomExtensionTypes(std::string json) {
  std::lock_guard lock(m_mutex);
  m_state.customExtensionTypes = std::move(json);
}

void ServiceAdminModule::SetPrivilege(const std::string& user, std::string privilege) {
  std::lock_guard lock(m_mutex);
  m_state.privileges[user] = std::move(privilege);
}

// The base path is put in front because Intercept compares with the request's whole path. There is
// one slot per path: a second call before the first reply is used replaces it.
void ServiceAdminModule::ScriptNext(const std::string& path, Reply reply) {
  std::lock_guard lock(m_mutex);
  m_state.scripted[Site().BasePath() + path] = std::move(reply);
}

Reply ServiceAdminModule::ErrorStatusReply(const std::string& message) {
  return JsonReply(JsonValue{{"status", "error"}, {"messages", {message}}});
}

Reply ServiceAdminModule::ServerErrorReply() {
  return JsonTextReply(R"({"error":{"code":500,"message":"Internal server error."}})", 500);
}

// A normal success with a delay set on it. Scripted through ScriptNext it takes the handler's
// place, so the state is not changed.
Reply ServiceAdminModule::SlowReply(int delayMs) {
  Reply reply = Success();
  reply.delayMs = delayMs;
  return reply;
}

// Replies scripted but not yet used go too, along with all services, folders and run states.
void ServiceAdminModule::Reset() {
  std::lock_guard lock(m_mutex);
  m_state = NewState();
}

// Gives the reply to send instead of the handler's own, or nothing when the handler should go on.
// The lock is released on return; a caller already holding m_mutex would lock it twice, which
// std::mutex does not allow.
std::optional<Reply> ServiceAdminModule::Intercept(const RecordedRequest& request) {
  // The gate comes first, so a refused request does not use up the scripted reply, which stays for
  // the next one let through.
  if (auto refused = Site().RefusedByLoginGate(request)) return refused;
  std::lock_guard lock(m_mutex);
  const auto found = m_state.scripted.find(request.path);
  if (found == m_state.scripted.end()) return std::nullopt;
  // Moved out and erased, so a script serves one request and the next to that path reaches the
  // handler.
  Reply reply = std::move(found->second);
  m_state.scripted.erase(found);
  return reply;
}

static bool SameNoCase(const std::string& a, const std::string& b) {
  // With both ends given, std::equal finds strings of different length unequal instead of reading
  // past the shorter one. The casts are needed because std::tolower is undefined for negative char
  // values.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// As a site does, names and types are matched without regard to letter case.
ServiceAdminModule::Service* ServiceAdminModule::Find(const Captures& captures) {
  // The caller must hold m_mutex for as long as it uses the result, which points into
  // m_state.services and goes stale when that vector grows or shrinks. Without a "folder" capture
  // only services in the root match.
  const std::string folder = Capture(captures, "folder");
  const std::string name = Capture(captures, "name");
  const std::string type = Capture(captures, "type");
  for (Service& service : m_state.services) {
    if (SameNoCase(service.folder, folder) && SameNoCase(service.name, name) &&
        SameNoCase(service.type, type)) {
      return &service;
    }
  }
  return nullptr;
}

Reply ServiceAdminModule::AnswerListing(const RecordedRequest& request, const Captures&) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  JsonValue folders = JsonValue::array();
  for (const Folder& folder : m_state.folders) folders.push_back(folder.name);
  JsonValue services = JsonValue::array();
  for (const Service& service : m_state.services) {
    // Services inside folders are left out; the folders appear by name alone.
    if (service.folder.empty()) {
      services.push_back({{"serviceName", service.name}, {"type", service.type}});
    }
  }
  return JsonReply(JsonValue{{"folderName", "/"},
                             {"description", "Root folder"},
                             {"folders", folders},
                             {"services", services}});
}

// Exists so that a test can script this path; without a script it is not found, even when the
// service exists.
Reply ServiceAdminModule::AnswerScriptedOnly(const RecordedRequest& request, const Captures&) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  return NotFoundReply();
}

Reply ServiceAdminModule::AnswerFolderInfo(const RecordedRequest& request,
                                           const Captures& captures) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  const std::string name = Capture(captures, "folder");
  // The route without a folder capture asks about the root, which is not held in the folder list
  // and so is answered directly.
  if (name.empty()) {
    return JsonReply(JsonValue{{"folderName", "/"}, {"description", "Root folder"}});
  }
  for (const Folder& folder : m_state.folders) {
    if (folder.name == name) {
      return JsonReply(JsonValue{{"folderName", folder.name},
                                 {"description", folder.description},
                                 {"webEncrypted", folder.webEncrypted}});
    }
  }
  return NotFoundReply();
}

Reply ServiceAdminModule::AnswerCreateFolder(const RecordedRequest& request, const Captures&) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  const std::string name = request.Field("folderName");
  // Looked for before adding, so a repeated request leaves the first folder and its description as
  // they were.
  for (const Folder& folder : m_state.folders) {
    if (folder.name == name) return JsonErrorReply(500, "The folder exists already.");
  }
  m_state.folders.push_back(Folder{name, request.Field("description"), "false"});
  return Success();
}

Reply ServiceAdminModule::AnswerDeleteFolder(const RecordedRequest& request,
                                             const Captures& captures) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  const std::string name = Capture(captures, "folder");
  const auto folder = std::find_if(m_state.folders.begin(), m_state.folders.end(),
                                   [&](const Folder& f) { return f.name == name; });
  if (folder == m_state.folders.end()) return NotFoundReply();
  m_state.folders.erase(folder);
  // The folder's services go with it. The name is a copy from the request's captures, so it is
  // still good after the folder's entry was erased.
  std::erase_if(m_state.services, [&](const Service& s) { return s.folder == name; });
  return Success();
}

Reply ServiceAdminModule::AnswerEditFolder(const RecordedRequest& request,
                                           const Captures& captures) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  const std::string name = Capture(captures, "folder");
  for (Folder& folder : m_state.folders) {
    if (folder.name == name) {
      folder.description = request.Field("description");
      folder.webEncrypted = request.Field("webEncrypted");
      return Success();
    }
  }
  // The root has no entry to change, so an edit of it succeeds without storing anything.
  return name.empty() ? Success() : NotFoundReply();
}

Reply ServiceAdminModule::AnswerCreateService(const RecordedRequest& request,
                                              const Captures& captures) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  const std::string folder = Capture(captures, "folder");
  // Checked before the description is read, so an unknown folder is not found whatever the
  // request's body holds.
  if (!folder.empty() && std::none_of(m_state.folders.begin(), m_state.folders.end(),
                                      [&](const Folder& f) { return f.name == folder; })) {
    return NotFoundReply();
  }
  // The last argument turns exceptions off: text that does not parse gives a discarded value,
  // which is not an object and fails the next check.
  JsonValue json = JsonValue::parse(request.Field("service"), nullptr, false);
  if (!json.is_object() || !json.contains("serviceName") || !json["serviceName"].is_string() ||
      !json.contains("type") || !json["type"].is_string()) {
    return JsonErrorReply(400, "The service description is not valid.");
  }
  Service service{folder, json["serviceName"].get<std::string>(), json["type"].get<std::string>(),
                  "STOPPED", JsonValue()};
  for (const Service& held : m_state.services) {
    if (held.folder == folder && held.name == service.name && held.type == service.type) {
      return JsonErrorReply(500, "Service " + service.name + " already exists.");
    }
  }
  // Moved last, after the name and type were read from it and the search for a duplicate is done.
  // The whole description is kept, including members this module does not use.
  service.json = std::move(json);
  m_state.services.push_back(std::move(service));
  return Success();
}

Reply ServiceAdminModule::AnswerService(const RecordedRequest& request, const Captures& captures) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  Service* service = Find(captures);
  if (!service) return NotFoundReply();
  // The state is added to a copy, so the stored description stays as it was created or edited.
  JsonValue json = service->json;
  json["configuredState"] = service->state;
  return JsonReply(json);
}

Reply ServiceAdminModule::AnswerStart(const RecordedRequest& request, const Captures& captures) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  // A missing service is reported in the answer's "status" here, while stopping one gives the
  // not-found reply. A client has to cope with both forms.
  Service* service = Find(captures);
  // The site's own verdict, read from "status".
  if (!service) return ErrorStatusReply("Service " + Capture(captures, "name") + " not found.");
  service->state = "STARTED";
  return Success();
}

Reply ServiceAdminModule::AnswerStop(const RecordedRequest& request, const Captures& captures) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  Service* service = Find(captures);
  if (!service) return NotFoundReply();
  // Stopping a service that is already stopped succeeds as well.
  service->state = "STOPPED";
  return Success();
}

Reply ServiceAdminModule::AnswerEdit(const RecordedRequest& request, const Captures& captures) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  Service* service = Find(captures);
  if (!service) return ErrorStatusReply("Service " + Capture(captures, "name") + " not found.");
  JsonValue json = JsonValue::parse(request.Field("service"), nullptr, false);
  if (!json.is_object()) return ErrorStatusReply("The service description is not valid.");
  // Replaces the whole description, so members left out of the request are gone. Folder, name,
  // type and run state are held apart from it and do not change, so the service is still found as
  // before.
  service->json = std::move(json);
  return Success();
}

Reply ServiceAdminModule::AnswerDelete(const RecordedRequest& request, const Captures& captures) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  Service* service = Find(captures);
  if (!service) return NotFoundReply();
  // Compares addresses rather than names, so exactly the service found is removed and others that
  // differ only in letter case stay.
  std::erase_if(m_state.services, [&](const Service& s) { return &s == service; });
  return Success();
}

Reply ServiceAdminModule::AnswerRegisterFolders(const RecordedRequest& request,
                                                const Captures& captures) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  const std::string folder = Capture(captures, "folder");
  const std::string fullName =
      folder.empty() ? Capture(captures, "name") : folder + "/" + Capture(captures, "name");
  // Keyed by the names as the path spells them, with no look at whether such a service is held. A
  // second call replaces the first list.
  m_state.registered[fullName + "." + Capture(captures, "type")] = request.Field("folders");
  return Success();
}

Reply ServiceAdminModule::AnswerRename(const RecordedRequest& request, const Captures& captures) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  // The folder comes from the path but the name and type from the form fields, so they are put
  // together as captures for Find to search as in the other handlers.
  const Captures named{{"folder", Capture(captures, "folder")},
                       {"name", request.Field("serviceName")},
                       {"type", request.Field("serviceType")}};
  Service* service = Find(named);
  if (!service) return NotFoundReply();
  service->name = request.Field("serviceNewName");
  // The name is held twice, so both are changed; otherwise lookups would know the new name while
  // AnswerService still showed the old one. The stored description is an object, as each place
  // that sets it makes or checks one.
  service->json["serviceName"] = service->name;
  return Success();
}

Reply ServiceAdminModule::AnswerServiceTypes(const RecordedRequest& request, const Captures&) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  // The stored text is handed on without being parsed here, so a test can also set text that is
  // not valid JSON.
  return JsonTextReply(m_state.serviceTypes);
}

Reply ServiceAdminModule::AnswerCustomExtensionTypes(const RecordedRequest& request,
                                                     const Captures&) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  return JsonTextReply(m_state.customExtensionTypes);
}

Reply ServiceAdminModule::AnswerExtensionTypes(const RecordedRequest& request,
                                               const Captures& captures) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  // Type names are matched with their letter case. A type without an entry gets an empty list
  // rather than an error.
  const auto found = m_state.extensionTypes.find(Capture(captures, "type"));
  if (found == m_state.extensionTypes.end()) return JsonTextReply(R"({"ExtensionTypes":[]})");
  return JsonTextReply(found->second);
}

Reply ServiceAdminModule::AnswerPrivilege(const RecordedRequest& request, const Captures&) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  const auto found = m_state.privileges.find(request.Field("username"));
  // A user without a privilege set counts as unknown.
  if (found == m_state.privileges.end()) return JsonErrorReply(400, "User not found.");
  return JsonReply(JsonValue{{"privilege", found->second}});
}

// Shared by clusters and machines. The map arrives as a reference into m_state bound before the
// lock is taken, which is fine because its contents are touched only under it.
Reply ServiceAdminModule::SetRunState(const RecordedRequest& request,
                                      std::map<std::string, std::string>& states,
                                      const Captures& captures, const char* state) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  // Makes the entry when the name is new, so any cluster or machine can be started or stopped
  // without being set up first.
  states[Capture(captures, "name")] = state;
  return Success();
}

Reply ServiceAdminModule::AnswerClusterStart(const RecordedRequest& request,
                                             const Captures& captures) {
  return SetRunState(request, m_state.clusters, captures, "STARTED");
}

Reply ServiceAdminModule::AnswerClusterStop(const RecordedRequest& request,
                                            const Captures& captures) {
  return SetRunState(request, m_state.clusters, captures, "STOPPED");
}

// Machines have a map of their own, so a machine and a cluster of the same name keep separate
// states.
Reply ServiceAdminModule::AnswerMachineStart(const RecordedRequest& request,
                                             const Captures& captures) {
  return SetRunState(request, m_state.machines, captures, "STARTED");
}

Reply ServiceAdminModule::AnswerMachineStop(const RecordedRequest& request,
                                            const Captures& captures) {
  return SetRunState(request, m_state.machines, captures, "STOPPED");
}

}  // namespace ltv::test
