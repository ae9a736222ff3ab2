// The site's REST root and catalog: <base>/rest/info and <base>/rest answer the "info" answer;
// <base>/rest/services (also with a trailing "/") answers the info answer's members with the
// catalog's "folders" and the root's "services" ({"name","type"}, "url" and "capabilities" when
// the service has them); <base>/rest/services/<folder> answers that folder's services. A
// service's "info" resources: <base>/rest/services/<name>/<type>/info/<leaf>.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "support/SiteModule.h"

namespace ltv::test {

class CatalogModule;

class RestCatalogModule final : public SiteModule {
 public:
  // Lists the folders and services of the site's CatalogModule.
  explicit RestCatalogModule(LocalTestSite& site);

  // The "info" answer (default {"currentVersion":11.1}).
  void SetInfo(std::string json);
  // A service's "info" resource ("iteminfo", "iteminfo/thumbnail/thumbnail.png", "metadata")
  // answers `body` with `status`.
  void SetServiceInfo(const std::string& name, const std::string& type, const std::string& leaf,
                      int status, std::string body, std::string contentType = "application/json");
  // Its path on the server (base path included).
  std::string ServiceInfoPath(const std::string& name, const std::string& type,
                              const std::string& leaf) const;

  void Reset() override;

 private:
  Reply AnswerInfo(const RecordedRequest&, const Captures&);
  Reply AnswerRoot(const RecordedRequest&, const Captures&);
  Reply AnswerFolder(const RecordedRequest&, const Captures& captures);
  Reply AnswerListing(const std::string& folder);

  struct State {
    std::string info = R"({"currentVersion":11.1})";
    std::map<std::string, Reply> serviceInfo;  // path to answer
  };
  CatalogModule& m_catalog;
  mutable std::mutex m_mutex;  // m_state; routes run on the server's thread
  State m_state;
};

}  // namespace ltv::test
