// The portal's hosted items (sharing) and a hosting server's services (JSON, edits, jobs).
#include "support/PortalItemsModule.h"

#include <sstream>

#include "support/LocalTestSite.h"

namespace ltv::test {

// Answers for hosted items and for the services behind them from one in-memory state, which tests
// set and a few requests change. Sharing and unsharing rewrite an item's sharing object and an
// edit rewrites the scales of the service JSON, so a later read shows what the client did; the
// other requests leave the state alone. Each handler asks the login gate first. Sharing and
// ServiceJson lock m_mutex themselves, so a handler that uses them must not hold it already.
PortalItemsModule::PortalItemsModule(LocalTestSite& site) : SiteModule(site) {
  static const Route<PortalItemsModule> kRoutes[] = {
      {"", "/sharing/rest/content/items/{id}/", &PortalItemsModule::AnswerItem},
      {"", "/sharing/rest/content/items/{id}/info/{folder}/{file}",
       &PortalItemsModule::AnswerInfoFile},
      {"", "/sharing/content/items/{id}/info/{folder}/{file}", &PortalItemsModule::AnswerInfoFile},
      {"", "/sharing/content/items/{id}/info/{file}", &PortalItemsModule::AnswerInfoFile},
      {"", "/sharing/content/items/{id}/info/servicedescriptions/{folder}/{file}",
       &PortalItemsModule::AnswerInfoFile},
      {"POST", "/sharing/content/users/{user}/items/{id}/update", &PortalItemsModule::AnswerUpdate},
      {"", "/sharing/content/users/{user}/items/{id}/", &PortalItemsModule::AnswerSharing},
      {"POST", "/sharing/content/users/{user}/shareItems", &PortalItemsModule::AnswerShare},
      {"POST", "/sharing/content/users/{user}/unshareItems", &PortalItemsModule::AnswerUnshare},
      {"", "/lintra/rest/services/{folder}/{name}/{type}", &PortalItemsModule::AnswerServiceJson},
      {"", "/lintra/rest/services/{name}.{type}", &PortalItemsModule::AnswerServiceJson},
      {"", "/lintra/admin/services/{name}.{type}", &PortalItemsModule::AnswerServiceJson},
      {"POST", "/lintra/admin/services/{folder}/{name}.{type}/edit",
       &PortalItemsModule::AnswerEdit},
      {"POST", "/lintra/admin/services/{name}.{type}/edit", &PortalItemsModule::AnswerEdit},
      {"POST", "/lintra/admin/services/{folder}/{name}/{type}/edit",
       &PortalItemsModule::AnswerEdit},
      {"POST", "/lintra/rest/services/{folder}/{name}/{type}/refresh",
       &PortalItemsModule::AnswerSuccess},
      {"POST", "/lintra/admin/services/{name}.{type}/cancel", &PortalItemsModule::AnswerSuccess},
      {"", "/lintra/admin/services/{name}.{type}/jobs", &PortalItemsModule::AnswerJobs},
      {"", "/lintra/admin/services/{name}.{type}/jobs/{job}", &PortalItemsModule::AnswerJob},
      {"", "/lintra/admin/services/{name}.{type}/jobs/{job}/{resource}",
       &PortalItemsModule::AnswerJobResource},
      {"POST", "/lintra/admin/services/{name}.{type}/jobs/{job}/cancel",
       &PortalItemsModule::AnswerSuccess},
      {"POST", "/lintra/admin/services/{name}.{type}/jobs/{job}/rerun",
       &PortalItemsModule::AnswerSuccess},
  };
  // Several paths lead to one handler because the same resource is reached in different spellings.
  // Most of these handlers ignore the captured folder, name and type.
  AddRoutes(this, kRoutes);
}

// Replaces the whole object, including any groups that share requests have added to it.
void PortalItemsModule::SetSharing(const std::string& itemId, JsonValue sharing) {
  std::lock_guard lock(m_mutex);
  m_state.sharing[itemId] = std::move(sharing);
}

// The default is built for the answer and not stored, so reading an unknown item leaves the map
// unchanged. The mutex is not recursive: calling this with m_mutex held would deadlock.
JsonValue PortalItemsModule::Sharing(const std::string& itemId) const {
  std::lock_guard lock(m_mutex);
  const auto found = m_state.sharing.find(itemId);
  return found == m_state.sharing.end()
             ? JsonValue{{"access", "private"}, {"groups", JsonValue::array()}}
             : found->second;
}

void PortalItemsModule::SetServiceJson(JsonValue json) {
  std::lock_guard lock(m_mutex);
  m_state.serviceJson = std::move(json);
}

// Returns a copy made under the lock, so the caller can use it while edits go on.
JsonValue PortalItemsModule::ServiceJson() const {
  std::lock_guard lock(m_mutex);
  return m_state.serviceJson;
}

void PortalItemsModule::SetItem(const std::string& itemId, JsonValue description) {
  std::lock_guard lock(m_mutex);
  m_state.items[itemId] = std::move(description);
}

void PortalItemsModule::SetInfoFile(const std::string& itemId, const std::string& path,
                                    std::string bytes) {
  std::lock_guard lock(m_mutex);
  // The path goes without a leading slash: id "abc" and "thumbnail/t.png" give the key
  // "abc/thumbnail/t.png", which AnswerInfoFile builds in the same way.
  m_state.infoFiles[itemId + "/" + path] = std::move(bytes);
}

void PortalItemsModule::SetJobs(std::vector<std::string> jobs) {
  std::lock_guard lock(m_mutex);
  m_state.jobs = std::move(jobs);
}

void PortalItemsModule::Reset() {
  std::lock_guard lock(m_mutex);
  // Brings back the initial values of State, among them the default jobs and the zero scales.
  m_state = State{};
}

// Drops empty parts, so "a,,b," gives "a" and "b" and an empty text gives nothing. Spaces around a
// part are kept.
static std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::istringstream stream(text);
  for (std::string part; std::getline(stream, part, ',');) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

Reply PortalItemsModule::AnswerItem(const RecordedRequest& request, const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  const auto found = m_state.items.find(captures.at("id"));
  // Only SetItem makes an item known here; setting its sharing or its files does not.
  if (found == m_state.items.end()) return JsonErrorReply(400, "Item does not exist.");
  return JsonReply(found->second);
}

Reply PortalItemsModule::AnswerInfoFile(const RecordedRequest& request, const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  // The path below the item's "info/".
  const std::string path = request.path.substr(request.path.find("/info/") + 6);
  std::lock_guard lock(m_mutex);
  // The captures cannot tell how deep the file lies, so the key uses the path cut after the first
  // "/info/", whose length is the 6 added above. For ".../items/abc/info/metadata/metadata.xml"
  // the key is "abc/metadata/metadata.xml", whichever route matched.
  const auto found = m_state.infoFiles.find(captures.at("id") + "/" + path);
  if (found == m_state.infoFiles.end()) return NotFoundReply();
  Reply reply;
  reply.body = found->second;
  // Only the ending ".json" is told apart; images and XML go out as plain bytes.
  reply.contentType = path.ends_with(".json") ? "application/json" : "application/octet-stream";
  return reply;
}

// Confirms the update without storing it, so AnswerItem goes on giving the description set by the
// test.
Reply PortalItemsModule::AnswerUpdate(const RecordedRequest& request, const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  return JsonReply(JsonValue{{"success", true}, {"id", captures.at("id")}});
}

Reply PortalItemsModule::AnswerSharing(const RecordedRequest& request, const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  // No lock is taken here because Sharing takes it.
  return JsonReply(JsonValue{{"id", captures.at("id")}, {"sharing", Sharing(captures.at("id"))}});
}

Reply PortalItemsModule::AnswerShare(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  // "everyone" wins over "account", and without either being "true" the access is "shared". So
  // everyone=false with account=true gives "account".
  const std::string access = request.Field("everyone") == "true"  ? "public"
                             : request.Field("account") == "true" ? "account"
                                                                  : "shared";
  for (const std::string& id : SplitAtCommas(request.Field("items"))) {
    // The map creates an entry for an id it does not hold, so an item can be shared without a
    // SetSharing call before.
    JsonValue& sharing = m_state.sharing[id];
    sharing["access"] = access;
    // The array has to exist before groups are appended. Groups already there stay, since a share
    // request adds to them.
    if (!sharing.contains("groups")) sharing["groups"] = JsonValue::array();
    for (const std::string& group : SplitAtCommas(request.Field("groups"))) {
      sharing["groups"].push_back(group);
    }
  }
  return JsonReply(JsonValue{{"results", JsonValue::array()}});
}

// Takes the named groups out of each named item and leaves its "access" as it was.
Reply PortalItemsModule::AnswerUnshare(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  const std::vector<std::string> leave = SplitAtCommas(request.Field("groups"));
  for (const std::string& id : SplitAtCommas(request.Field("items"))) {
    JsonValue& groups = m_state.sharing[id]["groups"];
    // The remaining groups go into a new array, so nothing is erased from the one being walked:
    // g1, g2, g3 with groups=g2 leaves g1, g3. The entries must be strings, as get<std::string>()
    // reads them.
    JsonValue kept = JsonValue::array();
    for (const JsonValue& group : groups) {
      if (std::find(leave.begin(), leave.end(), group.get<std::string>()) == leave.end()) {
        kept.push_back(group);
      }
    }
    groups = kept;
  }
  return JsonReply(JsonValue{{"results", JsonValue::array()}});
}

// One JSON object stands for all services, so folder, name and type make no difference to the
// answer.
Reply PortalItemsModule::AnswerServiceJson(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  return JsonReply(ServiceJson());
}

Reply PortalItemsModule::AnswerEdit(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  // The scales change only as a pair; an edit with just one of them still reports success but
  // changes nothing. The text "0" is not empty and does set a scale to 0.
  if (!request.Field("minScale").empty() && !request.Field("maxScale").empty()) {
    m_state.serviceJson["minScale"] = std::stod(request.Field("minScale"));
    m_state.serviceJson["maxScale"] = std::stod(request.Field("maxScale"));
  }
  return JsonReply(JsonValue{{"status", "success"}});
}

// Shared by service refresh and cancel and by job cancel and rerun. It touches no state, so a
// cancelled job stays in the list and is still reported as succeeded.
Reply PortalItemsModule::AnswerSuccess(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  return JsonReply(JsonValue{{"status", "success"}});
}

Reply PortalItemsModule::AnswerJobs(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  return JsonReply(JsonValue{{"jobs", m_state.jobs}});
}

Reply PortalItemsModule::AnswerJob(const RecordedRequest& request, const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  const std::string& job = captures.at("job");
  // The list given to SetJobs decides which jobs exist: by default "j1" is found and "j3" gets the
  // error.
  if (std::find(m_state.jobs.begin(), m_state.jobs.end(), job) == m_state.jobs.end()) {
    return JsonErrorReply(404, "Job not found.");
  }
  return JsonReply(JsonValue{{"jobId", job}, {"status", "succeeded"}});
}

// Sends the job, the resource and the paging fields back as texts, so a test can see what the
// client asked for. The job is not looked up and no state is read, hence no lock.
Reply PortalItemsModule::AnswerJobResource(const RecordedRequest& request,
                                           const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  return JsonReply(JsonValue{{"jobId", captures.at("job")},
                             {"resource", captures.at("resource")},
                             {"start", request.Field("start")},
                             {"num", request.Field("num")}});
}

}  // namespace ltv::test
