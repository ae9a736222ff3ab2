// The administration of the test site's spatial data server (SpatialDataServerModule): data
// sources, data source mappings, feature services with their run state, and the licence, kept
// as state, under <base>/vdp/admin and behind the site's login gate. Either kind of server: a
// data source server or a mapping server ("Java VDP"), which the server-information answer
// names.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/JsonReply.h"
#include "support/SiteModule.h"

namespace ltv::test {

class SpatialDataServerModule;

class SpatialDataAdminModule final : public SiteModule {
 public:
  enum class Kind { DataSourceServer, MappingServer };

  struct DataSource {
    std::string description, server, database, userName;
    bool useDatabaseAuthentication = false;
  };
  struct Mapping {
    std::string serverName, databaseName, userName, datasourceName;
  };
  struct Service {
    JsonValue json;  // the definition as created or last edited, with its name and type
    bool started = false;
  };

  explicit SpatialDataAdminModule(LocalTestSite& site);

  // Which kind of server the server-information answer (version 11.1) names.
  void SetKind(Kind kind);
  void AddDataSource(const std::string& name, DataSource dataSource);
  void AddMapping(Mapping mapping);
  // A service under its full name ("Cad/Parcels" in a folder) and type; `json` is its service
  // JSON, whose "adminServiceInfo" gets that name, the type and the run state when answered.
  void AddService(const std::string& fullName, const std::string& type, JsonValue json,
                  bool started);
  // The answer of "<admin>/license"; {"edition":{...}} by default.
  void SetLicense(JsonValue answer);

  std::vector<std::string> DataSourceNames() const;
  std::vector<Mapping> Mappings() const;
  // The service of that full name and type; nothing when there is none.
  std::optional<Service> FindService(const std::string& fullName, const std::string& type) const;

  void Reset() override;

 private:
  Reply AnswerDataSources(const RecordedRequest& request, const Captures&);
  Reply AnswerDataSource(const RecordedRequest& request, const Captures& captures);
  Reply AnswerMetadata(const RecordedRequest& request, const Captures& captures);
  Reply CreateDataSource(const RecordedRequest& request, const Captures&);
  Reply DeleteDataSource(const RecordedRequest& request, const Captures& captures);
  Reply ValidateDataSource(const RecordedRequest& request, const Captures&);
  Reply CreateMapping(const RecordedRequest& request, const Captures&);
  Reply ListMappings(const RecordedRequest& request, const Captures&);
  Reply DeleteMapping(const RecordedRequest& request, const Captures&);
  Reply ValidateMapping(const RecordedRequest& request, const Captures&);
  Reply AnswerLicense(const RecordedRequest& request, const Captures&);
  Reply ListServices(const RecordedRequest& request, const Captures& captures);
  Reply CreateService(const RecordedRequest& request, const Captures& captures);
  Reply AnswerService(const RecordedRequest& request, const Captures& captures);
  Reply ChangeService(const RecordedRequest& request, const Captures& captures);

  // The service JSON as the server answers it: name, type and run state in "adminServiceInfo".
  static JsonValue Described(const std::string& key, const Service& service);

  struct State {
    std::map<std::string, DataSource> dataSources;
    std::vector<Mapping> mappings;
    std::map<std::string, Service> services;  // by "<full name>.<type>"
    JsonValue license = {{"edition",
                          {{"canExpire", true},
                           {"name", "Standard"},
                           {"version", "11.1"},
                           {"expiration", 1798761600000}}}};
  };
  SpatialDataServerModule& m_server;
  mutable std::mutex m_mutex;  // m_state; routes run on the server's thread
  State m_state;
};

}  // namespace ltv::test
