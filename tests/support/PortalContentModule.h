// The portal's user content on the test site, with state: the item search (with paging), the
// users' content and folders, item deletion, related items, service names, the user
// descriptions (role, privileges, storage, groups), the version, credit costs, fonts and the
// portal's federated servers, all under <base>/sharing/.
//
// The search reads "q" as terms field:"value" joined by " AND " (a "\" in a value escapes the
// next character); owner, type and typekeywords match whole values, title and name match as a
// search does, any item whose text holds the value (letter case aside). A "q" it cannot read
// gets a JSON error 400.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/JsonReply.h"
#include "support/SiteModule.h"

namespace ltv::test {

struct PortalItem {
  std::string id;
  std::string owner;
  std::string title;
  std::string type;
  std::string name;
  std::string url;
  std::string folderId;  // empty: the owner's root folder
  std::vector<std::string> typeKeywords{"Hosted Service"};
};

// A hosted service's item (typekeywords "Hosted Service").
PortalItem MakePortalItem(std::string id, std::string owner, std::string title, std::string type,
                          std::string name = "", std::string url = "", std::string folderId = "");

class PortalContentModule final : public SiteModule {
 public:
  explicit PortalContentModule(LocalTestSite& site);

  void AddItem(PortalItem item);
  // The ids of the items now held, in the order they were added.
  std::vector<std::string> ItemIds() const;
  // The "folders" array of `user`'s content, as the test gives it (elements may be odd).
  void SetFolders(const std::string& user, JsonValue folders);
  // The answer of sharing/community/users/<user>.
  void SetUser(const std::string& user, JsonValue description);
  // The "relatedItems" of an item.
  void SetRelatedItems(const std::string& itemId, JsonValue related);
  // The answers of sharing/ (the version), sharing/accounts/self/cost, sharing/content/fonts
  // and sharing/portals/self/servers, as texts sent as they are.
  void SetVersionAnswer(std::string json);
  void SetCostAnswer(std::string json);
  void SetFontsAnswer(std::string json);
  void SetServersAnswer(std::string json);
  // Replaces every search answer with this text (nothing: the items are searched).
  void SetSearchAnswer(std::optional<std::string> json);
  // The search page that starts at `start` gets a JSON error 500 (nothing: none fails).
  void FailSearchPage(std::optional<long> start);

  void Reset() override;

 private:
  Reply AnswerSearch(const RecordedRequest& request, const Captures&);
  Reply AnswerContent(const RecordedRequest& request, const Captures& captures);
  Reply AnswerFolderContent(const RecordedRequest& request, const Captures& captures);
  Reply AnswerDelete(const RecordedRequest& request, const Captures& captures);
  Reply AnswerRelated(const RecordedRequest& request, const Captures& captures);
  Reply AnswerNameAvailable(const RecordedRequest& request, const Captures&);
  Reply AnswerUser(const RecordedRequest& request, const Captures& captures);
  Reply AnswerVersion(const RecordedRequest& request, const Captures&);
  Reply AnswerCost(const RecordedRequest& request, const Captures&);
  Reply AnswerFonts(const RecordedRequest& request, const Captures&);
  Reply AnswerServers(const RecordedRequest& request, const Captures&);

  struct State {
    std::vector<PortalItem> items;
    std::map<std::string, JsonValue> folders;
    std::map<std::string, JsonValue> users;
    std::map<std::string, JsonValue> related;
    std::string version = R"({"currentVersion":11.1})";
    std::string cost = "{}";
    std::string fonts = "[]";
    std::string servers = R"({"servers":[]})";
    std::optional<std::string> searchAnswer;
    std::optional<long> failingStart;
  };
  mutable std::mutex m_mutex;  // m_state; routes run on the server's thread
  State m_state;
};

}  // namespace ltv::test
