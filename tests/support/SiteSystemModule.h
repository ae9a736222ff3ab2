// The site's machines (those in no cluster at <base>/admin/clusters/getAvailableMachines/),
// server directories and system settings, behind the site's login gate:
// machines registered, edited, read, listed, unregistered and their run state (read from the
// service module) (<base>/admin/machines/...), server
// directories (<base>/admin/system/directories/...), the configuration store
// (<base>/admin/system/configstore/), the log settings (<base>/admin/logs/settings/) and the
// system properties (<base>/admin/system/properties/) and the licence information
// (<base>/admin/system/licenses/). A test can replace the answer of any of
// these paths with a JSON text of its own.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/JsonReply.h"
#include "support/SiteModule.h"

namespace ltv::test {

class SiteSystemModule final : public SiteModule {
 public:
  explicit SiteSystemModule(LocalTestSite& site);

  struct Machine {
    std::string name;
    std::string adminUrl;
    std::string platform = "Linux";
    NameValues ports;  // in the order they were given
  };

  void AddMachine(std::string name, std::string adminUrl, NameValues ports = {});
  std::vector<Machine> Machines() const;
  // A directory as the site lists it (its members in the site's order).
  void AddDirectory(JsonValue directory);
  std::vector<JsonValue> Directories() const;
  // What the configuration store, log settings and system properties hold now.
  JsonValue ConfigStore() const;
  JsonValue LogSettings() const;
  JsonValue SystemProperties() const;
  // The messages a directory registration answers with.
  void SetRegistrationMessages(std::vector<std::string> messages);
  // Every later request to `path` (under the base path, exact) gets `json`, until Reset.
  void SetAnswer(const std::string& path, std::string json);

  void Reset() override;

 private:
  using M = SiteSystemModule;

  Reply AnswerRegisterMachine(const RecordedRequest& request, const Captures& captures);
  Reply AnswerMachines(const RecordedRequest& request, const Captures& captures);
  Reply AnswerMachine(const RecordedRequest& request, const Captures& captures);
  Reply AnswerEditMachine(const RecordedRequest& request, const Captures& captures);
  Reply AnswerUnregisterMachine(const RecordedRequest& request, const Captures& captures);
  Reply AnswerMachineStatus(const RecordedRequest& request, const Captures& captures);
  Reply AnswerAvailableMachines(const RecordedRequest& request, const Captures& captures);
  Reply AnswerDirectories(const RecordedRequest& request, const Captures& captures);
  Reply AnswerRegisterDirectory(const RecordedRequest& request, const Captures& captures);
  Reply AnswerEditDirectory(const RecordedRequest& request, const Captures& captures);
  Reply AnswerUnregisterDirectory(const RecordedRequest& request, const Captures& captures);
  Reply AnswerConfigStore(const RecordedRequest& request, const Captures& captures);
  Reply AnswerEditConfigStore(const RecordedRequest& request, const Captures& captures);
  Reply AnswerLogSettings(const RecordedRequest& request, const Captures& captures);
  Reply AnswerEditLogSettings(const RecordedRequest& request, const Captures& captures);
  Reply AnswerSystemProperties(const RecordedRequest& request, const Captures& captures);
  Reply AnswerUpdateSystemProperties(const RecordedRequest& request, const Captures& captures);
  Reply AnswerLicenses(const RecordedRequest& request, const Captures& captures);

  // The gate's refusal or the test's own answer for this path; nothing otherwise.
  std::optional<Reply> Intercept(const RecordedRequest& request) const;

  struct State {
    std::vector<Machine> machines;
    std::vector<JsonValue> directories;
    JsonValue configStore;
    JsonValue logSettings;
    JsonValue systemProperties;
    std::vector<std::string> registrationMessages;
    std::map<std::string, std::string> answers;
  };
  static State NewState();

  mutable std::mutex m_mutex;
  State m_state;
};

}  // namespace ltv::test
