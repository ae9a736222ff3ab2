// Routes of a test-site module go to the site's server under its base path.
#include "support/SiteModule.h"

#include "support/LocalTestSite.h"

namespace ltv::test {

void SiteModule::AddRoute(std::string method, const std::string& path, CapturingHandler handler) {
  m_site.Server().Route(std::move(method), m_site.BasePath() + path, std::move(handler));
}

}  // namespace ltv::test
