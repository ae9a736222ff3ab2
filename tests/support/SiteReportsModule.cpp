// The test site's service reports, status, existence checks and clusters.
#include "support/SiteReportsModule.h"

#include <sstream>
#include <utility>

#include "support/LocalTestSite.h"
#include "support/ServiceAdminModule.h"

namespace ltv::test {

// The body runs after m_mutex and m_state are built, so a request can find them ready as soon as
// its route is added. Each route holds this module's address, so the module has to live as long as
// the server may call it.
SiteReportsModule::SiteReportsModule(LocalTestSite& site) : SiteModule(site) {
  using M = SiteReportsModule;
  // Rows with and without {folder} share one handler, which reads the missing capture as "", the
  // root folder. A status path also fits the {what} pattern, but has a handler of its own. Both
  // cache paths lead to one counter.
  static const Route<M> kRoutes[] = {
      {"GET", "/admin/services/report/", &M::AnswerReport},
      {"GET", "/admin/services/{folder}/report/", &M::AnswerReport},
      {"GET", "/admin/services/{name}.{type}/status/", &M::AnswerStatus},
      {"GET", "/admin/services/{folder}/{name}.{type}/status/", &M::AnswerStatus},
      {"GET", "/admin/services/{name}.{type}/{what}/", &M::AnswerServiceAnswer},
      {"GET", "/admin/services/{folder}/{name}.{type}/{what}/", &M::AnswerServiceAnswer},
      {"POST", "/rest/admin/cache/clear/", &M::AnswerClearRestCache},
      {"POST", "/admin/system/handlers/rest/cache/clear", &M::AnswerClearRestCache},
      {"POST", "/admin/services/exists", &M::AnswerExists},
      {"POST", "/admin/services/canCreateService/", &M::AnswerCanCreate},
      {"GET", "/admin/clusters/", &M::AnswerClusters},
      {"POST", "/admin/clusters/create/", &M::AnswerCreateCluster},
      {"POST", "/admin/clusters/{name}/delete/", &M::AnswerDeleteCluster},
      {"POST", "/admin/clusters/{name}/editProtocol/", &M::AnswerEditProtocol},
      {"POST", "/admin/clusters/{name}/machines/add/", &M::AnswerAddMachines},
      {"POST", "/admin/clusters/{name}/machines/remove/", &M::AnswerRemoveMachines},
  };
  AddRoutes(this, kRoutes);
}

// A capture that the matched pattern lacks gives "" instead of an error. The handlers rely on this
// to tell a root service from one in a folder.
static std::string Capture(const Captures& captures, const char* name) {
  const auto found = captures.find(name);
  return found == captures.end() ? std::string() : found->second;
}

static Reply Success() { return JsonReply(JsonValue{{"status", "success"}}); }

// Parts are not trimmed and empty ones in the middle are kept: "A,,B" gives "A", "" and "B", while
// "A," gives only "A". An empty text gives no parts at all, so a cluster can be created without
// machines.
static std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
  return parts;
}

// The key is the bare folder name as the route captures it, so the root is "" here although the
// built report calls it "/".
void SiteReportsModule::SetReport(const std::string& folder, std::string json) {
  std::lock_guard lock(m_mutex);
  m_state.reports[folder] = std::move(json);
}

// The key must be spelled as AnswerStatus builds it: "Maps/Roads" with type "MapServer" is kept as
// "Maps/Roads.MapServer".
void SiteReportsModule::SetStatus(const std::string& fullName, const std::string& type,
                                  std::string json) {
  std::lock_guard lock(m_mutex);
  m_state.statuses[fullName + "." + type] = std::move(json);
}

// The key is the tail of the request path without its last slash, such as
// "Maps/Roads.MapServer/statistics"; AnswerServiceAnswer builds the same text from its captures.
void SiteReportsModule::SetServiceAnswer(const std::string& what, const std::string& fullName,
                                         const std::string& type, std::string json) {
  std::lock_guard lock(m_mutex);
  m_state.serviceAnswers[fullName + "." + type + "/" + what] = std::move(json);
}

int SiteReportsModule::RestCacheClears() const {
  std::lock_guard lock(m_mutex);
  return m_state.restCacheClears;
}

// Only one refusal waits at a time: a second call before the next canCreateService request
// replaces the first.
void SiteReportsModule::RefuseCreation(int code, std::string message) {
  std::lock_guard lock(m_mutex);
  m_state.creationRefusal.emplace(code, std::move(message));
}

// An empty text counts as no answer set, so passing "" brings back the list built from the
// clusters held.
void SiteReportsModule::SetClustersAnswer(std::string json) {
  std::lock_guard lock(m_mutex);
  m_state.clustersAnswer = std::move(json);
}

// The caller gets a copy made under the lock, which later requests do not change.
std::vector<SiteReportsModule::Cluster> SiteReportsModule::Clusters() const {
  std::lock_guard lock(m_mutex);
  return m_state.clusters;
}

// Assigning a fresh State clears every field at once, so a field added to State is reset too,
// provided its default is the starting value. The routes stay in place.
void SiteReportsModule::Reset() {
  std::lock_guard lock(m_mutex);
  m_state = State{};
}

// The caller must already hold m_mutex, which is not recursive, and may use the pointer only while
// holding it: adding or erasing a cluster can move the elements. Null means that no cluster has
// exactly this name.
SiteReportsModule::Cluster* SiteReportsModule::Find(const std::string& name) {
  for (Cluster& cluster : m_state.clusters) {
    if (cluster.name == name) return &cluster;
  }
  return nullptr;
}

Reply SiteReportsModule::AnswerReport(const RecordedRequest& request, const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  const std::string folder = Capture(captures, "folder");
  {
    // The inner block releases the lock before ServiceAdminModule is asked for its services, so
    // m_mutex is never held during a call into the other module.
    std::lock_guard lock(m_mutex);
    const auto set = m_state.reports.find(folder);
    if (set != m_state.reports.end()) return JsonTextReply(set->second);
  }
  JsonValue reports = JsonValue::array();
  // Folders are compared exactly, and a folder without services gives an empty "reports" list
  // rather than an error.
  for (const auto& service : Site().Module<ServiceAdminModule>().Services()) {
    if (service.folder != folder) continue;
    reports.push_back({{"serviceName", service.name},
                       {"type", service.type},
                       {"status", {{"realTimeState", service.state},
                                   {"configuredState", service.state}}}});
  }
  return JsonReply(JsonValue{{"folderName", folder.empty() ? "/" : folder}, {"reports", reports}});
}

// The order decides the answer: the login gate first, then a status set by the test, then the
// service's own state. A status that was set is therefore returned even for a service that
// ServiceAdminModule does not have.
Reply SiteReportsModule::AnswerStatus(const RecordedRequest& request, const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  const std::string folder = Capture(captures, "folder");
  const std::string name = Capture(captures, "name");
  const std::string type = Capture(captures, "type");
  {
    std::lock_guard lock(m_mutex);
    const auto set = m_state.statuses.find((folder.empty() ? "" : folder + "/") + name + "." + type);
    if (set != m_state.statuses.end()) return JsonTextReply(set->second);
  }
  const auto service = Site().Module<ServiceAdminModule>().FindService(folder, name, type);
  if (!service) return NotFoundReply();
  return JsonReply(JsonValue{{"realTimeState", service->state},
                             {"configuredState", service->state}});
}

// Whether the service exists is not checked: any {what} without a set answer ends in {}, apart
// from registerFolders when folders were registered.
Reply SiteReportsModule::AnswerServiceAnswer(const RecordedRequest& request,
                                             const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  const std::string folder = Capture(captures, "folder");
  const std::string fullName = (folder.empty() ? "" : folder + "/") + Capture(captures, "name");
  const std::string type = Capture(captures, "type");
  const std::string what = Capture(captures, "what");
  {
    std::lock_guard lock(m_mutex);
    const auto set = m_state.serviceAnswers.find(fullName + "." + type + "/" + what);
    if (set != m_state.serviceAnswers.end()) return JsonTextReply(set->second);
  }
  // The folders registered last, as they were sent.
  if (what == "registerFolders") {
    const std::string registered =
        Site().Module<ServiceAdminModule>().RegisteredFolders(fullName, type);
    if (!registered.empty()) return JsonTextReply(registered);
  }
  return JsonTextReply("{}");
}

Reply SiteReportsModule::AnswerClearRestCache(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  ++m_state.restCacheClears;
  return Success();
}

// No lock is taken, as nothing in m_state is read; the answer comes from ServiceAdminModule alone.
Reply SiteReportsModule::AnswerExists(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  const bool exists = Site().Module<ServiceAdminModule>()
                          .FindService(request.Field("folderName"), request.Field("serviceName"),
                                       request.Field("type"))
                          .has_value();
  return JsonReply(JsonValue{{"exists", exists}});
}

Reply SiteReportsModule::AnswerCanCreate(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  if (m_state.creationRefusal) {
    // The exchange takes the refusal out and leaves none, so it works once: after
    // RefuseCreation(500, "Full") the first request gets the error and the second succeeds. The
    // pair is taken by value because the optional that exchange returns is a temporary. A request
    // stopped by the login gate does not use the refusal up.
    auto [code, message] = *std::exchange(m_state.creationRefusal, std::nullopt);
    return JsonErrorReply(code, message);
  }
  return Success();
}

Reply SiteReportsModule::AnswerClusters(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  if (!m_state.clustersAnswer.empty()) return JsonTextReply(m_state.clustersAnswer);
  JsonValue clusters = JsonValue::array();
  for (const Cluster& cluster : m_state.clusters) {
    clusters.push_back({{"clusterName", cluster.name},
                        {"clusterProtocol", cluster.protocol},
                        {"machineNames", cluster.machines}});
  }
  return JsonReply(JsonValue{{"clusters", clusters}});
}

// The protocol fields of a request, as the site describes them back.
static JsonValue ProtocolOf(const RecordedRequest& request) {
  JsonValue protocol{{"type", request.Field("type")},
                     {"multicastAddress", request.Field("multicastAddress")}};
  // A port becomes a number and is left out when the form has none, so "tcpClusterPort" sent as
  // "4004" is listed as 4004 and an empty one does not appear.
  for (const char* port : {"tcpClusterPort", "multicastPort"}) {
    const std::string text = request.Field(port);
    if (!text.empty()) protocol[port] = std::stol(text);
  }
  return protocol;
}

Reply SiteReportsModule::AnswerCreateCluster(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  const std::string name = request.Field("clusterName");
  // The lock spans this check and the insertion below, so two requests cannot both create the same
  // name. That keeps cluster names unique, which Find depends on.
  if (name.empty() || Find(name)) return JsonErrorReply(500, "The cluster cannot be created.");
  m_state.clusters.push_back(
      Cluster{name, ProtocolOf(request), SplitAtCommas(request.Field("machineNames"))});
  return Success();
}

// An unknown name also answers success, unlike the protocol and machine changes, which answer 404.
Reply SiteReportsModule::AnswerDeleteCluster(const RecordedRequest& request,
                                             const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  const std::string name = Capture(captures, "name");
  std::erase_if(m_state.clusters, [&](const Cluster& cluster) { return cluster.name == name; });
  return Success();
}

Reply SiteReportsModule::AnswerEditProtocol(const RecordedRequest& request,
                                            const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  Cluster* cluster = Find(Capture(captures, "name"));
  if (!cluster) return JsonErrorReply(404, "No such cluster.");
  // The protocol is replaced, not merged: a port held before and not sent again is gone
  // afterwards.
  cluster->protocol = ProtocolOf(request);
  return Success();
}

// Adds (`add`) or removes the machines of the form's "machineNames" to or from a cluster.
Reply SiteReportsModule::ChangeClusterMachines(const RecordedRequest& request,
                                               const Captures& captures, bool add) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  Cluster* cluster = Find(Capture(captures, "name"));
  if (!cluster) return JsonErrorReply(404, "No such cluster.");
  // Adding does not look for duplicates, while removing erases every equal entry: a cluster with
  // "A" that is sent "A,B" to add holds "A", "A", "B", and removing "A" then leaves "B". Removing
  // a name the cluster lacks changes nothing.
  for (const std::string& machine : SplitAtCommas(request.Field("machineNames"))) {
    if (add) {
      cluster->machines.push_back(machine);
    } else {
      std::erase(cluster->machines, machine);
    }
  }
  return Success();
}

// The gate check and the lock are left to ChangeClusterMachines; locking here as well would lock
// m_mutex twice on one thread.
Reply SiteReportsModule::AnswerAddMachines(const RecordedRequest& request,
                                           const Captures& captures) {
  return ChangeClusterMachines(request, captures, true);
}

Reply SiteReportsModule::AnswerRemoveMachines(const RecordedRequest& request,
                                              const Captures& captures) {
  return ChangeClusterMachines(request, captures, false);
}

}  // namespace ltv::test
