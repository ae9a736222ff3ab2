// Publishing on the test portal: item uploads, unpacking, publish, jobs and the update.
#include "support/PortalPublishingModule.h"

#include <algorithm>

#include "support/LocalTestSite.h"
#include "support/PortalContentModule.h"

namespace ltv::test {

// Plays the portal's side of publishing: a service definition is added, filled part by part,
// committed, polled while it unpacks and published, and its jobs are polled in turn. Each handler
// asks the site's login gate first and passes on a refusal; all but the update then work on
// m_state under m_mutex. The setters script what the status and publish handlers say, while
// Uploads and the two next-id methods let a test see what was sent or foretell what comes. Adding
// and publishing also put items into the content module, once the lock is released.
PortalPublishingModule::PortalPublishingModule(LocalTestSite& site) : SiteModule(site) {
  static const Route<PortalPublishingModule> kRoutes[] = {
      {"POST", "/sharing/rest/content/users/{user}/addItem",
       &PortalPublishingModule::AnswerAddItem},
      {"POST", "/sharing/rest/content/users/{user}/{folder}/addItem",
       &PortalPublishingModule::AnswerAddItem},
      {"POST", "/sharing/rest/content/users/{user}/items/{id}/addPart",
       &PortalPublishingModule::AnswerAddPart},
      {"POST", "/sharing/rest/content/users/{user}/items/{id}/commit",
       &PortalPublishingModule::AnswerCommit},
      {"GET", "/sharing/rest/content/users/{user}/items/{id}/status",
       &PortalPublishingModule::AnswerItemStatus},
      {"POST", "/sharing/rest/content/users/{user}/publish",
       &PortalPublishingModule::AnswerPublish},
      {"POST", "/sharing/rest/content/users/{user}/{folder}/publish",
       &PortalPublishingModule::AnswerPublish},
      {"", "/sharing/content/users/{user}/items/{id}/status",
       &PortalPublishingModule::AnswerJobStatus},
      {"POST", "/sharing/rest/content/users/{user}/items/{id}/Update",
       &PortalPublishingModule::AnswerUpdate},
  };
  AddRoutes(this, kRoutes);
}

// Returns a copy made under the lock, so a test can walk through it while the server's thread goes
// on adding parts.
std::vector<PortalPublishingModule::UploadedItem> PortalPublishingModule::Uploads() const {
  std::lock_guard lock(m_mutex);
  return m_state.uploads;
}

void PortalPublishingModule::SetUnpackingStatuses(std::vector<std::string> statuses) {
  std::lock_guard lock(m_mutex);
  m_state.unpacking = std::move(statuses);
}

void PortalPublishingModule::SetPublishAnswer(std::optional<JsonValue> answer) {
  std::lock_guard lock(m_mutex);
  m_state.publishAnswer = std::move(answer);
}

void PortalPublishingModule::SetJobAnswers(const std::string& jobId,
                                           std::vector<JsonValue> answers) {
  std::lock_guard lock(m_mutex);
  m_state.jobs[jobId] = std::move(answers);
}

// Looks ahead without counting: after two default publishes this gives "map-3", the id
// AnswerPublish uses next. A scripted publish answer leaves the count, and so this id, unchanged.
std::string PortalPublishingModule::NextMapItemId() const {
  std::lock_guard lock(m_mutex);
  return "map-" + std::to_string(m_state.published + 1);
}

std::string PortalPublishingModule::NextFeatureItemId() const {
  std::lock_guard lock(m_mutex);
  return "fs-" + std::to_string(m_state.published + 1);
}

// A fresh State drops the scripts and sets the counters back to zero, so ids begin again at
// "sd-1", "map-1" and "fs-1".
void PortalPublishingModule::Reset() {
  std::lock_guard lock(m_mutex);
  m_state = State{};
}

// The parts of a multipart request by name; "" when absent.
static std::string PartText(const RecordedRequest& request, const std::string& name) {
  // The first part of that name wins. A missing part and an empty one look alike to the caller, so
  // an upload without a "type" is refused like one of the wrong type.
  for (const RecordedPart& part : request.parts) {
    if (part.name == name) return part.content;
  }
  return "";
}

Reply PortalPublishingModule::AnswerAddItem(const RecordedRequest& request,
                                            const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  if (PartText(request, "type") != "Service Definition") {
    return JsonErrorReply(400, "Only service definitions are uploaded here.");
  }
  UploadedItem item;
  item.owner = captures.at("user");
  if (const auto folder = captures.find("folder"); folder != captures.end()) {
    item.folderId = folder->second;
  }
  item.title = PartText(request, "title");
  item.fileName = PartText(request, "filename");
  {
    // Uploads are only appended until Reset, so the size plus one is a fresh number: the third
    // upload becomes "sd-3". Numbering and appending share one lock, or two requests could take
    // the same id.
    std::lock_guard lock(m_mutex);
    item.id = "sd-" + std::to_string(m_state.uploads.size() + 1);
    m_state.uploads.push_back(item);
  }
  Site().Module<PortalContentModule>().AddItem(MakePortalItem(
      item.id, item.owner, item.title, "Service Definition", item.fileName, "", item.folderId));
  return JsonReply(JsonValue{{"success", true}, {"id", item.id}, {"folder", item.folderId}});
}

Reply PortalPublishingModule::AnswerAddPart(const RecordedRequest& request,
                                            const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  for (UploadedItem& item : m_state.uploads) {
    // A committed item is passed over, so a late part gets the same error as an unknown id and the
    // bytes stay as committed.
    if (item.id != captures.at("id") || item.committed) continue;
    for (const RecordedPart& part : request.parts) {
      if (part.name == "file") item.bytes += part.content;
    }
    // Counts requests, not file parts: a request with two "file" parts appends both contents but
    // adds one here.
    ++item.parts;
    return JsonReply(JsonValue{{"success", true}});
  }
  return JsonErrorReply(400, "Item does not exist or is inaccessible.");
}

Reply PortalPublishingModule::AnswerCommit(const RecordedRequest& request,
                                           const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  for (UploadedItem& item : m_state.uploads) {
    if (item.id != captures.at("id")) continue;
    item.committed = true;
    return JsonReply(JsonValue{{"success", true}, {"id", item.id}});
  }
  return JsonErrorReply(400, "Item does not exist or is inaccessible.");
}

Reply PortalPublishingModule::AnswerItemStatus(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  // Must come before the size() - 1 below, which would wrap around on an empty list. The answer
  // then has no "status" member at all.
  if (m_state.unpacking.empty()) return JsonReply(JsonValue::object());
  // With two scripted states the queries read index 0, 1, 1 and so on: the counter keeps rising
  // and the minimum holds it at the last entry. The script is shared by all items, as the id in
  // the path is not read.
  const std::size_t at = std::min(m_state.unpackingAsked++, m_state.unpacking.size() - 1);
  return JsonReply(JsonValue{{"status", m_state.unpacking[at]}});
}

Reply PortalPublishingModule::AnswerPublish(const RecordedRequest& request,
                                            const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::string mapId;
  std::string featureId;
  std::string folder;
  if (const auto found = captures.find("folder"); found != captures.end()) folder = found->second;
  JsonValue answer;
  {
    std::lock_guard lock(m_mutex);
    // Returns before the counter moves and before any item is made, so a scripted publish uses up
    // no number.
    if (m_state.publishAnswer) return JsonReply(*m_state.publishAnswer);
    // Both services of one publish share the number: the first gives "map-1" and "fs-1" with jobs
    // "job-map-1" and "job-fs-1".
    const std::string n = std::to_string(++m_state.published);
    mapId = "map-" + n;
    featureId = "fs-" + n;
    answer = JsonValue{
        {"services",
         JsonValue::array(
             {JsonValue{{"type", "Map Service"},
                        {"serviceItemId", mapId},
                        {"jobId", "job-map-" + n}},
              JsonValue{{"type", "Feature Service"},
                        {"serviceItemId", featureId},
                        {"jobId", "job-fs-" + n}}})}};
  }
  PortalContentModule& content = Site().Module<PortalContentModule>();
  const std::string owner = captures.at("user");
  // The service definition's id goes where AnswerAddItem passes the title, so the new items can be
  // traced back to the upload they came from.
  content.AddItem(MakePortalItem(mapId, owner, request.Field("itemid"), "Map Service", "", "",
                                 folder));
  content.AddItem(MakePortalItem(featureId, owner, request.Field("itemid"), "Feature Service", "",
                                 "", folder));
  return JsonReply(answer);
}

Reply PortalPublishingModule::AnswerJobStatus(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  const std::string job = request.Field("jobid");
  std::lock_guard lock(m_mutex);
  const auto script = m_state.jobs.find(job);
  if (script == m_state.jobs.end() || script->second.empty()) {
    return JsonReply(JsonValue{{"status", "completed"}});
  }
  // Each job has its own counter, which operator[] starts at zero on the first query, so polling
  // one job does not advance another's script.
  const std::size_t at = std::min(m_state.jobAsked[job]++, script->second.size() - 1);
  const JsonValue& answer = script->second[at];
  if (answer.is_null()) return JsonTextReply(R"({"error":"unavailable"})", 500);
  return JsonReply(answer);
}

Reply PortalPublishingModule::AnswerUpdate(const RecordedRequest& request, const Captures&) {
  // Past the login gate the overwrite update succeeds and changes nothing in this module.
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  return JsonReply(JsonValue{{"success", true}});
}

}  // namespace ltv::test
