// The site's data register below <base>/admin/data: registered items (findItems, items/<path>,
// registerItem, unregisterItem, items/<category>/<name>/edit, computeTotalRefCount), the
// validation of one or all items (a scripted report, default {"status":"success"}) and the
// data-store configuration (config, config/update), with state; and below
// <base>/admin/services/[<folder>/]<name>.<type>/iteminfo/ a service's item information, its
// files (a thumbnail), its item description (iteminfo/edit, a form or a multipart body with a
// thumbnail, replaces it and is kept as received), its metadata document (404 while it has
// none; iteminfo/upload with the folder "metadata" replaces it), and the files of its manifest
// folder (manifest.json, initialCacheSettings.json; 404 while there is none).
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/JsonReply.h"
#include "support/SiteModule.h"

namespace ltv::test {

class SiteDataModule final : public SiteModule {
 public:
  explicit SiteDataModule(LocalTestSite& site);

  // Adds an item in the site's JSON form ("path", "type", "id", ...).
  void AddItem(JsonValue item);
  std::vector<JsonValue> Items() const;
  // findItems for this parent path answers with a site error instead of its items.
  void FailFindsUnder(std::string parentPath);
  // The answer of both validation requests, sent as it is.
  void SetValidationAnswer(std::string json);
  // The answer of config, sent as it is (default {"blockDataCopy":false}, updated by an update).
  void SetConfigAnswer(std::string json);
  std::string ConfigAnswer() const;
  void SetTotalRefCount(int count);
  // The item information of the service "<folder>/<name>.<type>" (or "<name>.<type>"), sent as
  // it is; a file below its iteminfo/ (such as "thumbnail/t.png"); its metadata document.
  void SetItemInfo(const std::string& service, std::string json);
  void SetItemFile(const std::string& service, const std::string& file, std::string body);
  void SetMetadata(const std::string& service, std::string xml, int status = 200);
  // What the last iteminfo/edit of the service received: the "serviceItemInfo" text and the
  // bytes of its "thumbnail" part (none for a form); nothing before the first.
  struct ItemInfoEdit {
    std::string json;
    std::optional<std::string> thumbnail;
  };
  std::optional<ItemInfoEdit> EditedItemInfo(const std::string& service) const;
  // A file of the service's manifest folder ("manifest.json", "initialCacheSettings.json").
  void SetManifestFile(const std::string& service, const std::string& file, std::string body);

  void Reset() override;

 private:
  Reply AnswerFind(const RecordedRequest& request, const Captures&);
  Reply AnswerItem(const RecordedRequest& request, const Captures& captures);
  Reply AnswerRegister(const RecordedRequest& request, const Captures&);
  Reply AnswerUnregister(const RecordedRequest& request, const Captures&);
  Reply AnswerEdit(const RecordedRequest& request, const Captures& captures);
  Reply AnswerRefCount(const RecordedRequest&, const Captures&);
  Reply AnswerValidation(const RecordedRequest&, const Captures&);
  Reply AnswerConfig(const RecordedRequest&, const Captures&);
  Reply AnswerConfigUpdate(const RecordedRequest& request, const Captures&);
  Reply AnswerItemInfo(const RecordedRequest&, const Captures& captures);
  Reply AnswerItemFile(const RecordedRequest&, const Captures& captures);
  Reply AnswerItemInfoEdit(const RecordedRequest& request, const Captures& captures);
  Reply AnswerMetadata(const RecordedRequest&, const Captures& captures);
  Reply AnswerUpload(const RecordedRequest& request, const Captures& captures);
  Reply AnswerManifestFile(const RecordedRequest&, const Captures& captures);

  struct State {
    std::vector<JsonValue> items;
    std::set<std::string> failingParents;
    std::string validation = R"({"status":"success"})";
    std::string config = R"({"blockDataCopy":false})";
    int refCount = 0;
    std::map<std::string, std::string> itemInfos;  // by service
    std::map<std::string, std::string> itemFiles;  // by "<service>/<file>"
    std::map<std::string, ItemInfoEdit> itemInfoEdits;  // by service
    std::map<std::string, Reply> metadata;         // by service
    std::map<std::string, std::string> manifestFiles;  // by "<service>/<file>"
  };
  mutable std::mutex m_mutex;  // m_state; routes run on the server's thread
  State m_state;
};

}  // namespace ltv::test
