// The site's reports on its services and its clusters, behind the site's login gate: the folder
// reports (<base>/admin/services[/<folder>]/report/) and a service's status
// (<base>/admin/services/[<folder>/]<name>.<type>/status/), its statistics and indexing status, both built from the services of
// ServiceAdminModule unless a test sets the answer; whether a service exists
// (<base>/admin/services/exists) and may be created (<base>/admin/services/canCreateService/);
// the REST answer cache cleared; the clusters that the requests create, change and delete (<base>/admin/clusters/...).
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/JsonReply.h"
#include "support/SiteModule.h"

namespace ltv::test {

class SiteReportsModule final : public SiteModule {
 public:
  explicit SiteReportsModule(LocalTestSite& site);

  struct Cluster {
    std::string name;
    JsonValue protocol;  // the protocol fields last sent, as a "clusterProtocol" object
    std::vector<std::string> machines;
  };

  // The answer of the report of `folder` ("" for the root), as a JSON text, instead of the one
  // built from the services.
  void SetReport(const std::string& folder, std::string json);
  // The answer of the status of folder/name.type (name alone in the root), as a JSON text.
  void SetStatus(const std::string& fullName, const std::string& type, std::string json);
  // The answer of the statistics, the indexing status or the registered folders ("statistics",
  // "indexingStatus", "registerFolders") of folder/name.type, as a JSON text; by default {} (the
  // registered folders: what registerFolders last received).
  void SetServiceAnswer(const std::string& what, const std::string& fullName,
                        const std::string& type, std::string json);
  // How often a REST answer cache was cleared (<base>/rest/admin/cache/clear/ for the site,
  // <base>/admin/system/handlers/rest/cache/clear for one service).
  int RestCacheClears() const;
  // The next canCreateService is refused with this site error code and message.
  void RefuseCreation(int code, std::string message);
  // The answer of the cluster list, as a JSON text, instead of the clusters held.
  void SetClustersAnswer(std::string json);
  std::vector<Cluster> Clusters() const;

  void Reset() override;

 private:
  Reply AnswerReport(const RecordedRequest& request, const Captures& captures);
  Reply AnswerStatus(const RecordedRequest& request, const Captures& captures);
  Reply AnswerExists(const RecordedRequest& request, const Captures&);
  Reply AnswerCanCreate(const RecordedRequest& request, const Captures&);
  Reply AnswerServiceAnswer(const RecordedRequest& request, const Captures& captures);
  Reply AnswerClearRestCache(const RecordedRequest& request, const Captures&);
  Reply AnswerClusters(const RecordedRequest& request, const Captures&);
  Reply AnswerCreateCluster(const RecordedRequest& request, const Captures&);
  Reply AnswerDeleteCluster(const RecordedRequest& request, const Captures& captures);
  Reply AnswerEditProtocol(const RecordedRequest& request, const Captures& captures);
  Reply AnswerAddMachines(const RecordedRequest& request, const Captures& captures);
  Reply AnswerRemoveMachines(const RecordedRequest& request, const Captures& captures);
  Reply ChangeClusterMachines(const RecordedRequest& request, const Captures& captures, bool add);

  struct State {
    std::map<std::string, std::string> reports;
    std::map<std::string, std::string> statuses;
    std::map<std::string, std::string> serviceAnswers;
    int restCacheClears = 0;
    std::optional<std::pair<int, std::string>> creationRefusal;
    std::string clustersAnswer;
    std::vector<Cluster> clusters;
  };
  Cluster* Find(const std::string& name);

  mutable std::mutex m_mutex;  // m_state; routes run on the server's thread
  State m_state;
};

}  // namespace ltv::test
