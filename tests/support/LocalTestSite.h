// The one stateful local test site over LocalHttpServer (HTTP or HTTPS): the SOAP service
// catalog and the REST "info" answer of a site, with switches for the ways a site misbehaves
// and a log of the catalog messages that arrived; the site's administration (its root, public
// key, token service and security configuration), which a spatial data server's admin root
// shares; and a portal's self description, federated servers and server tokens. Further site
// resources are added to this class as routes of its server.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/LocalHttpServer.h"

namespace ltv::test {

// One entry of the catalog.
struct SiteService {
  std::string name;
  std::string type;
  std::string url;
  std::string parentType;
  std::string capabilities;
  std::string description;
};

// One catalog message as it arrived.
struct CatalogCall {
  std::string method;            // local name of the body's element
  std::string messageNamespace;  // its namespace
  NameValues parameters;         // its child elements, texts unescaped
  std::string soapAction;        // the SOAPAction header
  bool hasSoapAction = false;
  RecordedRequest request;
};

class LocalTestSite {
 public:
  // `basePath` ("" or "/instance") prefixes every resource of the site.
  explicit LocalTestSite(ServerTls tls = ServerTls::None, std::string basePath = "");

  LocalHttpServer& Server() { return m_server; }
  // The base path that prefixes every resource ("" or "/instance").
  const std::string& BasePath() const { return m_base; }
  // The site's URL (server URL and base path) followed by `path`.
  std::string Url(std::string_view path = "") const;
  // The SOAP service catalog: <base>/services.
  std::string CatalogPath() const { return m_base + "/services"; }
  std::string CatalogUrl() const { return Url("/services"); }

  // What the catalog answers (defaults: version "10.3", formats
  // "quorServiceCatalogMessageFormatSoapOrBin", no token service URL, tokens not required).
  void SetMessageVersion(std::string text);
  void SetMessageFormats(std::string text);
  void SetTokenServiceUrl(std::optional<std::string> url);
  void SetRequiresTokens(bool required);
  // Folders, and services of the root ("") or of a folder (which is added).
  void AddFolder(const std::string& folder);
  void AddService(const std::string& folder, SiteService service);
  // The REST "info" answer at <base>/rest/info (default {"currentVersion":11.1}).
  void SetInfo(std::string json);

  // Switches. A status of 403, 404 or 405 answers every catalog request with it (0: served).
  void SetCatalogAbsent(int status);
  // The catalog answers 200 with an HTML page that is not XML.
  void SetCatalogAnswersNonXml(bool nonXml);
  // The catalog answers with a redirection to `location` (empty: served).
  void RedirectCatalog(std::string location, int status = 302);
  // The catalog answers `method` with a SOAP fault.
  void FaultOn(std::string method);

  // The admin root <base>/admin (and <base>/admin/), default {"currentVersion":11.1}; a spatial
  // data server answers with its "serverType" too.
  void SetAdminAnswer(std::string json);
  // <base>/admin/publicKey (default a key and a modulus).
  void SetPublicKeyAnswer(std::string json);
  // <base>/admin/generateToken: a GET answers {"ssl":{"supportsSSL":...}} (default true); a POST
  // with "username" and "password" is the token protocol for the login given here.
  void SetSupportsSsl(bool supports);
  // Once a login is given, the admin root answers only requests with "Bearer <token>".
  void SetAdminLogin(std::string user, std::string password, std::string token);
  // <base>/admin/mode answers {"siteMode":"EDITABLE"}.
  // <base>/admin/security/config: {"portalProperties":{"portalSecretKey":key}}.
  void SetPortalSecretKey(std::string key);
  // A portal's <base>/sharing/portals/self (default isPortal true, folder "Hosted").
  void SetPortalSelf(std::string json);
  // A portal's <base>/sharing/rest/portals/self/servers: a POST whose "serverkey" is `key` and
  // whose Bearer token is `requestToken` gets {"servers":[{"adminUrl":...}...]}; anything else a
  // JSON error 403. <base>/sharing/rest/generateToken gives `serverToken` for that token.
  void SetFederation(std::string key, std::string requestToken, std::vector<std::string> adminUrls,
                     std::string serverToken);
  // The REST root <base>/rest (also "/rest/") answers the "info" answer. The REST catalog of
  // <base>/rest/services: the root (also with a trailing "/") answers the
  // "info" answer's members with "folders" and the root's "services" ({"name","type"} and "url"
  // when the service has one); <base>/rest/services/<folder> answers that folder's services.
  // A service's "info" resources: <base>/rest/services/<name>/<type>/info/<leaf> ("iteminfo",
  // "iteminfo/thumbnail/thumbnail.png", "metadata") answer `body` with `status`.
  void SetServiceInfo(const std::string& name, const std::string& type, const std::string& leaf,
                      int status, std::string body, std::string contentType = "application/json");
  std::string ServiceInfoPath(const std::string& name, const std::string& type,
                              const std::string& leaf) const;

  // Back to the defaults of a new site, with an empty log.
  void Reset();

  // The catalog messages that arrived, in order.
  std::vector<CatalogCall> CatalogCalls() const;
  void ClearLog() { m_server.ClearLog(); }

 private:
  Reply AnswerCatalog(const RecordedRequest& request);
  Reply AnswerMessage(const CatalogCall& call);
  void AddAdministrationRoutes();
  void AddPortalRoutes();
  void AddRestCatalogRoutes();
  void RouteRestFolder(const std::string& folder);
  Reply AnswerRestFolder(const std::string& folder);

  // What the site answers; a new site's defaults.
  struct State {
    std::string version = "10.3";
    std::string formats = "quorServiceCatalogMessageFormatSoapOrBin";
    std::optional<std::string> tokenUrl;
    bool requiresTokens = false;
    std::vector<std::string> folders;
    std::vector<std::pair<std::string, SiteService>> services;  // folder, service
    std::string info = R"({"currentVersion":11.1})";
    int absentStatus = 0;
    bool nonXml = false;
    std::string redirect;
    int redirectStatus = 302;
    std::set<std::string> faults;
    std::string admin = R"({"currentVersion":11.1})";
    std::string publicKey = R"({"publicKey":"AQAB","modulus":"c2l0ZS1rZXk"})";
    bool supportsSsl = true;
    std::string adminUser, adminPassword, adminToken;
    std::string secretKey = "portal-secret";
    std::string portalSelf =
        R"({"isPortal":true,"hostedServerHostedFolder":"Hosted","supportsHostedServices":true})";
    std::string requestToken = "request-token";
    std::vector<std::string> federated;
    std::string serverToken = "server-token";
    std::map<std::string, Reply> serviceInfo;  // path to answer
  };

  LocalHttpServer m_server;
  std::string m_base;
  mutable std::mutex m_mutex;  // m_state; routes run on the server's thread
  State m_state;
};

// A catalog message parsed from a request body (method, namespace, parameters).
CatalogCall ParseCatalogCall(const RecordedRequest& request);
// Text escaped for XML content and attribute values.
std::string XmlEscape(std::string_view text);

}  // namespace ltv::test
