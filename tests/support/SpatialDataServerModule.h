// A spatial data server beside the site, under <base>/vdp: its administration root
// <base>/vdp/admin (and <base>/vdp/admin/) behind the site's login gate, default
// {"currentVersion":11.1}; its "serverType" member says which kind of server it is. (The site's
// own admin root, AdminRootModule, can play one too, as older tests have it do.)
#pragma once

#include <mutex>
#include <string>

#include "support/SiteModule.h"

namespace ltv::test {

class SpatialDataServerModule final : public SiteModule {
 public:
  explicit SpatialDataServerModule(LocalTestSite& site);

  // The server's path under the site: "/vdp".
  static constexpr const char* kPath = "/vdp";

  void SetRootAnswer(std::string json);

  void Reset() override;

 private:
  Reply AnswerRoot(const RecordedRequest& request, const Captures&);

  struct State {
    std::string root = R"({"currentVersion":11.1})";
  };
  mutable std::mutex m_mutex;  // m_state; routes run on the server's thread
  State m_state;
};

}  // namespace ltv::test
