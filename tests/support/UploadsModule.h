// The uploads of the test site: the site's own uploads area under <base>/admin/uploads (behind the
// login gate) and the uploads of a service under <base>/rest/services/{name}/{type}/uploads. It
// keeps every item with the parts it received, so a test can compare the committed bytes with
// the file, and fails a chosen part a scripted number of times.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/SiteModule.h"

namespace ltv::test {

// One part as the site received it.
struct ReceivedPart {
  std::string filename;  // the file name the part declared
  std::string content;   // its first RecordedPart::kKeptBytes bytes
  std::uint64_t size = 0;
};

// One item of an uploads area.
struct UploadRecord {
  std::string id;
  std::string name;
  std::string description;
  std::string service;  // "<name>/<type>", or "" for the site's own uploads area
  bool committed = false;
  std::map<int, ReceivedPart> parts;  // by part number
  std::vector<int> committedParts;    // the commit's list, in its order
  std::string content;                // a whole-file upload's bytes, or the committed parts'
  std::uint64_t size = 0;
};

class UploadsModule final : public SiteModule {
 public:
  explicit UploadsModule(LocalTestSite& site);

  // The next item made gets this id (then the ids go on as "i1", "i2", ...).
  void SetNextItemId(std::string id);
  // Part `partNumber` of any item fails `times` more times (a JSON error 500).
  void FailPart(int partNumber, int times);
  // The services' "maxUploadFileSize" in megabytes; nothing: the info answer has no such member.
  void SetMaxUploadFileSize(std::optional<long long> megabytes);
  // An item the site holds (as if uploaded earlier).
  void AddItem(UploadRecord item);

  std::optional<UploadRecord> Item(const std::string& id) const;
  std::vector<UploadRecord> Items() const;

  void Reset() override;

 private:
  Reply AnswerUpload(const RecordedRequest& request, const Captures& captures);
  Reply AnswerRegister(const RecordedRequest& request, const Captures& captures);
  Reply AnswerUploadPart(const RecordedRequest& request, const Captures& captures);
  Reply AnswerParts(const RecordedRequest& request, const Captures& captures);
  Reply AnswerCommit(const RecordedRequest& request, const Captures& captures);
  Reply AnswerList(const RecordedRequest& request, const Captures& captures);
  Reply AnswerItem(const RecordedRequest& request, const Captures& captures);
  Reply AnswerDelete(const RecordedRequest& request, const Captures& captures);
  Reply AnswerInfo(const RecordedRequest& request, const Captures& captures);

  // The admin routes pass the login gate; the service routes are public.
  std::optional<Reply> Refused(const RecordedRequest& request, const Captures& captures) const;
  std::string NewItemId();  // under m_mutex
  // Gives `item` a new id, the request's description and the service, keeps it and answers it.
  Reply StoreNewItem(const RecordedRequest& request, const Captures& captures, UploadRecord item);

  struct State {
    std::map<std::string, UploadRecord> items;
    std::vector<std::string> order;  // ids in the order made
    std::string nextId;
    int counter = 0;
    std::map<int, int> failures;  // part number -> failures left
    std::optional<long long> maxUploadFileSize;
  };
  mutable std::mutex m_mutex;  // m_state; routes run on the server's thread
  State m_state;
};

}  // namespace ltv::test
