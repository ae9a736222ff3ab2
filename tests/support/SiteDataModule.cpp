// The data register of the test site.
#include "support/SiteDataModule.h"

#include "support/LocalTestSite.h"

namespace ltv::test {

// Answers requests for registered data items, the data-store configuration and per-service item
// files from state kept in memory, which a test prepares and inspects through the public methods.
// The constructor binds URL patterns to the Answer methods, and each of these gets the request and
// the path pieces its pattern captured. Requests run on the server's thread beside the test's own
// calls, so m_state is only touched while m_mutex is held. The per-service maps are keyed by the
// text ServiceOf builds, and a test has to pass the setters the same spelling for a request to
// find the entry.
SiteDataModule::SiteDataModule(LocalTestSite& site) : SiteModule(site) {
  // Item paths start with a slash, so a client that appends "/category/name" to "items/" asks for
  // "items//category/name". Both spellings lead to AnswerItem. The capture names matter: the
  // handlers look them up with at(), which throws for a name the pattern lacks, and ServiceOf
  // treats only "folder" as optional.
  static const Route<SiteDataModule> kRoutes[] = {
      {"", "/admin/data/findItems/", &SiteDataModule::AnswerFind},
      {"GET", "/admin/data/items/{category}/{name}", &SiteDataModule::AnswerItem},
      {"GET", "/admin/data/items//{category}/{name}", &SiteDataModule::AnswerItem},
      {"POST", "/admin/data/registerItem/", &SiteDataModule::AnswerRegister},
      {"POST", "/admin/data/unregisterItem/", &SiteDataModule::AnswerUnregister},
      {"POST", "/admin/data/items/{category}/{name}/edit", &SiteDataModule::AnswerEdit},
      {"", "/admin/data/computeTotalRefCount/", &SiteDataModule::AnswerRefCount},
      {"POST", "/admin/data/validateDataItem/", &SiteDataModule::AnswerValidation},
      {"POST", "/admin/data/validateAllDataItems/", &SiteDataModule::AnswerValidation},
      {"", "/admin/data/config/", &SiteDataModule::AnswerConfig},
      {"POST", "/admin/data/config/update/", &SiteDataModule::AnswerConfigUpdate},
      {"GET", "/admin/services/{name}.{type}/iteminfo/", &SiteDataModule::AnswerItemInfo},
      {"GET", "/admin/services/{folder}/{name}.{type}/iteminfo/", &SiteDataModule::AnswerItemInfo},
      {"GET", "/admin/services/{name}.{type}/iteminfo/thumbnail/{file}", &SiteDataModule::AnswerItemFile},
      {"GET", "/admin/services/{folder}/{name}.{type}/iteminfo/thumbnail/{file}",
       &SiteDataModule::AnswerItemFile},
      {"POST", "/admin/services/{name}.{type}/iteminfo/edit", &SiteDataModule::AnswerItemInfoEdit},
      {"POST", "/admin/services/{folder}/{name}.{type}/iteminfo/edit",
       &SiteDataModule::AnswerItemInfoEdit},
      {"GET", "/admin/services/{name}.{type}/iteminfo/metadata/metadata.xml",
       &SiteDataModule::AnswerMetadata},
      {"POST", "/admin/services/{name}.{type}/iteminfo/upload", &SiteDataModule::AnswerUpload},
      {"", "/admin/services/{name}.{type}/iteminfo/manifest/{file}",
       &SiteDataModule::AnswerManifestFile},
      {"", "/admin/services/{folder}/{name}.{type}/iteminfo/manifest/{file}",
       &SiteDataModule::AnswerManifestFile},
  };
  AddRoutes(this, kRoutes);
}

// The item must be a JSON object, because PathOf later calls value() on it, which throws for other
// kinds of JSON. Duplicate paths are not rejected here.
void SiteDataModule::AddItem(JsonValue item) {
  std::lock_guard lock(m_mutex);
  m_state.items.push_back(std::move(item));
}

// Returns a copy, so the caller can look through it without the lock while requests go on changing
// the register.
std::vector<JsonValue> SiteDataModule::Items() const {
  std::lock_guard lock(m_mutex);
  return m_state.items;
}

// The path is compared exactly, so a failure set for "/a" does not touch a search under "/a/b". It
// stays in force until Reset.
void SiteDataModule::FailFindsUnder(std::string parentPath) {
  std::lock_guard lock(m_mutex);
  m_state.failingParents.insert(std::move(parentPath));
}

void SiteDataModule::SetValidationAnswer(std::string json) {
  std::lock_guard lock(m_mutex);
  m_state.validation = std::move(json);
}

void SiteDataModule::SetConfigAnswer(std::string json) {
  std::lock_guard lock(m_mutex);
  m_state.config = std::move(json);
}

std::string SiteDataModule::ConfigAnswer() const {
  std::lock_guard lock(m_mutex);
  return m_state.config;
}

void SiteDataModule::SetTotalRefCount(int count) {
  std::lock_guard lock(m_mutex);
  m_state.refCount = count;
}

// Changes only what AnswerItemInfo serves. It does not count as an edit, so EditedItemInfo is
// unaffected.
void SiteDataModule::SetItemInfo(const std::string& service, std::string json) {
  std::lock_guard lock(m_mutex);
  m_state.itemInfos[service] = std::move(json);
}

// The key is service, slash, file. AnswerItemFile looks under "thumbnail/", so the file
// "thumbnail/t.png" of "Roads.MapServer" is stored as "Roads.MapServer/thumbnail/t.png".
void SiteDataModule::SetItemFile(const std::string& service, const std::string& file,
                                 std::string body) {
  std::lock_guard lock(m_mutex);
  m_state.itemFiles[service + "/" + file] = std::move(body);
}

// Stores a whole reply rather than just the text, so a test can also script a failing status for
// the document. Takes the lock itself and must not be called with m_mutex held.
void SiteDataModule::SetMetadata(const std::string& service, std::string xml, int status) {
  std::lock_guard lock(m_mutex);
  Reply reply;
  reply.status = status;
  reply.body = std::move(xml);
  reply.contentType = "text/xml";
  m_state.metadata[service] = std::move(reply);
}

std::optional<SiteDataModule::ItemInfoEdit> SiteDataModule::EditedItemInfo(
    const std::string& service) const {
  std::lock_guard lock(m_mutex);
  const auto found = m_state.itemInfoEdits.find(service);
  if (found == m_state.itemInfoEdits.end()) return std::nullopt;
  return found->second;
}

void SiteDataModule::SetManifestFile(const std::string& service, const std::string& file,
                                     std::string body) {
  std::lock_guard lock(m_mutex);
  m_state.manifestFiles[service + "/" + file] = std::move(body);
}

// Assigning a fresh State brings back the defaults of its member initialisers, including the
// validation and configuration answers, and drops scripted failures and recorded edits together
// with the items.
void SiteDataModule::Reset() {
  std::lock_guard lock(m_mutex);
  m_state = State{};
}

// An item without a "path" yields an empty string instead of an error.
static std::string PathOf(const JsonValue& item) { return item.value("path", std::string()); }

// Cuts at the last slash: "/shares/data" gives "/shares", while "/shares" and a text without a
// slash both give "".
static std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Picks one criterion by precedence: id, then ancestorPath, then parentPath. No match is still a
// success, with an empty "items" array.
Reply SiteDataModule::AnswerFind(const RecordedRequest& request, const Captures&) {
  const std::string id = request.Field("id");
  const std::string parent = request.Field("parentPath");
  const std::string ancestor = request.Field("ancestorPath");
  const std::string types = request.Field("types");
  std::lock_guard lock(m_mutex);
  // Checked before the criterion is chosen, so a search by id or ancestor fails too if it carries
  // this parentPath.
  if (m_state.failingParents.count(parent) != 0) return JsonErrorReply(500, "Search failed.");
  JsonValue items = JsonValue::array();
  for (const JsonValue& item : m_state.items) {
    const std::string path = PathOf(item);
    bool match = false;
    if (!id.empty()) {
      match = item.value("id", std::string()) == id;
    } else if (!ancestor.empty()) {
      // The added slash keeps the match on whole path segments: the ancestor "/a" finds "/a/b" and
      // "/a/b/c", but neither "/a" itself nor "/ab/c".
      match = path.rfind(ancestor + "/", 0) == 0;
    } else {
      match = ParentOf(path) == parent;
    }
    // The type narrows only ancestor and parent searches; an id search ignores it. The field is
    // compared as a whole with the item's type.
    if (match && id.empty() && !types.empty()) match = item.value("type", std::string()) == types;
    if (match) items.push_back(item);
  }
  return JsonReply(JsonValue{{"items", items}});
}

Reply SiteDataModule::AnswerItem(const RecordedRequest& request, const Captures& captures) {
  // Captures carry no slashes of their own here, so the leading one is put back to match the
  // stored form "/category/name".
  const std::string path = "/" + captures.at("category") + "/" + captures.at("name");
  std::lock_guard lock(m_mutex);
  for (const JsonValue& item : m_state.items) {
    if (PathOf(item) != path) continue;
    // Works on a copy, so that erasing the password below leaves the registered item whole for a
    // later request that asks for decryption.
    JsonValue answer = item;
    // The site hands out a connection's secret only when it was asked to decrypt it.
    if (request.Field("decrypt") != "true" && answer.contains("info")) {
      answer["info"].erase("password");
    }
    return JsonReply(answer);
  }
  return JsonErrorReply(404, "Item does not exist.");
}

Reply SiteDataModule::AnswerRegister(const RecordedRequest& request, const Captures&) {
  // With exceptions switched off, malformed text parses to a discarded value, which is not an
  // object either. The single check below therefore covers both bad syntax and JSON of the wrong
  // kind.
  JsonValue item = JsonValue::parse(request.Field("item"), nullptr, false);
  if (!item.is_object()) return JsonErrorReply(400, "Invalid item.");
  std::lock_guard lock(m_mutex);
  // Appends without looking for the same path. After registering a path twice, a search lists both
  // items, while AnswerItem and AnswerEdit reach only the first.
  m_state.items.push_back(std::move(item));
  return JsonReply(JsonValue{{"status", "success"}});
}

Reply SiteDataModule::AnswerUnregister(const RecordedRequest& request, const Captures&) {
  const std::string path = request.Field("itemPath");
  std::lock_guard lock(m_mutex);
  // Removes every item with this path, duplicates included. A path that is not registered also
  // ends in success.
  std::erase_if(m_state.items, [&](const JsonValue& item) { return PathOf(item) == path; });
  return JsonReply(JsonValue{{"status", "success"}});
}

Reply SiteDataModule::AnswerEdit(const RecordedRequest& request, const Captures& captures) {
  const std::string path = "/" + captures.at("category") + "/" + captures.at("name");
  JsonValue edited = JsonValue::parse(request.Field("item"), nullptr, false);
  if (!edited.is_object()) return JsonErrorReply(400, "Invalid item.");
  std::lock_guard lock(m_mutex);
  for (JsonValue& item : m_state.items) {
    if (PathOf(item) == path) {
      // Replaces the whole item in its place in the list and merges nothing. Its path is taken
      // from the new JSON too, so an edit that changes "path" moves the item to that address.
      item = std::move(edited);
      return JsonReply(JsonValue{{"status", "success"}});
    }
  }
  return JsonErrorReply(404, "Item does not exist.");
}

Reply SiteDataModule::AnswerRefCount(const RecordedRequest&, const Captures&) {
  std::lock_guard lock(m_mutex);
  return JsonReply(JsonValue{{"totalRefCount", m_state.refCount}});
}

Reply SiteDataModule::AnswerValidation(const RecordedRequest&, const Captures&) {
  std::lock_guard lock(m_mutex);
  return JsonTextReply(m_state.validation);
}

Reply SiteDataModule::AnswerConfig(const RecordedRequest&, const Captures&) {
  std::lock_guard lock(m_mutex);
  return JsonTextReply(m_state.config);
}

Reply SiteDataModule::AnswerConfigUpdate(const RecordedRequest& request, const Captures&) {
  JsonValue config = JsonValue::parse(request.Field("datastoreConfig"), nullptr, false);
  if (!config.is_object()) return JsonErrorReply(400, "Invalid configuration.");
  std::lock_guard lock(m_mutex);
  // Stores the parsed object written out again, so ConfigAnswer may differ from the received text
  // in spacing or key order, unlike a text given to SetConfigAnswer.
  m_state.config = JsonDump(config);
  return JsonReply(JsonValue{{"status", "success"}});
}

// Builds the key of the per-service maps: "Maps/Roads.MapServer" when the route captured a folder,
// "Roads.MapServer" when it did not.
static std::string ServiceOf(const Captures& captures) {
  const auto folder = captures.find("folder");
  std::string service = folder == captures.end() ? "" : folder->second + "/";
  return service + captures.at("name") + "." + captures.at("type");
}

Reply SiteDataModule::AnswerItemInfo(const RecordedRequest&, const Captures& captures) {
  std::lock_guard lock(m_mutex);
  const auto found = m_state.itemInfos.find(ServiceOf(captures));
  if (found == m_state.itemInfos.end()) return JsonErrorReply(404, "Service not found.");
  return JsonTextReply(found->second);
}

Reply SiteDataModule::AnswerItemFile(const RecordedRequest&, const Captures& captures) {
  std::lock_guard lock(m_mutex);
  const auto found = m_state.itemFiles.find(ServiceOf(captures) + "/thumbnail/" + captures.at("file"));
  if (found == m_state.itemFiles.end()) return NotFoundReply();
  Reply reply;
  reply.body = found->second;
  reply.contentType = "application/octet-stream";
  return reply;
}

Reply SiteDataModule::AnswerItemInfoEdit(const RecordedRequest& request,
                                         const Captures& captures) {
  // Starts from the form field; a multipart part of the same name then overrides it. The thumbnail
  // can come only from a part and otherwise stays empty.
  ItemInfoEdit edit{request.Field("serviceItemInfo"), std::nullopt};
  for (const RecordedPart& part : request.parts) {
    if (part.name == "serviceItemInfo") edit.json = part.content;
    if (part.name == "thumbnail") edit.thumbnail = part.content;
  }
  // Parsed only to check it. The text is kept as received, so a test can compare exactly what was
  // sent.
  if (!JsonValue::parse(edit.json, nullptr, false).is_object()) {
    return JsonErrorReply(400, "Invalid serviceItemInfo.");
  }
  const std::string service = ServiceOf(captures);
  std::lock_guard lock(m_mutex);
  // This copy has to come before the move in the next statement, which empties edit. The thumbnail
  // is only recorded for EditedItemInfo; AnswerItemFile goes on serving what SetItemFile stored.
  m_state.itemInfos[service] = edit.json;
  m_state.itemInfoEdits[service] = std::move(edit);
  return JsonReply(JsonValue{{"status", "success"}});
}

Reply SiteDataModule::AnswerMetadata(const RecordedRequest&, const Captures& captures) {
  std::lock_guard lock(m_mutex);
  const auto found = m_state.metadata.find(ServiceOf(captures));
  if (found == m_state.metadata.end()) return NotFoundReply();
  return found->second;
}

// Accepts the folder as a form field or as a part. All parts are read before deciding, so the
// folder may come after the file.
Reply SiteDataModule::AnswerUpload(const RecordedRequest& request, const Captures& captures) {
  bool toMetadata = request.Field("folder") == "metadata";
  const RecordedPart* file = nullptr;
  for (const RecordedPart& part : request.parts) {
    if (part.name == "folder" && part.content == "metadata") toMetadata = true;
    if (part.name == "file") file = &part;
  }
  if (!file || !toMetadata) return JsonErrorReply(400, "No file to upload.");
  // SetMetadata locks m_mutex, which is not recursive, so this method must not hold it here. The
  // default status of 200 also replaces a failing status scripted earlier.
  SetMetadata(ServiceOf(captures), file->content);
  return JsonReply(JsonValue{{"status", "success"}});
}

Reply SiteDataModule::AnswerManifestFile(const RecordedRequest&, const Captures& captures) {
  std::lock_guard lock(m_mutex);
  // Here the key has no subfolder between service and file, for example
  // "Roads.MapServer/manifest.json", as SetManifestFile builds it.
  const auto found = m_state.manifestFiles.find(ServiceOf(captures) + "/" + captures.at("file"));
  if (found == m_state.manifestFiles.end()) return NotFoundReply();
  return JsonTextReply(found->second);
}

}  // namespace ltv::test
