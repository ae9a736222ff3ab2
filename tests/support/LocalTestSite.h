// The one stateful local test site over LocalHttpServer (HTTP or HTTPS). The site is a host: it
// owns the server, the base path every resource sits under, the TLS choice, the login gate of
// its administration, the request log and Reset. Each family of resources is a module of its
// own (a SiteModule with its own state, lock and route table): the SOAP catalog, the REST root
// and catalog with the services' info resources, the administration root, the portal and a
// spatial data server.
//
// How to add a module: write tests/support/<Family>Module.{h,cpp} with a class deriving from
// SiteModule whose constructor takes the LocalTestSite& (it may keep references to modules added
// before it, site.Module<M>()) and adds its routes with AddRoutes(this, kRoutes), a static table
// of {method or "", path under the base path, exact or with "{name}" captures, member answering
// (request, captures)}; it guards its state with its own mutex and its Reset restores a new
// site's state. Then add one line, `Add<FamilyModule>();`, to the list in the LocalTestSite
// constructor (its #include beside it in LocalTestSite.cpp). Tests include the module's header
// and reach it with site.Module<FamilyModule>().
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/AdminRootModule.h"
#include "support/CatalogModule.h"
#include "support/LocalHttpServer.h"
#include "support/PortalModule.h"
#include "support/RestCatalogModule.h"
#include "support/SiteModule.h"
#include "support/SpatialDataServerModule.h"

namespace ltv::test {

class LocalTestSite {
 public:
  // `basePath` ("" or "/instance") prefixes every resource of the site.
  explicit LocalTestSite(ServerTls tls = ServerTls::None, std::string basePath = "");
  LocalTestSite(const LocalTestSite&) = delete;
  LocalTestSite& operator=(const LocalTestSite&) = delete;

  LocalHttpServer& Server() { return m_server; }
  const LocalHttpServer& Server() const { return m_server; }
  // The base path that prefixes every resource ("" or "/instance").
  const std::string& BasePath() const { return m_base; }
  // The site's URL (server URL and base path) followed by `path`.
  std::string Url(std::string_view path = "") const;

  // The site's module of type M (every site has each module of the list in its constructor).
  template <class M>
  M& Module() const {
    for (const std::unique_ptr<SiteModule>& module : m_modules) {
      if (auto* found = dynamic_cast<M*>(module.get())) return *found;
    }
    throw std::logic_error("the test site has no such module");
  }
  CatalogModule& Catalog() const { return Module<CatalogModule>(); }
  RestCatalogModule& RestCatalog() const { return Module<RestCatalogModule>(); }
  AdminRootModule& AdminRoot() const { return Module<AdminRootModule>(); }
  PortalModule& Portal() const { return Module<PortalModule>(); }
  SpatialDataServerModule& SpatialDataServer() const { return Module<SpatialDataServerModule>(); }

  // The login gate of the administration: once a login is given, the admin root answers only
  // requests with "Bearer <token>", and the token protocol gives `token` for that login.
  void SetAdminLogin(std::string user, std::string password, std::string token);
  // The JSON error a request that does not pass the gate gets (499 without a token, 498 with
  // another); nothing when it passes.
  std::optional<Reply> RefusedByLoginGate(const RecordedRequest& request) const;
  // The token for this login; nothing when no login is set or it is another.
  std::optional<std::string> TokenForLogin(const std::string& user,
                                           const std::string& password) const;

  // Back to the defaults of a new site (every module, the gate), with an empty log.
  void Reset();
  void ClearLog() { m_server.ClearLog(); }

  // The older entry points, kept as forwarders to the modules for the tests written before
  // them; new tests use the modules.
  std::string CatalogPath() const { return m_base + CatalogModule::kPath; }
  std::string CatalogUrl() const { return Url(CatalogModule::kPath); }
  void SetMessageVersion(std::string text) { Catalog().SetMessageVersion(std::move(text)); }
  void SetMessageFormats(std::string text) { Catalog().SetMessageFormats(std::move(text)); }
  void SetTokenServiceUrl(std::optional<std::string> url) {
    Catalog().SetTokenServiceUrl(std::move(url));
  }
  void SetRequiresTokens(bool required) { Catalog().SetRequiresTokens(required); }
  void AddFolder(const std::string& folder) { Catalog().AddFolder(folder); }
  void AddService(const std::string& folder, SiteService service) {
    Catalog().AddService(folder, std::move(service));
  }
  void SetCatalogAbsent(int status) { Catalog().SetAbsent(status); }
  void SetCatalogAnswersNonXml(bool nonXml) { Catalog().SetAnswersNonXml(nonXml); }
  void RedirectCatalog(std::string location, int status = 302) {
    Catalog().Redirect(std::move(location), status);
  }
  void FaultOn(std::string method) { Catalog().FaultOn(std::move(method)); }
  std::vector<CatalogCall> CatalogCalls() const { return Catalog().Calls(); }
  void SetInfo(std::string json) { RestCatalog().SetInfo(std::move(json)); }
  void SetServiceInfo(const std::string& name, const std::string& type, const std::string& leaf,
                      int status, std::string body, std::string contentType = "application/json") {
    RestCatalog().SetServiceInfo(name, type, leaf, status, std::move(body),
                                 std::move(contentType));
  }
  std::string ServiceInfoPath(const std::string& name, const std::string& type,
                              const std::string& leaf) const {
    return RestCatalog().ServiceInfoPath(name, type, leaf);
  }
  void SetAdminAnswer(std::string json) { AdminRoot().SetRootAnswer(std::move(json)); }
  void SetPublicKeyAnswer(std::string json) { AdminRoot().SetPublicKeyAnswer(std::move(json)); }
  void SetSupportsSsl(bool supports) { AdminRoot().SetSupportsSsl(supports); }
  void SetPortalSecretKey(std::string key) { AdminRoot().SetPortalSecretKey(std::move(key)); }
  void SetPortalSelf(std::string json) { Portal().SetSelf(std::move(json)); }
  // The portal secret key goes to the admin root, the rest to the portal.
  void SetFederation(std::string key, std::string requestToken, std::vector<std::string> adminUrls,
                     std::string serverToken) {
    AdminRoot().SetPortalSecretKey(std::move(key));
    Portal().SetFederation(std::move(requestToken), std::move(adminUrls), std::move(serverToken));
  }

 private:
  template <class M>
  void Add() {
    m_modules.push_back(std::make_unique<M>(*this));
  }

  struct Login {
    std::string user, password, token;
  };

  std::vector<std::unique_ptr<SiteModule>> m_modules;
  std::string m_base;
  mutable std::mutex m_loginMutex;  // m_login; routes run on the server's thread
  Login m_login;
  // Last, so that the server and its thread stop before what the routes use goes away.
  LocalHttpServer m_server;
};

}  // namespace ltv::test
