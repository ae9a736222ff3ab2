// The spatial data server's administration on the test site, with its state.
#include "support/SpatialDataAdminModule.h"

#include <algorithm>

#include "support/LocalTestSite.h"
#include "support/SpatialDataServerModule.h"

namespace ltv::test {

namespace {

// Keeps data sources, mappings, services and a licence answer in one m_state and serves them as
// JSON over the routes the constructor registers. Tests fill and read the state through the public
// methods, while requests change it through the route handlers, so both sides take m_mutex. Each
// handler asks the login gate first and returns its refusal before it locks or reads state.
// Services are stored under "<full name>.<type>", and Described splits that key again to complete
// the answer. The answer of the administration root lies outside this state, in the
// SpatialDataServerModule that SetKind writes to.
constexpr const char* kSuccess = R"({"success":true})";

// A refusal as the server words it: "success" false and why (an "error" object would make the
// request itself fail).
Reply Failure(const std::string& message) {
  return JsonReply(JsonValue{{"success", false}, {"message", message}});
}

// A failed check as the server reports it: "success" false and an "error" object saying why.
Reply FailedCheck(const std::string& message) {
  return JsonReply(JsonValue{{"success", false}, {"error", {{"message", message}}}});
}

// The full name of a service from its captures: "<folder>/<name>" or "<name>".
std::string FullName(const Captures& captures) {
  // Only the routes with a {folder} part capture "folder", so its absence means a service at the
  // root. With folder "Cad" and name "Parcels" the result is "Cad/Parcels"; without the folder it
  // is "Parcels". The name must have been captured, since at() throws otherwise.
  const auto folder = captures.find("folder");
  const std::string& name = captures.at("name");
  return folder == captures.end() ? name : folder->second + "/" + name;
}

}  // namespace

SpatialDataAdminModule::SpatialDataAdminModule(LocalTestSite& site)
    : SiteModule(site), m_server(site.SpatialDataServer()) {
  using M = SpatialDataAdminModule;
  // Paths with and without {folder} share one handler, which tells them apart by looking for that
  // capture. A fixed path such as listDatasourceMappings also has the shape of {name}, so it
  // stands above that pattern; keep new fixed paths there too.
  static const Route<M> kRoutes[] = {
      {"", "/vdp/admin/datasources", &M::AnswerDataSources},
      {"POST", "/vdp/admin/datasources/createDatasource", &M::CreateDataSource},
      {"POST", "/vdp/admin/datasources/validateDatasource", &M::ValidateDataSource},
      {"POST", "/vdp/admin/datasources/createDatasourceMapping", &M::CreateMapping},
      {"", "/vdp/admin/datasources/listDatasourceMappings", &M::ListMappings},
      {"POST", "/vdp/admin/datasources/deleteDatasourceMapping", &M::DeleteMapping},
      {"POST", "/vdp/admin/datasources/validateDatasourceMapping", &M::ValidateMapping},
      {"", "/vdp/admin/datasources/{name}", &M::AnswerDataSource},
      {"", "/vdp/admin/datasources/{name}/getMetadata", &M::AnswerMetadata},
      {"POST", "/vdp/admin/datasources/{name}/deleteDatasource", &M::DeleteDataSource},
      {"", "/vdp/admin/license", &M::AnswerLicense},
      {"", "/vdp/admin/services", &M::ListServices},
      {"", "/vdp/admin/services/{folder}", &M::ListServices},
      {"POST", "/vdp/admin/services/createFeatureService", &M::CreateService},
      {"POST", "/vdp/admin/services/{folder}/createFeatureService", &M::CreateService},
      {"", "/vdp/admin/services/{name}.{type}", &M::AnswerService},
      {"", "/vdp/admin/services/{folder}/{name}.{type}", &M::AnswerService},
      {"POST", "/vdp/admin/services/{name}.{type}/{action}", &M::ChangeService},
      {"POST", "/vdp/admin/services/{folder}/{name}.{type}/{action}", &M::ChangeService},
  };
  AddRoutes(this, kRoutes);
}

void SpatialDataAdminModule::SetKind(Kind kind) {
  // This goes to the other module, under that module's own mutex, so Reset here does not take it
  // back; the server module's Reset does.
  m_server.SetRootAnswer(kind == Kind::MappingServer
                             ? R"({"currentVersion":11.1,"serverType":"Java VDP"})"
                             : R"({"currentVersion":11.1,"serverType":"Native VDP"})");
}

void SpatialDataAdminModule::AddDataSource(const std::string& name, DataSource dataSource) {
  std::lock_guard lock(m_mutex);
  // A second data source of the same name replaces the first, unlike CreateDataSource, which
  // refuses it.
  m_state.dataSources[name] = std::move(dataSource);
}

void SpatialDataAdminModule::AddMapping(Mapping mapping) {
  std::lock_guard lock(m_mutex);
  // The data source the mapping names is not looked up here, so a test can set up a mapping to one
  // that does not exist. CreateMapping does check.
  m_state.mappings.push_back(std::move(mapping));
}

void SpatialDataAdminModule::AddService(const std::string& fullName, const std::string& type,
                                        JsonValue json, bool started) {
  std::lock_guard lock(m_mutex);
  // The key has the same form that CreateService, AnswerService and ChangeService build from a
  // request. An existing service under it is replaced, JSON and run state together.
  m_state.services[fullName + "." + type] = Service{std::move(json), started};
}

void SpatialDataAdminModule::SetLicense(JsonValue answer) {
  std::lock_guard lock(m_mutex);
  m_state.license = std::move(answer);
}

std::vector<std::string> SpatialDataAdminModule::DataSourceNames() const {
  std::lock_guard lock(m_mutex);
  // The names are copied under the lock, so the caller can go through them while requests change
  // the map. They come in the map's sorted order.
  std::vector<std::string> names;
  for (const auto& [name, dataSource] : m_state.dataSources) names.push_back(name);
  return names;
}

std::vector<SpatialDataAdminModule::Mapping> SpatialDataAdminModule::Mappings() const {
  std::lock_guard lock(m_mutex);
  return m_state.mappings;
}

std::optional<SpatialDataAdminModule::Service> SpatialDataAdminModule::FindService(
    const std::string& fullName, const std::string& type) const {
  std::lock_guard lock(m_mutex);
  const auto found = m_state.services.find(fullName + "." + type);
  if (found == m_state.services.end()) return std::nullopt;
  // Returns a copy, which stays valid when a later request edits or deletes the service; a test
  // has to call again to see the change.
  return found->second;
}

void SpatialDataAdminModule::Reset() {
  std::lock_guard lock(m_mutex);
  // A fresh State empties the three collections and brings back the default licence from the
  // member initializer.
  m_state = State{};
}

Reply SpatialDataAdminModule::AnswerDataSources(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  // Made an array explicitly, so that no data sources gives [] and not null.
  JsonValue names = JsonValue::array();
  for (const auto& [name, dataSource] : m_state.dataSources) names.push_back(name);
  return JsonReply(JsonValue{{"datasources", names}});
}

Reply SpatialDataAdminModule::AnswerDataSource(const RecordedRequest& request,
                                               const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  const auto found = m_state.dataSources.find(captures.at("name"));
  if (found == m_state.dataSources.end()) return NotFoundReply();
  const DataSource& source = found->second;
  return JsonReply(JsonValue{{"properties",
                              {{"description", source.description},
                               {"server", source.server},
                               {"database", source.database},
                               {"userName", source.userName},
                               {"useDatabaseAuthentication", source.useDatabaseAuthentication},
                               {"URL", "jdbc:local://" + source.server + "/" + source.database}}}});
}

Reply SpatialDataAdminModule::AnswerMetadata(const RecordedRequest& request,
                                             const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  // The name only decides between the answer and not found; the metadata is the same for each data
  // source.
  if (!m_state.dataSources.count(captures.at("name"))) return NotFoundReply();
  return JsonReply(JsonValue{{"properties",
                              {{"databaseProductName", "LocalDB"},
                               {"databaseProductVersion", "3.1"},
                               {"driverName", "Local driver"},
                               {"driverVersion", "1.0"}}}});
}

Reply SpatialDataAdminModule::CreateDataSource(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  const std::string name = request.Field("name");
  // The password must be given but is not kept: DataSource has no member for it, so no later
  // answer can contain it. The description may be empty.
  if (name.empty() || request.Field("server").empty() || request.Field("database").empty() ||
      request.Field("userName").empty() || request.Field("password").empty()) {
    return Failure("A data source needs a name, server, database, user name and password.");
  }
  std::lock_guard lock(m_mutex);
  // Looked up under the same lock as the insertion, so two requests for one name cannot both
  // succeed.
  if (m_state.dataSources.count(name)) return Failure("The data source exists already.");
  // The values follow the order of DataSource's members. Only the exact text "true" turns database
  // authentication on; a missing field or "True" leaves it off.
  m_state.dataSources[name] =
      DataSource{request.Field("description"), request.Field("server"), request.Field("database"),
                 request.Field("userName"), request.Field("useDatabaseAuthentication") == "true"};
  return JsonTextReply(kSuccess);
}

Reply SpatialDataAdminModule::DeleteDataSource(const RecordedRequest& request,
                                               const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  // erase returns how many entries went, so 0 means the name was unknown. Mappings that refer to
  // the data source stay in the list.
  if (!m_state.dataSources.erase(captures.at("name"))) return Failure("No such data source.");
  return JsonTextReply(kSuccess);
}

// A data source checks out when its server is named and is not "offline".
Reply SpatialDataAdminModule::ValidateDataSource(const RecordedRequest& request,
                                                 const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  const std::string server = request.Field("server");
  // Judges the request's fields alone and reads no state, so no lock is needed and the data source
  // need not have been created.
  if (server.empty() || server == "offline") return FailedCheck("The database cannot be reached.");
  return JsonTextReply(kSuccess);
}

Reply SpatialDataAdminModule::CreateMapping(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  // The fields follow the order of Mapping's members, and are read before the lock, which is then
  // held only for the lookup and the insertion.
  Mapping mapping{request.Field("serverName"), request.Field("databaseName"),
                  request.Field("userName"), request.Field("datasourceName")};
  std::lock_guard lock(m_mutex);
  // The data source has to exist by now, so a client must create it before its mapping. An equal
  // mapping is not refused and is stored a second time.
  if (!m_state.dataSources.count(mapping.datasourceName)) return Failure("No such data source.");
  m_state.mappings.push_back(std::move(mapping));
  return JsonTextReply(kSuccess);
}

Reply SpatialDataAdminModule::ListMappings(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  JsonValue list = JsonValue::array();
  for (const Mapping& mapping : m_state.mappings) {
    list.push_back({{"serverName", mapping.serverName},
                    {"databaseName", mapping.databaseName},
                    {"userName", mapping.userName},
                    {"datasourceName", mapping.datasourceName}});
  }
  // The answer is the bare array, not an object around it as for data sources and services.
  return JsonReply(list);
}

Reply SpatialDataAdminModule::DeleteMapping(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  auto& mappings = m_state.mappings;
  // A mapping is identified by server, database and user; its data source name is not compared.
  // remove_if moves the mappings to keep to the front, in order, and the erase below cuts off the
  // rest, so duplicates all go in one request.
  const auto kept = std::remove_if(mappings.begin(), mappings.end(), [&](const Mapping& m) {
    return m.serverName == request.Field("serverName") &&
           m.databaseName == request.Field("databaseName") &&
           m.userName == request.Field("userName");
  });
  // When nothing matched, remove_if returns the end and the list is unchanged.
  if (kept == mappings.end()) return Failure("No such mapping.");
  mappings.erase(kept, mappings.end());
  return JsonTextReply(kSuccess);
}

// A mapping checks out when one of the server's mappings has those three names.
Reply SpatialDataAdminModule::ValidateMapping(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  // Compares the same three fields as DeleteMapping, so a mapping that validates is also one that
  // can be deleted.
  for (const Mapping& m : m_state.mappings) {
    if (m.serverName == request.Field("serverName") &&
        m.databaseName == request.Field("databaseName") &&
        m.userName == request.Field("userName")) {
      return JsonTextReply(kSuccess);
    }
  }
  return FailedCheck("No mapping for that database and user.");
}

Reply SpatialDataAdminModule::AnswerLicense(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  return JsonReply(m_state.license);
}

JsonValue SpatialDataAdminModule::Described(const std::string& key, const Service& service) {
  // Works on a copy: the stored definition keeps what the client sent, and the name, type and run
  // state are written only into the answer.
  JsonValue json = service.json;
  // The last dot separates the type, so a name may contain dots itself.
  // "Cad/Parcels.FeatureServer" gives name "Cad/Parcels" and type "FeatureServer".
  const std::size_t dot = key.rfind('.');
  // operator[] adds the object when the definition has none, so a service added with little or no
  // JSON is still answered with these three members.
  JsonValue& info = json["adminServiceInfo"];
  info["name"] = key.substr(0, dot);
  info["type"] = key.substr(dot + 1);
  info["status"] = service.started ? "Started" : "Stopped";
  return json;
}

Reply SpatialDataAdminModule::ListServices(const RecordedRequest& request,
                                           const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  const auto folder = captures.find("folder");
  // The trailing slash keeps folder "Cad" from matching services in "Cadastre". At the root the
  // prefix is empty and fits each key.
  const std::string prefix = folder == captures.end() ? "" : folder->second + "/";
  std::lock_guard lock(m_mutex);
  JsonValue list = JsonValue::array();
  for (const auto& [key, service] : m_state.services) {
    // A key outside the folder gives an empty rest, which the next test drops.
    const std::string rest = key.substr(0, prefix.size()) == prefix ? key.substr(prefix.size()) : "";
    // Only services directly in the asked folder are listed. At the root
    // "Cad/Parcels.FeatureServer" still has a slash before its type and is left out; for folder
    // "Cad" the rest is "Parcels.FeatureServer", which has none and is listed.
    if (!rest.empty() && rest.substr(0, rest.rfind('.')).find('/') == std::string::npos) {
      list.push_back(Described(key, service));
    }
  }
  return JsonReply(JsonValue{{"services", list}});
}

Reply SpatialDataAdminModule::CreateService(const RecordedRequest& request,
                                            const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  // With exceptions turned off, text that is not JSON gives a discarded value, which is not an
  // object and so ends in the 400 below.
  JsonValue definition = JsonValue::parse(request.Field("serviceDefinition"), nullptr, false);
  // is_object has to be tested first, because operator[] on the definition needs an object.
  // Missing members are added as null by the lookup, and null is not a string.
  if (!definition.is_object() || !definition["adminServiceInfo"]["name"].is_string()) {
    return JsonErrorReply(400, "The service definition is not valid.");
  }
  const auto folder = captures.find("folder");
  const std::string name = definition["adminServiceInfo"]["name"].get<std::string>();
  // The type is fixed by the route, whatever the definition says: "Parcels" created in folder
  // "Cad" is stored as "Cad/Parcels.FeatureServer".
  const std::string key =
      (folder == captures.end() ? name : folder->second + "/" + name) + ".FeatureServer";
  std::lock_guard lock(m_mutex);
  if (m_state.services.count(key)) return JsonErrorReply(409, "The service exists already.");
  // Read before the definition is moved away in the next statement. Without a "status" the service
  // begins stopped.
  const bool started = definition["adminServiceInfo"].value("status", "") == "Started";
  m_state.services[key] = Service{std::move(definition), started};
  return JsonTextReply(R"({"status":"success"})");
}

Reply SpatialDataAdminModule::AnswerService(const RecordedRequest& request,
                                            const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  // The type is part of the key, so a right name with another type is not found.
  const std::string key = FullName(captures) + "." + captures.at("type");
  std::lock_guard lock(m_mutex);
  const auto found = m_state.services.find(key);
  if (found == m_state.services.end()) return NotFoundReply();
  return JsonReply(Described(key, found->second));
}

Reply SpatialDataAdminModule::ChangeService(const RecordedRequest& request,
                                            const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  const std::string key = FullName(captures) + "." + captures.at("type");
  const std::string& action = captures.at("action");
  std::lock_guard lock(m_mutex);
  const auto found = m_state.services.find(key);
  if (found == m_state.services.end()) return NotFoundReply();
  if (action == "start" || action == "stop") {
    // Starting a service that already runs succeeds and changes nothing, and so does stopping a
    // stopped one.
    found->second.started = action == "start";
  } else if (action == "delete") {
    // This ends the validity of found, so nothing after the branches may use it.
    m_state.services.erase(found);
  } else if (action == "edit") {
    JsonValue definition = JsonValue::parse(request.Field("serviceDefinition"), nullptr, false);
    if (!definition.is_object()) return JsonErrorReply(400, "The service definition is not valid.");
    // Replaces the whole definition without merging, while the run state stays: a "status" in the
    // new JSON is ignored. A definition that does not parse has returned above, with the old one
    // untouched.
    found->second.json = std::move(definition);
  } else {
    return NotFoundReply();
  }
  return JsonTextReply(R"({"status":"success"})");
}

}  // namespace ltv::test
