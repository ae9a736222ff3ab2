// The portal's hosted items and their hosting server on the test site, with state. On the portal:
// an item's description (sharing/rest/content/items/<id>/) and thumbnail below its "info/", its
// metadata.xml and tilingservice.xml (404 until set), its multipart update, an item's sharing
// (sharing/content/users/<user>/items/<id>/) and the share and stop-sharing requests, which change
// it. On a hosting server (another LocalTestSite beside the portal): a service's JSON below
// lintra/rest/services/<folder>/<name>/<type> and lintra/admin/services/<name>.<type>, its edits
// (…/<name>.<type>/edit, which set the scale range), its refresh, and its jobs below
// lintra/admin/services/<name>.<type>/jobs.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/JsonReply.h"
#include "support/SiteModule.h"

namespace ltv::test {

class PortalItemsModule final : public SiteModule {
 public:
  explicit PortalItemsModule(LocalTestSite& site);

  // The "sharing" object an item's read answers (default {"access":"private","groups":[]}).
  void SetSharing(const std::string& itemId, JsonValue sharing);
  JsonValue Sharing(const std::string& itemId) const;
  // What every service JSON request answers (default {"minScale":0,"maxScale":0}); an edit with
  // "minScale" and "maxScale" sets those two members.
  void SetServiceJson(JsonValue json);
  JsonValue ServiceJson() const;
  // An item's description answer and the files of its information folder ("thumbnail/t.png",
  // "metadata/metadata.xml", "tilingservice.xml"); a file not set gets 404.
  void SetItem(const std::string& itemId, JsonValue description);
  void SetInfoFile(const std::string& itemId, const std::string& path, std::string bytes);
  // The job ids a jobs list names (default "j1", "j2").
  void SetJobs(std::vector<std::string> jobs);

  void Reset() override;

 private:
  Reply AnswerItem(const RecordedRequest& request, const Captures& captures);
  Reply AnswerInfoFile(const RecordedRequest& request, const Captures& captures);
  Reply AnswerUpdate(const RecordedRequest& request, const Captures& captures);
  Reply AnswerSharing(const RecordedRequest& request, const Captures& captures);
  Reply AnswerShare(const RecordedRequest& request, const Captures& captures);
  Reply AnswerUnshare(const RecordedRequest& request, const Captures& captures);
  Reply AnswerServiceJson(const RecordedRequest& request, const Captures& captures);
  Reply AnswerEdit(const RecordedRequest& request, const Captures& captures);
  Reply AnswerSuccess(const RecordedRequest& request, const Captures& captures);
  Reply AnswerJobs(const RecordedRequest& request, const Captures& captures);
  Reply AnswerJob(const RecordedRequest& request, const Captures& captures);
  Reply AnswerJobResource(const RecordedRequest& request, const Captures& captures);

  struct State {
    std::map<std::string, JsonValue> sharing;
    std::map<std::string, JsonValue> items;
    std::map<std::string, std::string> infoFiles;  // by "<id>/<path>"
    JsonValue serviceJson = JsonValue{{"minScale", 0}, {"maxScale", 0}};
    std::vector<std::string> jobs{"j1", "j2"};
  };
  mutable std::mutex m_mutex;  // m_state; routes run on the server's thread
  State m_state;
};

}  // namespace ltv::test
