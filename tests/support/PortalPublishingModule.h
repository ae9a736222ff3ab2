// Publishing on the test portal, with scripted outcomes: the item upload in parts (addItem,
// addPart, commit) and the item's unpacking status under sharing/rest/content/users/<user>/,
// the publish request (root or folder) and the publishing jobs' status under
// sharing/content/users/<user>/items/<id>/status?jobid=<job>, and the overwrite update.
//
// An uploaded item becomes a "Service Definition" item of the content module; a publish with
// no scripted answer makes a map service and a feature service item there, each with a job
// ("job-map-<n>", "job-fs-<n>") that answers "completed" unless the test scripts it.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/JsonReply.h"
#include "support/SiteModule.h"

namespace ltv::test {

class PortalPublishingModule final : public SiteModule {
 public:
  explicit PortalPublishingModule(LocalTestSite& site);

  struct UploadedItem {
    std::string id;
    std::string owner;
    std::string folderId;  // empty: the root folder
    std::string title;
    std::string fileName;
    std::string bytes;  // the parts' contents in the order they came
    int parts = 0;
    bool committed = false;
  };
  std::vector<UploadedItem> Uploads() const;

  // The unpacking states the status queries get in turn, the last one repeated ("" gives a
  // status that is empty). Default: {"completed"}.
  void SetUnpackingStatuses(std::vector<std::string> statuses);
  // The publish answer, sent as it is and making no items (nothing: the default services).
  void SetPublishAnswer(std::optional<JsonValue> answer);
  // The answers a job's status requests get in turn, the last one repeated; a null value
  // gets a server error (no answer). A job without a script answers "completed".
  void SetJobAnswers(const std::string& jobId, std::vector<JsonValue> answers);
  // The ids the default publish gives its services next.
  std::string NextMapItemId() const;
  std::string NextFeatureItemId() const;

  void Reset() override;

 private:
  Reply AnswerAddItem(const RecordedRequest& request, const Captures& captures);
  Reply AnswerAddPart(const RecordedRequest& request, const Captures& captures);
  Reply AnswerCommit(const RecordedRequest& request, const Captures& captures);
  Reply AnswerItemStatus(const RecordedRequest& request, const Captures& captures);
  Reply AnswerPublish(const RecordedRequest& request, const Captures& captures);
  Reply AnswerJobStatus(const RecordedRequest& request, const Captures& captures);
  Reply AnswerUpdate(const RecordedRequest& request, const Captures& captures);

  struct State {
    std::vector<UploadedItem> uploads;
    std::vector<std::string> unpacking{"completed"};
    std::size_t unpackingAsked = 0;
    std::optional<JsonValue> publishAnswer;
    std::map<std::string, std::vector<JsonValue>> jobs;
    std::map<std::string, std::size_t> jobAsked;
    int published = 0;
  };
  mutable std::mutex m_mutex;  // m_state; routes run on the server's thread
  State m_state;
};

}  // namespace ltv::test
