// The portal's user content on the test site: search, content, folders, users and account.
#include "support/PortalContentModule.h"

#include <algorithm>
#include <cctype>

#include "support/LocalTestSite.h"

namespace ltv::test {

// Plays the content side of a portal from memory, so a test can fill in items, folders and users
// and then watch a client search, page through and delete them. Setters called by the test write
// m_state, and the route handlers read it on the server's thread, so both sides take m_mutex. Each
// handler asks the site's login gate first and sends its refusal unchanged, before it locks or
// looks at any state. Search, listings, deletion and the name check work on the same item list, so
// a deletion shows up in the next answer of the others.
PortalContentModule::PortalContentModule(LocalTestSite& site) : SiteModule(site) {
  static const Route<PortalContentModule> kRoutes[] = {
      {"", "/sharing/search", &PortalContentModule::AnswerSearch},
      {"", "/sharing/rest/content/users/{user}", &PortalContentModule::AnswerContent},
      {"", "/sharing/rest/content/users/{user}/", &PortalContentModule::AnswerContent},
      {"", "/sharing/rest/content/users/{user}/{folder}",
       &PortalContentModule::AnswerFolderContent},
      {"POST", "/sharing/content/users/{user}/items/{id}/delete",
       &PortalContentModule::AnswerDelete},
      {"POST", "/sharing/content/users/{user}/{folder}/items/{id}/delete",
       &PortalContentModule::AnswerDelete},
      {"", "/sharing/content/items/{id}/relatedItems", &PortalContentModule::AnswerRelated},
      {"", "/sharing/accounts/self/isServiceNameAvailable",
       &PortalContentModule::AnswerNameAvailable},
      {"", "/sharing/community/users/{user}", &PortalContentModule::AnswerUser},
      {"", "/sharing/", &PortalContentModule::AnswerVersion},
      {"", "/sharing/accounts/self/cost", &PortalContentModule::AnswerCost},
      {"", "/sharing/content/fonts", &PortalContentModule::AnswerFonts},
      {"", "/sharing/portals/self/servers", &PortalContentModule::AnswerServers},
  };
  // The table holds method pointers and no object, so one static copy can serve every instance;
  // passing this ties the routes to the module being built.
  AddRoutes(this, kRoutes);
}

// Works on its own copy of the text. The lambda takes unsigned char because std::tolower is
// undefined for negative values, which a plain char can hold for bytes above 127.
static std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

static bool SameText(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// The folderId is left out, so a search result does not tell which folder an item lies in.
static JsonValue ItemJson(const PortalItem& item) {
  return JsonValue{{"id", item.id},
                   {"owner", item.owner},
                   {"title", item.title},
                   {"type", item.type},
                   {"name", item.name},
                   {"url", item.url},
                   {"typeKeywords", item.typeKeywords}};
}

// Leaves typeKeywords at the default of PortalItem; a test that needs other keywords changes the
// returned item before it hands it to AddItem.
PortalItem MakePortalItem(std::string id, std::string owner, std::string title, std::string type,
                          std::string name, std::string url, std::string folderId) {
  PortalItem item;
  item.id = std::move(id);
  item.owner = std::move(owner);
  item.title = std::move(title);
  item.type = std::move(type);
  item.name = std::move(name);
  item.url = std::move(url);
  item.folderId = std::move(folderId);
  return item;
}

// Ids are not compared with those already held. Two items with the same id are both listed, and a
// deletion removes the first one that fits.
void PortalContentModule::AddItem(PortalItem item) {
  std::lock_guard lock(m_mutex);
  m_state.items.push_back(std::move(item));
}

std::vector<std::string> PortalContentModule::ItemIds() const {
  std::lock_guard lock(m_mutex);
  std::vector<std::string> ids;
  for (const PortalItem& item : m_state.items) ids.push_back(item.id);
  return ids;
}

// The key is lower-cased here and again in AnswerContent, so "Ann" and "ann" share one entry and a
// later call replaces the earlier one. This only fills the "folders" array; an item is placed in a
// folder by its own folderId.
void PortalContentModule::SetFolders(const std::string& user, JsonValue folders) {
  std::lock_guard lock(m_mutex);
  m_state.folders[Lower(user)] = std::move(folders);
}

void PortalContentModule::SetUser(const std::string& user, JsonValue description) {
  std::lock_guard lock(m_mutex);
  m_state.users[Lower(user)] = std::move(description);
}

// Unlike user names, item ids are kept as written, so the id in the request must match in letter
// case too.
void PortalContentModule::SetRelatedItems(const std::string& itemId, JsonValue related) {
  std::lock_guard lock(m_mutex);
  m_state.related[itemId] = std::move(related);
}

void PortalContentModule::SetVersionAnswer(std::string json) {
  std::lock_guard lock(m_mutex);
  m_state.version = std::move(json);
}

void PortalContentModule::SetCostAnswer(std::string json) {
  std::lock_guard lock(m_mutex);
  m_state.cost = std::move(json);
}

void PortalContentModule::SetFontsAnswer(std::string json) {
  std::lock_guard lock(m_mutex);
  m_state.fonts = std::move(json);
}

void PortalContentModule::SetServersAnswer(std::string json) {
  std::lock_guard lock(m_mutex);
  m_state.servers = std::move(json);
}

// An empty string is still a set answer; only an empty optional brings the item search back.
void PortalContentModule::SetSearchAnswer(std::optional<std::string> json) {
  std::lock_guard lock(m_mutex);
  m_state.searchAnswer = std::move(json);
}

// Counts from 1, as the request's "start" does: with pages of 10, the value 11 lets the first page
// through and fails the second. It stays in force for repeated requests until it is cleared or
// Reset runs.
void PortalContentModule::FailSearchPage(std::optional<long> start) {
  std::lock_guard lock(m_mutex);
  m_state.failingStart = start;
}

void PortalContentModule::Reset() {
  std::lock_guard lock(m_mutex);
  // The defaults come from the member initializers of State, so a new field needs its starting
  // value there. The mutex stays outside State because it cannot be assigned and is held at this
  // moment.
  m_state = State{};
}

namespace {
// One condition of a search. ParseQuery stores the field in lower case and the value as written,
// without its escapes; Matches lowers the value when it compares.
struct SearchTerm {
  std::string field;
  std::string value;
};
}  // namespace

// field:"value" terms joined by " AND "; false for anything else.
static bool ParseQuery(const std::string& query, std::vector<SearchTerm>& outTerms) {
  // In owner:"ann" AND type:"x" the first colon is at 5, the value runs from 7 to 9 and its
  // closing quote is at 10. So at becomes 11, where " AND " must stand, and then 16, the start of
  // the next field.
  std::size_t at = 0;
  while (at < query.size()) {
    const std::size_t colon = query.find(":\"", at);
    if (colon == std::string::npos) return false;
    SearchTerm term{Lower(query.substr(at, colon - at)), ""};
    std::size_t i = colon + 2;
    for (; i < query.size() && query[i] != '"'; ++i) {
      // Steps over the backslash and takes the character after it as it is, so an escaped quote
      // does not end the value. A backslash as the last character has nothing to escape and makes
      // the query unreadable.
      if (query[i] == '\\' && ++i == query.size()) return false;
      term.value += query[i];
    }
    // Reaching the end of the text here means that the closing quote is absent.
    if (i == query.size() || term.field.empty()) return false;
    outTerms.push_back(std::move(term));
    at = i + 1;
    if (at == query.size()) break;
    if (query.compare(at, 5, " AND ") != 0) return false;
    at += 5;
  }
  // An empty query has no terms and counts as unreadable, so it does not select all the items.
  return !outTerms.empty();
}

// Tests one term; AnswerSearch needs all of them to hold. A field not listed here matches nothing,
// so it yields an empty result and not an error.
static bool Matches(const PortalItem& item, const SearchTerm& term) {
  const std::string value = Lower(term.value);
  if (term.field == "owner") return Lower(item.owner) == value;
  if (term.field == "type") return Lower(item.type) == value;
  // One equal keyword is enough, and an item without keywords never matches.
  if (term.field == "typekeywords") {
    return std::any_of(item.typeKeywords.begin(), item.typeKeywords.end(),
                       [&](const std::string& keyword) { return Lower(keyword) == value; });
  }
  // An empty value is found at position 0, so title:"" matches every item.
  if (term.field == "title") return Lower(item.title).find(value) != std::string::npos;
  if (term.field == "name") return Lower(item.name).find(value) != std::string::npos;
  return false;
}

// The fallback serves only an empty field. Text that does not begin with a number gives 0 from
// strtol, which the callers then raise to their lower limit or accept.
static long FieldNumber(const RecordedRequest& request, const char* name, long fallback) {
  const std::string text = request.Field(name);
  return text.empty() ? fallback : std::strtol(text.c_str(), nullptr, 10);
}

// The checks run in a fixed order: login gate, preset answer, reading of "q", failing page, and
// last the page of results. A preset answer therefore hides both an unreadable "q" and a page set
// to fail.
Reply PortalContentModule::AnswerSearch(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  if (m_state.searchAnswer) return JsonTextReply(*m_state.searchAnswer);
  std::vector<SearchTerm> terms;
  if (!ParseQuery(request.Field("q"), terms)) return JsonErrorReply(400, "Unable to parse q.");
  // Holds pointers into m_state.items, which stay valid only because the lock is kept until the
  // reply is built.
  std::vector<const PortalItem*> found;
  for (const PortalItem& item : m_state.items) {
    if (std::all_of(terms.begin(), terms.end(),
                    [&](const SearchTerm& term) { return Matches(item, term); })) {
      found.push_back(&item);
    }
  }
  const long start = std::max(1L, FieldNumber(request, "start", 1));
  // Compared after the raise to 1, so a request with start=0 also fails when page 1 is set to
  // fail. An empty optional equals no number.
  if (m_state.failingStart == start) return JsonErrorReply(500, "The search failed.");
  const long num = std::max(0L, FieldNumber(request, "num", 10));
  JsonValue results = JsonValue::array();
  // Turns the start counted from 1 into an index: with 23 items found, start 11 and num 10, i runs
  // from 10 to 19. A start beyond the end leaves the results empty.
  for (long i = start - 1; i < static_cast<long>(found.size()) && i < start - 1 + num; ++i) {
    results.push_back(ItemJson(*found[static_cast<std::size_t>(i)]));
  }
  // With 23 found, start 11 and num 10 give 21, and start 21 gives -1 because 31 is past the end.
  // With exactly 20 found, start 11 already gives -1, so no empty last page is announced.
  const long next = start + num <= static_cast<long>(found.size()) ? start + num : -1;
  return JsonReply(JsonValue{{"total", found.size()},
                             {"start", start},
                             {"num", num},
                             {"nextStart", next},
                             {"results", results}});
}

// Lists only items whose folderId is empty; the others appear through AnswerFolderContent. The
// user name is sent back as the request spelled it, and a user nobody set up gets empty arrays,
// not an error.
Reply PortalContentModule::AnswerContent(const RecordedRequest& request, const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  const std::string& user = captures.at("user");
  std::lock_guard lock(m_mutex);
  JsonValue items = JsonValue::array();
  for (const PortalItem& item : m_state.items) {
    if (SameText(item.owner, user) && item.folderId.empty()) items.push_back(ItemJson(item));
  }
  const auto folders = m_state.folders.find(Lower(user));
  return JsonReply(JsonValue{
      {"username", user},
      {"items", items},
      {"folders", folders == m_state.folders.end() ? JsonValue::array() : folders->second}});
}

// The folder id is compared exactly, the owner without regard to case. The arrays given to
// SetFolders are not consulted, so an unknown folder answers with no items.
Reply PortalContentModule::AnswerFolderContent(const RecordedRequest& request,
                                               const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  const std::string& user = captures.at("user");
  const std::string& folder = captures.at("folder");
  std::lock_guard lock(m_mutex);
  JsonValue items = JsonValue::array();
  for (const PortalItem& item : m_state.items) {
    if (SameText(item.owner, user) && item.folderId == folder) items.push_back(ItemJson(item));
  }
  return JsonReply(JsonValue{
      {"username", user}, {"currentFolder", JsonValue{{"id", folder}}}, {"items", items}});
}

Reply PortalContentModule::AnswerDelete(const RecordedRequest& request, const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  const std::string& user = captures.at("user");
  const std::string& id = captures.at("id");
  // Both delete routes end here, and only the one with {folder} captures it. Without it an item is
  // found in whatever folder it lies; with it the folder must match too.
  const auto folder = captures.find("folder");
  std::lock_guard lock(m_mutex);
  const auto item =
      std::find_if(m_state.items.begin(), m_state.items.end(), [&](const PortalItem& i) {
        return i.id == id && SameText(i.owner, user) &&
               (folder == captures.end() || i.folderId == folder->second);
      });
  if (item == m_state.items.end())
    return JsonErrorReply(400, "Item does not exist or is inaccessible.");
  // Erasing moves the later items up and keeps their order, so ItemIds and the search pages stay
  // in the order of adding.
  m_state.items.erase(item);
  return JsonReply(JsonValue{{"success", true}, {"itemId", id}});
}

// The id is looked up only among the related entries, so an item never added can have related
// items, and one without an entry gets an empty array.
Reply PortalContentModule::AnswerRelated(const RecordedRequest& request, const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  const auto related = m_state.related.find(captures.at("id"));
  return JsonReply(JsonValue{
      {"relatedItems", related == m_state.related.end() ? JsonValue::array() : related->second}});
}

// Looks at the items of all owners and of every type, ignoring case. Deleting the last item with a
// name makes that name available again.
Reply PortalContentModule::AnswerNameAvailable(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  const std::string name = request.Field("name");
  std::lock_guard lock(m_mutex);
  const bool taken = std::any_of(m_state.items.begin(), m_state.items.end(),
                                 [&](const PortalItem& item) { return SameText(item.name, name); });
  return JsonReply(JsonValue{{"available", !taken}});
}

Reply PortalContentModule::AnswerUser(const RecordedRequest& request, const Captures& captures) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  const auto user = m_state.users.find(Lower(captures.at("user")));
  // Here an unknown user is an error, while AnswerContent answers the same name with empty lists.
  if (user == m_state.users.end()) return JsonErrorReply(400, "User not found.");
  return JsonReply(user->second);
}

// The stored text is read under the lock because a test may replace it while the server's thread
// is answering. The cost, fonts and servers handlers work the same way.
Reply PortalContentModule::AnswerVersion(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  return JsonTextReply(m_state.version);
}

Reply PortalContentModule::AnswerCost(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  return JsonTextReply(m_state.cost);
}

Reply PortalContentModule::AnswerFonts(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  return JsonTextReply(m_state.fonts);
}

// Sends a preset text whatever the request holds; the path with "rest" in PortalModule is the one
// that checks a key and a token.
Reply PortalContentModule::AnswerServers(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  return JsonTextReply(m_state.servers);
}

}  // namespace ltv::test
