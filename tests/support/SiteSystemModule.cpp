/*
 * Keeps a small in-memory model of a site's machines, server directories and settings, and answers
 * admin requests from it. Tests fill and read the model through the public methods while requests
 * change it through the routes, so both sides take m_mutex around m_state. Every handler first
 * calls Intercept, which may end the request with the gate's refusal or a JSON text set by the
 * test; only then does the handler lock and touch the model. Machine run states are not kept here
 * but read from ServiceAdminModule.
 */
#include "support/SiteSystemModule.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "support/LocalTestSite.h"
#include "support/ServiceAdminModule.h"

namespace ltv::test {

// The state is complete before the body adds the routes, so no request can meet empty settings.
// The routes keep this module's address, so it must outlive their use.
SiteSystemModule::SiteSystemModule(LocalTestSite& site) : SiteModule(site), m_state(NewState()) {
  static const Route<M> kRoutes[] = {
      {"POST", "/admin/machines/register/", &M::AnswerRegisterMachine},
      {"GET", "/admin/machines/", &M::AnswerMachines},
      {"GET", "/admin/machines/{name}/", &M::AnswerMachine},
      {"POST", "/admin/machines/{name}/edit/", &M::AnswerEditMachine},
      {"POST", "/admin/machines/{name}/unregister/", &M::AnswerUnregisterMachine},
      {"GET", "/admin/machines/{name}/status/", &M::AnswerMachineStatus},
      {"GET", "/admin/clusters/getAvailableMachines/", &M::AnswerAvailableMachines},
      {"GET", "/admin/system/directories/", &M::AnswerDirectories},
      {"POST", "/admin/system/directories/register", &M::AnswerRegisterDirectory},
      {"POST", "/admin/system/directories/{name}/edit", &M::AnswerEditDirectory},
      {"POST", "/admin/system/directories/{name}/unregister", &M::AnswerUnregisterDirectory},
      {"GET", "/admin/system/configstore/", &M::AnswerConfigStore},
      {"POST", "/admin/system/configstore/edit/", &M::AnswerEditConfigStore},
      {"GET", "/admin/logs/settings/", &M::AnswerLogSettings},
      {"POST", "/admin/logs/settings/edit/", &M::AnswerEditLogSettings},
      {"GET", "/admin/system/properties/", &M::AnswerSystemProperties},
      {"POST", "/admin/system/properties/update/", &M::AnswerUpdateSystemProperties},
      {"GET", "/admin/system/licenses/", &M::AnswerLicenses},
  };
  AddRoutes(this, kRoutes);
}

// The constructor and Reset both start from here, so a new default belongs in this function to
// hold in both cases. Machines, directories, messages and set answers start empty.
SiteSystemModule::State SiteSystemModule::NewState() {
  State state;
  state.configStore = JsonValue{{"type", "FILESYSTEM"},
                                {"connectionString", "/srv/site/config-store"},
                                {"class", "com.site.FileStore"}};
  state.logSettings = JsonValue{{"settings",
                                 {{"logLevel", "WARNING"},
                                  {"logDir", "/srv/site/logs"},
                                  {"maxFileSize", 100},
                                  {"maxLogFileAge", 90}}}};
  // A default JsonValue is null; the explicit object makes the properties read as {} before the
  // first update.
  state.systemProperties = JsonValue::object();
  return state;
}

// This also drops the answers and registration messages a test has set, while the routes remain.
void SiteSystemModule::Reset() {
  std::lock_guard lock(m_mutex);
  m_state = NewState();
}

static std::string Capture(const Captures& captures, const char* name) {
  const auto found = captures.find(name);
  return found == captures.end() ? std::string() : found->second;
}

static Reply Success() { return JsonReply(JsonValue{{"status", "success"}}); }

// The name is kept as given, without the upper-casing that a registration request applies. Later
// paths must spell it the same way, since the handlers compare names exactly.
void SiteSystemModule::AddMachine(std::string name, std::string adminUrl, NameValues ports) {
  std::lock_guard lock(m_mutex);
  m_state.machines.push_back(Machine{std::move(name), std::move(adminUrl), "Linux", std::move(ports)});
}

std::vector<SiteSystemModule::Machine> SiteSystemModule::Machines() const {
  std::lock_guard lock(m_mutex);
  return m_state.machines;
}

// The value should be a JSON object, because edit and unregister look up its "name" with value(),
// which works on objects only. Members that the forms do not know are listed unchanged until an
// edit replaces the entry.
void SiteSystemModule::AddDirectory(JsonValue directory) {
  std::lock_guard lock(m_mutex);
  m_state.directories.push_back(std::move(directory));
}

std::vector<JsonValue> SiteSystemModule::Directories() const {
  std::lock_guard lock(m_mutex);
  return m_state.directories;
}

JsonValue SiteSystemModule::ConfigStore() const {
  std::lock_guard lock(m_mutex);
  return m_state.configStore;
}

JsonValue SiteSystemModule::LogSettings() const {
  std::lock_guard lock(m_mutex);
  return m_state.logSettings;
}

JsonValue SiteSystemModule::SystemProperties() const {
  std::lock_guard lock(m_mutex);
  return m_state.systemProperties;
}

// The messages stay for every later registration, not just the next one, until they are replaced
// or the module is reset.
void SiteSystemModule::SetRegistrationMessages(std::vector<std::string> messages) {
  std::lock_guard lock(m_mutex);
  m_state.registrationMessages = std::move(messages);
}

// The method is not part of the key, so a GET and a POST to the same path both get this text. The
// handler then stops before its own work, so such a POST changes nothing in the model. A second
// call for a path replaces the first text.
void SiteSystemModule::SetAnswer(const std::string& path, std::string json) {
  std::lock_guard lock(m_mutex);
  m_state.answers[path] = std::move(json);
}

// The gate comes first, so a request it refuses never sees the test's answer. The function locks
// m_mutex itself, and the mutex is not recursive, so handlers must call it before taking their own
// lock. As it runs inside the handlers, it has an effect only on paths that have a route here.
std::optional<Reply> SiteSystemModule::Intercept(const RecordedRequest& request) const {
  if (auto refused = Site().RefusedByLoginGate(request)) return refused;
  std::lock_guard lock(m_mutex);
  const auto found = m_state.answers.find(request.path);
  if (found == m_state.answers.end()) return std::nullopt;
  return JsonTextReply(found->second);
}

// The machine's fields from a registration or edit form: every field after "adminURL" is a port.
static SiteSystemModule::Machine MachineOfForm(const RecordedRequest& request) {
  SiteSystemModule::Machine machine{request.Field("machineName"), request.Field("adminURL"), "Linux", {}};
  // A field not named here becomes a port wherever it stands in the form: "HTTP" sent as "6080" is
  // kept as the pair "HTTP", "6080". A new form field that is not a port has to be added to this
  // list, or AnswerMachine will try to read it as a number.
  static const char* const kNotPorts[] = {"f", "machineName", "adminURL"};
  for (const auto& [name, value] : request.fields) {
    if (std::find(std::begin(kNotPorts), std::end(kNotPorts), name) == std::end(kNotPorts)) {
      machine.ports.emplace_back(name, value);
    }
  }
  return machine;
}

Reply SiteSystemModule::AnswerRegisterMachine(const RecordedRequest& request, const Captures&) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  // Nothing checks for a name already held, so registering twice gives two entries; reading and
  // editing then use the first, and unregistering removes both.
  m_state.machines.push_back(MachineOfForm(request));
  // The site registers machines under their names in upper case.
  std::string name = request.Field("machineName");
  // "node1.local" becomes "NODE1.LOCAL", and the reply carries that form because later requests
  // must use it. The unsigned char parameter keeps bytes above 127 from reaching toupper as
  // negative values.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  m_state.machines.back().name = name;
  return JsonReply(JsonValue{{"status", "success"}, {"machineName", name}});
}

Reply SiteSystemModule::AnswerMachines(const RecordedRequest& request, const Captures&) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  JsonValue list = JsonValue::array();
  for (const Machine& machine : m_state.machines) list.push_back({{"machineName", machine.name}});
  return JsonReply(JsonValue{{"machines", list}});
}

// Ports are held as text and answered as numbers, so "6080" is sent as 6080; a machine without
// ports gets an empty object, not null.
Reply SiteSystemModule::AnswerMachine(const RecordedRequest& request, const Captures& captures) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  const std::string name = Capture(captures, "name");
  for (const Machine& machine : m_state.machines) {
    if (machine.name != name) continue;
    JsonValue ports = JsonValue::object();
    for (const auto& [port, number] : machine.ports) ports[port] = std::stoi(number);
    return JsonReply(JsonValue{{"machineName", machine.name},
                               {"adminURL", machine.adminUrl},
                               {"platform", machine.platform},
                               {"ports", ports}});
  }
  return JsonErrorReply(404, "Machine not found.");
}

// The name in the path picks the machine, and a "machineName" in the form is ignored. Name and
// platform stay, while the ports are replaced as a whole, so a port missing from the form is
// dropped.
Reply SiteSystemModule::AnswerEditMachine(const RecordedRequest& request, const Captures& captures) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  for (Machine& machine : m_state.machines) {
    if (machine.name != Capture(captures, "name")) continue;
    const Machine edited = MachineOfForm(request);
    machine.adminUrl = edited.adminUrl;
    machine.ports = edited.ports;
    return Success();
  }
  return JsonErrorReply(404, "Machine not found.");
}

// Success is answered even when no machine has the name, whereas reading or editing such a machine
// gives 404.
Reply SiteSystemModule::AnswerUnregisterMachine(const RecordedRequest& request,
                                                const Captures& captures) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  const std::string name = Capture(captures, "name");
  std::erase_if(m_state.machines, [&](const Machine& machine) { return machine.name == name; });
  return Success();
}

// A registered machine's run state as the service module keeps it ("STOPPED" until started).
Reply SiteSystemModule::AnswerMachineStatus(const RecordedRequest& request,
                                            const Captures& captures) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  const std::string name = Capture(captures, "name");
  {
    std::lock_guard lock(m_mutex);
    // The machine must be registered here first, so a name known only to ServiceAdminModule still
    // gets 404. The block then gives up the lock before the other module is called.
    if (std::ranges::none_of(m_state.machines,
                             [&](const Machine& machine) { return machine.name == name; })) {
      return JsonErrorReply(404, "Machine not found.");
    }
  }
  const std::string state = Site().Module<ServiceAdminModule>().MachineState(name);
  return JsonReply(JsonValue{{"realTimeState", state.empty() ? "STOPPED" : state}});
}

// Every registered machine: the site's machines are in no cluster here.
Reply SiteSystemModule::AnswerAvailableMachines(const RecordedRequest& request, const Captures&) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  // The names are plain strings here, as in ["NODE1"], while AnswerMachines wraps each one in an
  // object with "machineName".
  JsonValue names = JsonValue::array();
  for (const Machine& machine : m_state.machines) names.push_back(machine.name);
  return JsonReply(JsonValue{{"machines", names}});
}

Reply SiteSystemModule::AnswerDirectories(const RecordedRequest& request, const Captures&) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  JsonValue list = JsonValue::array();
  for (const JsonValue& directory : m_state.directories) list.push_back(directory);
  return JsonReply(JsonValue{{"directories", list}});
}

// A directory as the site keeps it, from a registration or edit form.
static JsonValue DirectoryOfForm(const RecordedRequest& request) {
  // Just the members below are taken over; other form fields are dropped without an error.
  JsonValue directory = JsonValue::object();
  for (const char* name : {"name", "physicalPath", "directoryType", "cleanupMode", "description",
                           "virtualPath"}) {
    directory[name] = request.Field(name);
  }
  // The leading zero lets a missing age pass std::stoi: "" becomes "0" and gives 0, and "30"
  // becomes "030", which is still 30 because stoi reads decimal by default.
  directory["maxFileAge"] = std::stoi("0" + request.Field("maxFileAge"));
  return directory;
}

Reply SiteSystemModule::AnswerRegisterDirectory(const RecordedRequest& request, const Captures&) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  m_state.directories.push_back(DirectoryOfForm(request));
  return JsonReply(JsonValue{{"status", "success"}, {"messages", m_state.registrationMessages}});
}

Reply SiteSystemModule::AnswerEditDirectory(const RecordedRequest& request,
                                            const Captures& captures) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  for (JsonValue& directory : m_state.directories) {
    // An entry without a "name" member compares as "", so it does not match a named path and does
    // not raise an error.
    if (directory.value("name", "") != Capture(captures, "name")) continue;
    // The whole entry is replaced in its place in the list. The new name comes from the form, not
    // the path, so an edit can rename the directory, and members the form does not cover are lost.
    directory = DirectoryOfForm(request);
    return Success();
  }
  return JsonErrorReply(404, "Directory not found.");
}

// All entries with the name are removed, and a name that is not held still answers success.
Reply SiteSystemModule::AnswerUnregisterDirectory(const RecordedRequest& request,
                                                  const Captures& captures) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  const std::string name = Capture(captures, "name");
  std::erase_if(m_state.directories,
                [&](const JsonValue& directory) { return directory.value("name", "") == name; });
  return Success();
}

Reply SiteSystemModule::AnswerConfigStore(const RecordedRequest& request, const Captures&) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  return JsonReply(m_state.configStore);
}

Reply SiteSystemModule::AnswerEditConfigStore(const RecordedRequest& request, const Captures&) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  // Just these two members change; "class" keeps its value whatever the form sends.
  m_state.configStore["type"] = request.Field("type");
  m_state.configStore["connectionString"] = request.Field("connectionString");
  return Success();
}

Reply SiteSystemModule::AnswerLogSettings(const RecordedRequest& request, const Captures&) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  return JsonReply(m_state.logSettings);
}

Reply SiteSystemModule::AnswerEditLogSettings(const RecordedRequest& request, const Captures&) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  // This is a reference into m_state, so the assignments below change the stored settings
  // directly. "maxFileSize" is not touched and stays 100.
  JsonValue& settings = m_state.logSettings["settings"];
  settings["logLevel"] = request.Field("logLevel");
  settings["logDir"] = request.Field("logDir");
  // The age is stored as a number, so the settings read back later show 30 and not "30".
  settings["maxLogFileAge"] = std::stoi(request.Field("maxLogFileAge"));
  return Success();
}

Reply SiteSystemModule::AnswerSystemProperties(const RecordedRequest& request, const Captures&) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  std::lock_guard lock(m_mutex);
  return JsonReply(m_state.systemProperties);
}

Reply SiteSystemModule::AnswerUpdateSystemProperties(const RecordedRequest& request,
                                                     const Captures&) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  // With exceptions turned off, a text that cannot be parsed gives a discarded value, which is not
  // an object. The next check thus catches broken JSON as well as valid arrays or numbers, and the
  // properties held stay as they were.
  JsonValue properties = JsonValue::parse(request.Field("properties"), nullptr, false);
  if (!properties.is_object()) return JsonErrorReply(400, "The properties are not a JSON object.");
  std::lock_guard lock(m_mutex);
  // The new object takes the place of the old one without merging: with "a" held and only "b"
  // sent, only "b" remains.
  m_state.systemProperties = std::move(properties);
  return Success();
}

// The answer is fixed and uses nothing from m_state, so no lock is needed after Intercept. One
// entry of "extensions" is a plain string between two objects, so a reader of the list also meets
// an item without a "name".
Reply SiteSystemModule::AnswerLicenses(const RecordedRequest& request, const Captures&) {
  if (auto intercepted = Intercept(request)) return *intercepted;
  return JsonReply(JsonValue{
      {"edition", {{"name", "Standard"}, {"version", "11.1"}, {"expiration", 1893456000000}}},
      {"level", {{"name", "Advanced"}}},
      {"extensions", JsonValue::array({{{"name", "Network"}}, "not an item", {{"name", "3D"}}})}});
}

}  // namespace ltv::test
