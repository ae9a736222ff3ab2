// The site's services under administration, behind the site's login gate: folders and services
// that the requests create, change, start, stop, rename and delete (<base>/admin/services/...),
// the service and extension types (<base>/admin/services/types/...), users' privileges
// (<base>/admin/security/users/getPrivilege), clusters and machines started and stopped
// (<base>/admin/clusters/<name>/start/, <base>/admin/machines/<name>/stop/, ...), and answers a
// test scripts for the next request to a path (an "error" status, a 500, a time-out). The
// version the site reports is the admin root's (AdminRootModule::SetRootAnswer).
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/JsonReply.h"
#include "support/SiteModule.h"

namespace ltv::test {

class ServiceAdminModule final : public SiteModule {
 public:
  explicit ServiceAdminModule(LocalTestSite& site);

  struct Service {
    std::string folder;  // "" for the root
    std::string name;
    std::string type;
    std::string state = "STOPPED";  // "STARTED" once started
    JsonValue json;                 // the admin service JSON last created or written
  };
  struct Folder {
    std::string name;
    std::string description = "None";
    std::string webEncrypted = "false";
  };

  void AddFolder(const std::string& name);
  // A stopped service whose admin service JSON names it and its type.
  void AddService(const std::string& folder, const std::string& name, const std::string& type);
  std::vector<Folder> Folders() const;
  std::vector<Service> Services() const;
  std::optional<Service> FindService(const std::string& folder, const std::string& name,
                                     const std::string& type) const;
  // The "folders" field that registerFolders last received for folder/name.type, as sent.
  std::string RegisteredFolders(const std::string& fullName, const std::string& type) const;
  // "STARTED", "STOPPED", or "" for one never started or stopped.
  std::string ClusterState(const std::string& cluster) const;
  std::string MachineState(const std::string& machine) const;

  // The answers of the type reads, as JSON texts.
  void SetServiceTypes(std::string json);
  void SetExtensionTypes(const std::string& serviceType, std::string json);
  void SetCustomExtensionTypes(std::string json);
  // The privilege word the site gives `user` (by default "admin" has "ADMINISTER").
  void SetPrivilege(const std::string& user, std::string privilege);

  // The next request to `path` (under the base path, exact) gets `reply` instead, once.
  void ScriptNext(const std::string& path, Reply reply);
  // Scripted failures: the site's {"status":"error"} answer, an HTTP 500, and an answer that
  // comes only after `delayMs`.
  static Reply ErrorStatusReply(const std::string& message);
  static Reply ServerErrorReply();
  static Reply SlowReply(int delayMs);

  void Reset() override;

 private:
  Reply AnswerListing(const RecordedRequest& request, const Captures&);
  Reply AnswerFolderInfo(const RecordedRequest& request, const Captures& captures);
  // A service's own admin URL in a folder: only what a test scripted for it.
  Reply AnswerScriptedOnly(const RecordedRequest& request, const Captures& captures);
  Reply AnswerCreateFolder(const RecordedRequest& request, const Captures&);
  Reply AnswerDeleteFolder(const RecordedRequest& request, const Captures& captures);
  Reply AnswerEditFolder(const RecordedRequest& request, const Captures& captures);
  Reply AnswerCreateService(const RecordedRequest& request, const Captures& captures);
  Reply AnswerService(const RecordedRequest& request, const Captures& captures);
  Reply AnswerStart(const RecordedRequest& request, const Captures& captures);
  Reply AnswerStop(const RecordedRequest& request, const Captures& captures);
  Reply AnswerEdit(const RecordedRequest& request, const Captures& captures);
  Reply AnswerDelete(const RecordedRequest& request, const Captures& captures);
  Reply AnswerRegisterFolders(const RecordedRequest& request, const Captures& captures);
  Reply AnswerRename(const RecordedRequest& request, const Captures& captures);
  Reply AnswerServiceTypes(const RecordedRequest& request, const Captures&);
  Reply AnswerCustomExtensionTypes(const RecordedRequest& request, const Captures&);
  Reply AnswerExtensionTypes(const RecordedRequest& request, const Captures& captures);
  Reply AnswerPrivilege(const RecordedRequest& request, const Captures&);
  Reply AnswerClusterStart(const RecordedRequest& request, const Captures& captures);
  Reply AnswerClusterStop(const RecordedRequest& request, const Captures& captures);
  Reply AnswerMachineStart(const RecordedRequest& request, const Captures& captures);
  Reply AnswerMachineStop(const RecordedRequest& request, const Captures& captures);

  struct State {
    std::vector<Folder> folders;
    std::vector<Service> services;  // in the order they were created
    std::map<std::string, std::string> registered;
    std::map<std::string, std::string> clusters;
    std::map<std::string, std::string> machines;
    std::string serviceTypes;
    std::map<std::string, std::string> extensionTypes;
    std::string customExtensionTypes;
    std::map<std::string, std::string> privileges{{"admin", "ADMINISTER"}};
    std::map<std::string, Reply> scripted;
  };
  static State NewState();
  // The scripted reply for the request's path, taken off the script; or what the gate refuses.
  std::optional<Reply> Intercept(const RecordedRequest& request);
  Service* Find(const Captures& captures);
  Reply SetRunState(const RecordedRequest& request, std::map<std::string, std::string>& states,
                    const Captures& captures, const char* state);

  mutable std::mutex m_mutex;  // m_state; routes run on the server's thread
  State m_state;
};

}  // namespace ltv::test
