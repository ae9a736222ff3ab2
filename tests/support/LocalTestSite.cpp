// The test site's host: its modules, login gate and reset.
#include "support/LocalTestSite.h"

#include "support/JsonReply.h"
#include "support/PortalContentModule.h"
#include "support/PortalItemsModule.h"
#include "support/UploadsModule.h"
#include "support/ServiceAdminModule.h"
#include "support/SpatialDataAdminModule.h"
#include "support/PortalPublishingModule.h"
#include "support/SiteReportsModule.h"
#include "support/SiteSystemModule.h"
#include "support/SiteDataModule.h"

namespace ltv::test {

// The server and base path are initialized before the body runs, so a module's constructor can
// already register routes and ask for URLs. Module<M>() throws for a type not added yet, so a line
// moved above one it depends on fails right here.
LocalTestSite::LocalTestSite(ServerTls tls, std::string basePath)
    : m_base(std::move(basePath)), m_server(tls) {
  // The site's modules, one line each; a module may use those above it.
  Add<CatalogModule>();
  Add<RestCatalogModule>();
  Add<AdminRootModule>();
  Add<PortalModule>();
  Add<SpatialDataServerModule>();
  Add<PortalContentModule>();
  Add<PortalItemsModule>();
  Add<UploadsModule>();
  Add<ServiceAdminModule>();
  Add<SpatialDataAdminModule>();
  Add<PortalPublishingModule>();
  Add<SiteReportsModule>();
  Add<SiteSystemModule>();
  Add<SiteDataModule>();
}

std::string LocalTestSite::Url(std::string_view path) const {
  return m_server.Url(m_base + std::string(path));
}

void LocalTestSite::SetAdminLogin(std::string user, std::string password, std::string token) {
  std::lock_guard lock(m_loginMutex);
  m_login = Login{std::move(user), std::move(password), std::move(token)};
}

std::optional<Reply> LocalTestSite::RefusedByLoginGate(const RecordedRequest& request) const {
  std::lock_guard lock(m_loginMutex);
  // An empty token means that no login is set and everything passes. With token "T1", "Bearer T1"
  // passes, a request without the header gets 499, and any other value, even of another scheme,
  // gets 498.
  if (m_login.token.empty() || request.Header("Authorization") == "Bearer " + m_login.token) {
    return std::nullopt;
  }
  return JsonErrorReply(request.HasHeader("Authorization") ? 498 : 499, "Token Required");
}

std::optional<std::string> LocalTestSite::TokenForLogin(const std::string& user,
                                                        const std::string& password) const {
  std::lock_guard lock(m_loginMutex);
  // The empty token is tested first, so that without a login an empty user and password do not
  // match the empty defaults.
  if (m_login.token.empty() || user != m_login.user || password != m_login.password) {
    return std::nullopt;
  }
  return m_login.token;
}

// The log is cleared last, and the inner scope releases the login lock before that. The emptied
// token opens the gate again.
void LocalTestSite::Reset() {
  for (const std::unique_ptr<SiteModule>& module : m_modules) module->Reset();
  {
    std::lock_guard lock(m_loginMutex);
    m_login = Login{};
  }
  m_server.ClearLog();
}

}  // namespace ltv::test
