// The uploads areas of the test site: items, parts, commits and scripted part failures.
#include "support/UploadsModule.h"

#include <algorithm>
#include <sstream>

#include "support/JsonReply.h"
#include "support/LocalTestSite.h"

namespace ltv::test {

// Plays the uploads protocol for two areas, the site's own and those of services, with one set of
// handlers and one State. A handler first asks Refused, then locks m_mutex and looks up the item.
// An item arrives whole through upload, or is registered empty, filled by numbered parts and
// joined by commit. ServiceOf tells the areas apart from the route's captures, which decides the
// login gate, the form field names and what the list shows. Tests script the answers and read the
// records through the public methods, under the same mutex.
UploadsModule::UploadsModule(LocalTestSite& site) : SiteModule(site) {
  // Both areas share their handlers. The service paths have no route for the item list or a single
  // item, and info exists for services alone, so a test looks at service items through Item and
  // Items.
  static const Route<UploadsModule> kRoutes[] = {
      {"POST", "/admin/uploads/upload", &UploadsModule::AnswerUpload},
      {"POST", "/admin/uploads/register/", &UploadsModule::AnswerRegister},
      {"POST", "/admin/uploads/{id}/uploadPart", &UploadsModule::AnswerUploadPart},
      {"", "/admin/uploads/{id}/parts", &UploadsModule::AnswerParts},
      {"POST", "/admin/uploads/{id}/commit", &UploadsModule::AnswerCommit},
      {"", "/admin/uploads", &UploadsModule::AnswerList},
      {"", "/admin/uploads/{id}/", &UploadsModule::AnswerItem},
      {"POST", "/admin/uploads/{id}/delete", &UploadsModule::AnswerDelete},
      {"POST", "/rest/services/{name}/{type}/uploads/upload", &UploadsModule::AnswerUpload},
      {"POST", "/rest/services/{name}/{type}/uploads/register", &UploadsModule::AnswerRegister},
      {"POST", "/rest/services/{name}/{type}/uploads/{id}/uploadPart",
       &UploadsModule::AnswerUploadPart},
      {"", "/rest/services/{name}/{type}/uploads/{id}/parts", &UploadsModule::AnswerParts},
      {"POST", "/rest/services/{name}/{type}/uploads/{id}/commit", &UploadsModule::AnswerCommit},
      {"POST", "/rest/services/{name}/{type}/uploads/{id}/delete", &UploadsModule::AnswerDelete},
      {"", "/rest/services/{name}/{type}/uploads/info", &UploadsModule::AnswerInfo},
  };
  AddRoutes(this, kRoutes);
}

// The admin routes capture no name or type, so an empty result stands for the site's own area. A
// request to /rest/services/Parcels/FeatureServer/uploads/upload gives "Parcels/FeatureServer".
static std::string ServiceOf(const Captures& captures) {
  const auto name = captures.find("name");
  const auto type = captures.find("type");
  if (name == captures.end() || type == captures.end()) return "";
  return name->second + "/" + type->second;
}

// The date is a constant, so the answer depends on the record alone. An empty description is left
// out instead of being sent as empty text.
static JsonValue ItemJson(const UploadRecord& item) {
  JsonValue json = JsonValue::object();
  json["itemID"] = item.id;
  json["itemName"] = item.name;
  if (!item.description.empty()) json["description"] = item.description;
  json["pathOnServer"] = "/uploads/" + item.id;
  json["date"] = 1700000000000LL;
  json["committed"] = item.committed;
  json["contentType"] = "application/octet-stream";
  return json;
}

static Reply Success() { return JsonTextReply(R"({"status":"success"})"); }

void UploadsModule::SetNextItemId(std::string id) {
  std::lock_guard lock(m_mutex);
  m_state.nextId = std::move(id);
}

// Sets the count and does not add to it: FailPart(2, 3) followed by FailPart(2, 1) leaves one
// failure, and a count of 0 ends the failures of that part.
void UploadsModule::FailPart(int partNumber, int times) {
  std::lock_guard lock(m_mutex);
  m_state.failures[partNumber] = times;
}

void UploadsModule::SetMaxUploadFileSize(std::optional<long long> megabytes) {
  std::lock_guard lock(m_mutex);
  m_state.maxUploadFileSize = megabytes;
}

// The id must be one not held yet: the order list takes it without a check, while the map has one
// record per id. It is copied into the list first because the move empties the record.
void UploadsModule::AddItem(UploadRecord item) {
  std::lock_guard lock(m_mutex);
  m_state.order.push_back(item.id);
  m_state.items[item.id] = std::move(item);
}

// Gives a copy, so the test can go on reading it after the lock is released while the server's
// thread changes the original.
std::optional<UploadRecord> UploadsModule::Item(const std::string& id) const {
  std::lock_guard lock(m_mutex);
  const auto found = m_state.items.find(id);
  if (found == m_state.items.end()) return std::nullopt;
  return found->second;
}

std::vector<UploadRecord> UploadsModule::Items() const {
  std::lock_guard lock(m_mutex);
  std::vector<UploadRecord> items;
  for (const std::string& id : m_state.order) {
    const auto found = m_state.items.find(id);
    // The order list still names deleted items, because AnswerDelete erases from the map alone;
    // those ids are passed over here.
    if (found != m_state.items.end()) items.push_back(found->second);
  }
  return items;
}

void UploadsModule::Reset() {
  std::lock_guard lock(m_mutex);
  // Drops the items and also the scripted failures, the chosen next id, the size limit and the
  // counter, so the ids start at "i1" again.
  m_state = State{};
}

std::optional<Reply> UploadsModule::Refused(const RecordedRequest& request,
                                            const Captures& captures) const {
  // An empty optional means the handler may go on; a reply inside it is to be sent as the whole
  // answer.
  if (!ServiceOf(captures).empty()) return std::nullopt;
  return Site().RefusedByLoginGate(request);
}

// A chosen id is used once, as the exchange clears it, and it does not advance the counter. With
// "abc" chosen on a new module the ids run "abc", "i1", "i2".
std::string UploadsModule::NewItemId() {
  if (!m_state.nextId.empty()) return std::exchange(m_state.nextId, std::string());
  return "i" + std::to_string(++m_state.counter);
}

Reply UploadsModule::StoreNewItem(const RecordedRequest& request, const Captures& captures,
                                  UploadRecord item) {
  // Taken here for NewItemId and the two containers. Callers must not hold m_mutex already, as
  // std::mutex cannot be locked twice by one thread.
  std::lock_guard lock(m_mutex);
  item.id = NewItemId();
  item.description = request.Field("description");
  item.service = ServiceOf(captures);
  // Built before the record is moved into the map, since the local item has lost its texts after
  // that.
  const JsonValue json = ItemJson(item);
  m_state.order.push_back(item.id);
  m_state.items[item.id] = std::move(item);
  return JsonReply({{"status", "success"}, {"item", json}});
}

Reply UploadsModule::AnswerUpload(const RecordedRequest& request, const Captures& captures) {
  if (auto refused = Refused(request, captures)) return *refused;
  // The two areas name the form field differently, so a client that uses the wrong name for the
  // area gets the 400 below.
  const std::string field = ServiceOf(captures).empty() ? "itemFile" : "file";
  const auto file = std::find_if(request.parts.begin(), request.parts.end(),
                                 [&](const RecordedPart& part) { return part.name == field; });
  if (file == request.parts.end()) return JsonErrorReply(400, "No file part.");
  UploadRecord item;
  item.name = file->filename;
  // A whole-file upload needs no commit call.
  item.committed = true;
  item.content = file->content;
  // Taken from the part and not from the content's length, because the kept content may be just
  // the beginning of a large file.
  item.size = file->size;
  return StoreNewItem(request, captures, std::move(item));
}

Reply UploadsModule::AnswerRegister(const RecordedRequest& request, const Captures& captures) {
  if (auto refused = Refused(request, captures)) return *refused;
  // Checked before an item is made, so a refused call uses up no id. A registered item starts
  // uncommitted and without content, ready for uploadPart.
  if (request.Field("itemName").empty()) return JsonErrorReply(400, "No item name.");
  UploadRecord item;
  item.name = request.Field("itemName");
  return StoreNewItem(request, captures, std::move(item));
}

Reply UploadsModule::AnswerUploadPart(const RecordedRequest& request, const Captures& captures) {
  if (auto refused = Refused(request, captures)) return *refused;
  const bool service = !ServiceOf(captures).empty();
  // Services expect partId and file where the site's own area expects partNumber and partFile.
  const std::string numberText = request.Field(service ? "partId" : "partNumber");
  const std::string field = service ? "file" : "partFile";
  const auto file = std::find_if(request.parts.begin(), request.parts.end(),
                                 [&](const RecordedPart& part) { return part.name == field; });
  if (numberText.empty() || file == request.parts.end()) {
    return JsonErrorReply(400, "No part number or part file.");
  }
  const int number = std::stoi(numberText);
  std::lock_guard lock(m_mutex);
  const auto item = m_state.items.find(captures.at("id"));
  if (item == m_state.items.end()) return JsonErrorReply(404, "No such upload item.");
  // Looked up after the item, so a request for an unknown item uses up no failure. After
  // FailPart(2, 1) the first part 2 gets the 500 and the next one is stored.
  if (auto failure = m_state.failures.find(number);
      failure != m_state.failures.end() && failure->second > 0) {
    --failure->second;
    // Returns before the part is stored, so AnswerParts does not list it on account of this
    // request.
    return JsonErrorReply(500, "The part could not be stored.");
  }
  // Sending the same number again replaces the earlier part, which is how a retry ends with one
  // copy.
  item->second.parts[number] = {file->filename, file->content, file->size};
  return Success();
}

Reply UploadsModule::AnswerParts(const RecordedRequest& request, const Captures& captures) {
  if (auto refused = Refused(request, captures)) return *refused;
  std::lock_guard lock(m_mutex);
  const auto item = m_state.items.find(captures.at("id"));
  if (item == m_state.items.end()) return JsonErrorReply(404, "No such upload item.");
  JsonValue parts = JsonValue::array();
  // The map is sorted by number, so parts received as 3, 1, 2 are listed as 1, 2, 3.
  for (const auto& [number, part] : item->second.parts) parts.push_back(number);
  return JsonReply({{"parts", parts}});
}

Reply UploadsModule::AnswerCommit(const RecordedRequest& request, const Captures& captures) {
  if (auto refused = Refused(request, captures)) return *refused;
  std::lock_guard lock(m_mutex);
  const auto found = m_state.items.find(captures.at("id"));
  if (found == m_state.items.end()) return JsonErrorReply(404, "No such upload item.");
  UploadRecord& item = found->second;
  // The list and the content are built anew, so a second commit replaces the first result instead
  // of adding to it.
  item.committedParts.clear();
  std::istringstream list(request.Field("parts"));
  // "1,2,3" gives the numbers 1, 2 and 3. An empty list runs no round, and the item is then
  // committed with no content.
  for (std::string number; std::getline(list, number, ',');) {
    item.committedParts.push_back(std::stoi(number));
  }
  item.content.clear();
  item.size = 0;
  // Joins in the order of the list, not by number: with part 1 "AB" and part 2 "CD", the list
  // "2,1" gives "CDAB". A client's wrong order therefore shows in the bytes. Parts received but
  // not listed are left out.
  for (const int number : item.committedParts) {
    const auto part = item.parts.find(number);
    if (part == item.parts.end()) return JsonErrorReply(400, "A listed part was not received.");
    item.content += part->second.content;
    item.size += part->second.size;
  }
  // Reached when every listed part was found; the 400 above leaves the flag as it was.
  item.committed = true;
  return Success();
}

Reply UploadsModule::AnswerList(const RecordedRequest& request, const Captures& captures) {
  if (auto refused = Refused(request, captures)) return *refused;
  std::lock_guard lock(m_mutex);
  JsonValue items = JsonValue::array();
  for (const std::string& id : m_state.order) {
    const auto item = m_state.items.find(id);
    // Items of services share the map, so they are filtered out here by their service text. Ids of
    // deleted items are skipped too.
    if (item != m_state.items.end() && item->second.service.empty()) {
      items.push_back(ItemJson(item->second));
    }
  }
  return JsonReply({{"items", items}});
}

Reply UploadsModule::AnswerItem(const RecordedRequest& request, const Captures& captures) {
  if (auto refused = Refused(request, captures)) return *refused;
  std::lock_guard lock(m_mutex);
  const auto item = m_state.items.find(captures.at("id"));
  if (item == m_state.items.end()) return JsonErrorReply(404, "No such upload item.");
  // The item is the whole answer here, whereas StoreNewItem wraps the same JSON in an "item"
  // member.
  return JsonReply(ItemJson(item->second));
}

Reply UploadsModule::AnswerDelete(const RecordedRequest& request, const Captures& captures) {
  if (auto refused = Refused(request, captures)) return *refused;
  std::lock_guard lock(m_mutex);
  const auto item = m_state.items.find(captures.at("id"));
  if (item == m_state.items.end()) return JsonErrorReply(404, "No such upload item.");
  // The id stays in the order list; Items and AnswerList cope with that by looking each id up in
  // the map.
  m_state.items.erase(item);
  return Success();
}

Reply UploadsModule::AnswerInfo(const RecordedRequest& request, const Captures& captures) {
  // The info route captures a name and a type, so this lets the request through without the login
  // gate.
  if (auto refused = Refused(request, captures)) return *refused;
  std::lock_guard lock(m_mutex);
  JsonValue info = JsonValue::object();
  if (m_state.maxUploadFileSize) info["maxUploadFileSize"] = *m_state.maxUploadFileSize;
  return JsonReply(info);
}

}  // namespace ltv::test
