// LocalTestSite: the catalog's SOAP 1.1 answers built from the site's state.
#include "support/LocalTestSite.h"

#include <algorithm>
#include <cstring>
#include <regex>

namespace ltv::test {

static constexpr const char* kEnvelopeOpen =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";
static constexpr const char* kEnvelopeClose = "</soap:Body></soap:Envelope>";
static constexpr const char* kXmlType = "text/xml; charset=utf-8";

std::string XmlEscape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

static std::string XmlUnescape(std::string text) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : kEntities) {
    for (std::size_t at = text.find(entity); at != std::string::npos;
         at = text.find(entity, at + 1)) {
      text.replace(at, std::strlen(entity), plain);
    }
  }
  return text;
}

CatalogCall ParseCatalogCall(const RecordedRequest& request) {
  CatalogCall call;
  call.request = request;
  call.hasSoapAction = request.HasHeader("SOAPAction");
  call.soapAction = request.Header("SOAPAction");
  const std::string& body = request.body;
  const std::size_t bodyAt = body.find(":Body>");
  if (bodyAt == std::string::npos) return call;
  static const std::regex kMethod(
      R"(^\s*<(?:([A-Za-z_][\w.-]*):)?([A-Za-z_][\w.-]*)([^>]*?)(/?)>)");
  std::smatch match;
  const std::string rest = body.substr(bodyAt + 6);
  if (!std::regex_search(rest, match, kMethod)) return call;
  call.method = match[2];
  const std::string prefix = match[1];
  const std::string attributes = match[3];
  const std::regex kNamespace("xmlns" + (prefix.empty() ? std::string() : ":" + prefix) +
                              R"re(\s*=\s*"([^"]*)")re");
  std::smatch space;
  if (std::regex_search(attributes, space, kNamespace)) {
    call.messageNamespace = XmlUnescape(space[1]);
  }
  if (match[4] == "/") return call;
  const std::string inner = rest.substr(static_cast<std::size_t>(match.length(0)));
  static const std::regex kParameter(R"(<([A-Za-z_][\w.-]*)[^>]*?(?:/>|>([^<]*)</\1>))");
  const std::string closing = "</" + (prefix.empty() ? std::string() : prefix + ":") + call.method;
  const std::string parameters = inner.substr(0, inner.find(closing));
  for (auto it = std::sregex_iterator(parameters.begin(), parameters.end(), kParameter);
       it != std::sregex_iterator(); ++it) {
    call.parameters.emplace_back((*it)[1], XmlUnescape((*it)[2]));
  }
  return call;
}

LocalTestSite::LocalTestSite(ServerTls tls, std::string basePath)
    : m_server(tls), m_base(std::move(basePath)) {
  m_server.Route(CatalogPath(),
                 [this](const RecordedRequest& request) { return AnswerCatalog(request); });
  m_server.Route(m_base + "/rest/info", [this](const RecordedRequest&) {
    std::lock_guard lock(m_mutex);
    return Reply{200, m_state.info, "application/json", {}, 0};
  });
  AddRestCatalogRoutes();
  AddAdministrationRoutes();
  AddPortalRoutes();
}

static Reply Json(std::string body) { return Reply{200, std::move(body), "application/json", {}, 0}; }
static Reply JsonError(int code, const std::string& message) {
  return Json("{\"error\":{\"code\":" + std::to_string(code) + ",\"message\":\"" + message +
              "\",\"details\":[]}}");
}
static std::string JsonText(const std::string& text) { return "\"" + text + "\""; }

void LocalTestSite::AddAdministrationRoutes() {
  const RouteHandler root = [this](const RecordedRequest& request) {
    std::lock_guard lock(m_mutex);
    if (!m_state.adminToken.empty() &&
        request.Header("Authorization") != "Bearer " + m_state.adminToken) {
      return JsonError(request.HasHeader("Authorization") ? 498 : 499, "Token Required");
    }
    return Json(m_state.admin);
  };
  m_server.Route(m_base + "/admin", root);
  m_server.Route(m_base + "/admin/", root);
  m_server.Route(m_base + "/admin/publicKey", [this](const RecordedRequest&) {
    std::lock_guard lock(m_mutex);
    return Json(m_state.publicKey);
  });
  const RouteHandler tokens = [this](const RecordedRequest& request) {
    std::lock_guard lock(m_mutex);
    if (request.method != "POST" || request.Field("username").empty()) {
      return Json(std::string("{\"ssl\":{\"supportsSSL\":") +
                  (m_state.supportsSsl ? "true" : "false") + "}}");
    }
    if (m_state.adminToken.empty() || request.Field("username") != m_state.adminUser ||
        request.Field("password") != m_state.adminPassword) {
      return JsonError(400, "Unable to generate token.");
    }
    return Json("{\"token\":" + JsonText(m_state.adminToken) + ",\"expires\":4102444800000}");
  };
  m_server.Route(m_base + "/admin/generateToken", tokens);
  m_server.Route(m_base + "/admin/generateToken/", tokens);
  m_server.Route(m_base + "/admin/mode", [](const RecordedRequest&) {
    return Json(R"({"siteMode":"EDITABLE"})");
  });
  m_server.Route(m_base + "/admin/security/config", [this](const RecordedRequest&) {
    std::lock_guard lock(m_mutex);
    return Json("{\"portalProperties\":{\"portalSecretKey\":" + JsonText(m_state.secretKey) +
                "}}");
  });
}

void LocalTestSite::AddPortalRoutes() {
  m_server.Route(m_base + "/sharing/portals/self", [this](const RecordedRequest&) {
    std::lock_guard lock(m_mutex);
    return Json(m_state.portalSelf);
  });
  m_server.Route(m_base + "/sharing/rest/portals/self/servers",
                 [this](const RecordedRequest& request) {
                   std::lock_guard lock(m_mutex);
                   if (request.method != "POST" || request.Field("serverkey") != m_state.secretKey ||
                       request.Header("Authorization") != "Bearer " + m_state.requestToken) {
                     return JsonError(403, "Not allowed.");
                   }
                   std::string servers;
                   for (const std::string& url : m_state.federated) {
                     servers += (servers.empty() ? "" : ",") +
                                std::string("{\"adminUrl\":") + JsonText(url) + "}";
                   }
                   return Json("{\"servers\":[" + servers + "]}");
                 });
  m_server.Route(m_base + "/sharing/rest/generateToken", [this](const RecordedRequest& request) {
    std::lock_guard lock(m_mutex);
    if (request.Header("Authorization") != "Bearer " + m_state.requestToken) {
      return JsonError(498, "Invalid token.");
    }
    return Json("{\"token\":" + JsonText(m_state.serverToken) + ",\"expires\":4102444800000}");
  });
}

void LocalTestSite::SetAdminAnswer(std::string json) {
  std::lock_guard lock(m_mutex);
  m_state.admin = std::move(json);
}
void LocalTestSite::SetPublicKeyAnswer(std::string json) {
  std::lock_guard lock(m_mutex);
  m_state.publicKey = std::move(json);
}
void LocalTestSite::SetSupportsSsl(bool supports) {
  std::lock_guard lock(m_mutex);
  m_state.supportsSsl = supports;
}
void LocalTestSite::SetAdminLogin(std::string user, std::string password, std::string token) {
  std::lock_guard lock(m_mutex);
  m_state.adminUser = std::move(user);
  m_state.adminPassword = std::move(password);
  m_state.adminToken = std::move(token);
}
void LocalTestSite::SetPortalSecretKey(std::string key) {
  std::lock_guard lock(m_mutex);
  m_state.secretKey = std::move(key);
}
void LocalTestSite::SetPortalSelf(std::string json) {
  std::lock_guard lock(m_mutex);
  m_state.portalSelf = std::move(json);
}
void LocalTestSite::SetFederation(std::string key, std::string requestToken,
                                  std::vector<std::string> adminUrls, std::string serverToken) {
  std::lock_guard lock(m_mutex);
  m_state.secretKey = std::move(key);
  m_state.requestToken = std::move(requestToken);
  m_state.federated = std::move(adminUrls);
  m_state.serverToken = std::move(serverToken);
}

std::string LocalTestSite::Url(std::string_view path) const {
  return m_server.Url(m_base + std::string(path));
}

void LocalTestSite::SetMessageVersion(std::string text) {
  std::lock_guard lock(m_mutex);
  m_state.version = std::move(text);
}
void LocalTestSite::SetMessageFormats(std::string text) {
  std::lock_guard lock(m_mutex);
  m_state.formats = std::move(text);
}
void LocalTestSite::SetTokenServiceUrl(std::optional<std::string> url) {
  std::lock_guard lock(m_mutex);
  m_state.tokenUrl = std::move(url);
}
void LocalTestSite::SetRequiresTokens(bool required) {
  std::lock_guard lock(m_mutex);
  m_state.requiresTokens = required;
}
void LocalTestSite::AddFolder(const std::string& folder) {
  {
    std::lock_guard lock(m_mutex);
    if (std::find(m_state.folders.begin(), m_state.folders.end(), folder) !=
        m_state.folders.end()) {
      return;
    }
    m_state.folders.push_back(folder);
  }
  RouteRestFolder(folder);
}
void LocalTestSite::AddService(const std::string& folder, SiteService service) {
  if (!folder.empty()) AddFolder(folder);
  std::lock_guard lock(m_mutex);
  m_state.services.emplace_back(folder, std::move(service));
}
void LocalTestSite::SetInfo(std::string json) {
  std::lock_guard lock(m_mutex);
  m_state.info = std::move(json);
}
void LocalTestSite::SetCatalogAbsent(int status) {
  std::lock_guard lock(m_mutex);
  m_state.absentStatus = status;
}
void LocalTestSite::SetCatalogAnswersNonXml(bool nonXml) {
  std::lock_guard lock(m_mutex);
  m_state.nonXml = nonXml;
}
void LocalTestSite::RedirectCatalog(std::string location, int status) {
  std::lock_guard lock(m_mutex);
  m_state.redirect = std::move(location);
  m_state.redirectStatus = status;
}
void LocalTestSite::FaultOn(std::string method) {
  std::lock_guard lock(m_mutex);
  m_state.faults.insert(std::move(method));
}

void LocalTestSite::Reset() {
  {
    std::lock_guard lock(m_mutex);
    m_state = State{};
  }
  m_server.ClearLog();
}

std::vector<CatalogCall> LocalTestSite::CatalogCalls() const {
  std::vector<CatalogCall> calls;
  for (const RecordedRequest& request : m_server.RequestsTo(CatalogPath())) {
    calls.push_back(ParseCatalogCall(request));
  }
  return calls;
}

static Reply Fault(const std::string& text) {
  return Reply{500,
               std::string(kEnvelopeOpen) + "><soap:Body><soap:Fault><faultcode>soap:Server" +
                   "</faultcode><faultstring>" + XmlEscape(text) +
                   "</faultstring><detail/></soap:Fault>" + kEnvelopeClose,
               kXmlType,
               {},
               0};
}

static std::string Element(const std::string& name, const std::string& text,
                           const char* type = nullptr) {
  return "<" + name + (type ? std::string(" xsi:type=\"") + type + "\"" : "") + ">" +
         XmlEscape(text) + "</" + name + ">";
}

Reply LocalTestSite::AnswerCatalog(const RecordedRequest& request) {
  {
    std::lock_guard lock(m_mutex);
    if (m_state.absentStatus) {
      return Reply{
          m_state.absentStatus, "<html><body>No catalog here</body></html>", "text/html", {}, 0};
    }
    if (!m_state.redirect.empty()) {
      return Reply{m_state.redirectStatus, "", "text/plain", {{"Location", m_state.redirect}}, 0};
    }
    if (m_state.nonXml) {
      return Reply{200, "<html><body>Welcome<br></body></html>", "text/html", {}, 0};
    }
  }
  if (request.method != "POST") return Reply{405, "", "text/plain", {}, 0};
  return AnswerMessage(ParseCatalogCall(request));
}

Reply LocalTestSite::AnswerMessage(const CatalogCall& call) {
  std::lock_guard lock(m_mutex);
  if (call.method.empty()) return Fault("The request is not a SOAP message.");
  if (m_state.faults.count(call.method)) return Fault("The catalog refused " + call.method + ".");
  std::string content;
  if (call.method == "GetMessageVersion") {
    content = Element("MessageVersion", m_state.version, "xsd:string");
  } else if (call.method == "GetMessageFormats") {
    content = Element("MessageFormats", m_state.formats, "xsd:string");
  } else if (call.method == "GetTokenServiceURL") {
    if (m_state.tokenUrl) content = Element("TokenServiceURL", *m_state.tokenUrl, "xsd:string");
  } else if (call.method == "RequiresTokens") {
    content = Element("Result", m_state.requiresTokens ? "true" : "false", "xsd:boolean");
  } else if (call.method == "GetFolders") {
    content = "<FolderNames xsi:type=\"tns:ArrayOfString\">";
    for (const std::string& folder : m_state.folders) content += Element("String", folder);
    content += "</FolderNames>";
  } else if (call.method == "GetServiceDescriptions" || call.method == "GetServiceDescriptionsEx") {
    std::string folder;
    for (const auto& [name, value] : call.parameters) {
      if (name == "FolderName") folder = value;
    }
    if (!folder.empty() && std::find(m_state.folders.begin(), m_state.folders.end(), folder) ==
                               m_state.folders.end()) {
      return Fault("The folder " + folder + " does not exist.");
    }
    content = "<ServiceDescriptions xsi:type=\"tns:ArrayOfServiceDescription\">";
    for (const auto& [where, service] : m_state.services) {
      if (where != folder) continue;
      content += "<ServiceDescription xsi:type=\"tns:ServiceDescription\">" +
                 Element("Name", service.name) + Element("Type", service.type) +
                 Element("Url", service.url) + Element("ParentType", service.parentType) +
                 Element("Capabilities", service.capabilities) +
                 Element("Description", service.description) + "</ServiceDescription>";
    }
    content += "</ServiceDescriptions>";
  } else {
    return Fault("Unknown method " + call.method + ".");
  }
  return Reply{200,
               std::string(kEnvelopeOpen) + " xmlns:tns=\"" + XmlEscape(call.messageNamespace) +
                   "\"><soap:Body><tns:" + call.method + "Response>" + content +
                   "</tns:" + call.method + "Response>" + kEnvelopeClose,
               kXmlType,
               {},
               0};
}

// A JSON string literal of `text`.
static std::string JsonQuoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[(c >> 4) & 15];
      out += kHex[c & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void LocalTestSite::AddRestCatalogRoutes() {
  // The REST root answers the site's version as "info" does.
  for (const char* path : {"/rest", "/rest/"}) {
    m_server.Route(m_base + path, [this](const RecordedRequest&) {
      std::lock_guard lock(m_mutex);
      return Reply{200, m_state.info, "application/json", {}, 0};
    });
  }
  for (const char* path : {"/rest/services", "/rest/services/"}) {
    m_server.Route(m_base + path, [this](const RecordedRequest&) { return AnswerRestFolder(""); });
  }
}

void LocalTestSite::RouteRestFolder(const std::string& folder) {
  m_server.Route(m_base + "/rest/services/" + folder,
                 [this, folder](const RecordedRequest&) { return AnswerRestFolder(folder); });
}

Reply LocalTestSite::AnswerRestFolder(const std::string& folder) {
  std::lock_guard lock(m_mutex);
  // The info answer's members first ("currentVersion"), then the folder's lists.
  std::string body = m_state.info;
  const std::size_t close = body.rfind('}');
  body.erase(close == std::string::npos ? 0 : close);
  if (body.empty()) body = "{";
  if (body.find_last_not_of(" \t\n{") != std::string::npos) body += ",";
  body += "\"folders\":[";
  if (folder.empty()) {
    for (std::size_t i = 0; i < m_state.folders.size(); ++i) {
      body += (i ? "," : "") + JsonQuoted(m_state.folders[i]);
    }
  }
  body += "],\"services\":[";
  bool first = true;
  for (const auto& [owner, service] : m_state.services) {
    if (owner != folder) continue;
    body += first ? "" : ",";
    first = false;
    body += "{\"name\":" + JsonQuoted(service.name) + ",\"type\":" + JsonQuoted(service.type);
    if (!service.url.empty()) body += ",\"url\":" + JsonQuoted(service.url);
    if (!service.capabilities.empty()) {
      body += ",\"capabilities\":" + JsonQuoted(service.capabilities);
    }
    body += "}";
  }
  body += "]}";
  return Reply{200, body, "application/json", {}, 0};
}

std::string LocalTestSite::ServiceInfoPath(const std::string& name, const std::string& type,
                                           const std::string& leaf) const {
  return m_base + "/rest/services/" + name + "/" + type + "/info/" + leaf;
}

void LocalTestSite::SetServiceInfo(const std::string& name, const std::string& type,
                                   const std::string& leaf, int status, std::string body,
                                   std::string contentType) {
  const std::string path = ServiceInfoPath(name, type, leaf);
  {
    std::lock_guard lock(m_mutex);
    m_state.serviceInfo[path] = Reply{status, std::move(body), std::move(contentType), {}, 0};
  }
  m_server.Route(path, [this, path](const RecordedRequest&) {
    std::lock_guard lock(m_mutex);
    const auto found = m_state.serviceInfo.find(path);
    if (found == m_state.serviceInfo.end()) {
      return Reply{404, R"({"error":{"code":404}})", "application/json", {}, 0};
    }
    return found->second;
  });
}

}  // namespace ltv::test
