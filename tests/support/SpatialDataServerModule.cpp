// The spatial data server of the test site.
#include "support/SpatialDataServerModule.h"

#include "support/JsonReply.h"
#include "support/LocalTestSite.h"

namespace ltv::test {

// Answers the administration root, with or without a trailing slash, with one stored JSON text
// once the login gate lets the request through. A mutex guards the text, as tests replace it while
// requests read it.
SpatialDataServerModule::SpatialDataServerModule(LocalTestSite& site) : SiteModule(site) {
  static const Route<SpatialDataServerModule> kRoutes[] = {
      {"", "/vdp/admin", &SpatialDataServerModule::AnswerRoot},
      {"", "/vdp/admin/", &SpatialDataServerModule::AnswerRoot},
  };
  AddRoutes(this, kRoutes);
}

void SpatialDataServerModule::SetRootAnswer(std::string json) {
  std::lock_guard lock(m_mutex);
  m_state.root = std::move(json);
}

void SpatialDataServerModule::Reset() {
  std::lock_guard lock(m_mutex);
  // A fresh State also drops the server kind that SpatialDataAdminModule::SetKind wrote.
  m_state = State{};
}

Reply SpatialDataServerModule::AnswerRoot(const RecordedRequest& request, const Captures&) {
  if (auto refused = Site().RefusedByLoginGate(request)) return *refused;
  std::lock_guard lock(m_mutex);
  return JsonTextReply(m_state.root);
}

}  // namespace ltv::test
