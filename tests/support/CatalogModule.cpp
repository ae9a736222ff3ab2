// The catalog's SOAP 1.1 answers built from its state.
#include "support/CatalogModule.h"

#include <algorithm>
#include <cstring>
#include <regex>

#include "support/LocalTestSite.h"

namespace ltv::test {

// Plays a SOAP catalog service from a state that tests fill with folders, services and failure
// switches. A request first meets the switches that replace the whole reply, then the check for
// POST; after that its body is parsed into a call, and the method name selects the content of the
// envelope. Calls runs the same parser over the requests the server recorded, so a test sees a
// message just as the answering code read it. Setters, getters and answers share the state under
// one mutex.
static constexpr const char* kEnvelopeOpen =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";
// Closes the Body too, although kEnvelopeOpen does not open it. kEnvelopeOpen also stops before
// the ">" of its tag, so that an answer can add its own namespace declaration; each user writes
// the ">" and the opening Body itself.
static constexpr const char* kEnvelopeClose = "</soap:Body></soap:Envelope>";
static constexpr const char* kXmlType = "text/xml; charset=utf-8";

// Works in one pass over the input, so the ampersands it writes are not escaped again: a<b&c
// becomes a&lt;b&amp;c. Other bytes, UTF-8 sequences included, are copied as they are.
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
  // The ampersand entity must come last. The text &amp;lt; then ends as &lt;, which is what the
  // sender wrote; decoded first, it would be turned on into a bare "<".
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : kEntities) {
    // The search goes on one character after the replacement, so a decoded character is not read
    // as the start of another entity: &amp;amp; becomes &amp; and stays so.
    for (std::size_t at = text.find(entity); at != std::string::npos;
         at = text.find(entity, at + 1)) {
      text.replace(at, std::strlen(entity), plain);
    }
  }
  return text;
}

// Returns what it has as soon as the message stops making sense. The request and its SOAPAction
// are filled in by then, and a method left empty is how AnswerMessage knows that the body was no
// SOAP call.
CatalogCall ParseCatalogCall(const RecordedRequest& request) {
  CatalogCall call;
  call.request = request;
  call.hasSoapAction = request.HasHeader("SOAPAction");
  call.soapAction = request.Header("SOAPAction");
  const std::string& body = request.body;
  const std::size_t bodyAt = body.find(":Body>");
  if (bodyAt == std::string::npos) return call;
  // The groups are prefix, method name, attributes and the slash of a self-closed element.
  // <tns:GetFolders xmlns:tns="urn:x"/> gives "tns", "GetFolders", the declaration and "/". The
  // attribute group is lazy, so that the slash falls to the last group.
  static const std::regex kMethod(
      R"(^\s*<(?:([A-Za-z_][\w.-]*):)?([A-Za-z_][\w.-]*)([^>]*?)(/?)>)");
  std::smatch match;
  // Skips the six characters of ":Body>". The result needs a name of its own because the match
  // holds iterators into it, which are read until the end of the method.
  const std::string rest = body.substr(bodyAt + 6);
  if (!std::regex_search(rest, match, kMethod)) return call;
  call.method = match[2];
  const std::string prefix = match[1];
  const std::string attributes = match[3];
  // Built anew for each call since it depends on the prefix: "tns" looks for xmlns:tns, no prefix
  // for plain xmlns. Only the method element's own attributes are searched, not those of the
  // envelope.
  const std::regex kNamespace("xmlns" + (prefix.empty() ? std::string() : ":" + prefix) +
                              R"re(\s*=\s*"([^"]*)")re");
  std::smatch space;
  if (std::regex_search(attributes, space, kNamespace)) {
    call.messageNamespace = XmlUnescape(space[1]);
  }
  if (match[4] == "/") return call;
  // The pattern is anchored at the start, so the length of the match is also the offset at which
  // the element's content begins.
  const std::string inner = rest.substr(static_cast<std::size_t>(match.length(0)));
  // Takes elements that are self-closed or hold plain text; <FolderName/> gives an empty value. An
  // element with children does not match itself, but its children do: <A><B>x</B></A> yields only
  // B with "x".
  static const std::regex kParameter(R"(<([A-Za-z_][\w.-]*)[^>]*?(?:/>|>([^<]*)</\1>))");
  const std::string closing = "</" + (prefix.empty() ? std::string() : prefix + ":") + call.method;
  // Without a closing tag, find returns npos and substr keeps all the rest.
  const std::string parameters = inner.substr(0, inner.find(closing));
  for (auto it = std::sregex_iterator(parameters.begin(), parameters.end(), kParameter);
       it != std::sregex_iterator(); ++it) {
    call.parameters.emplace_back((*it)[1], XmlUnescape((*it)[2]));
  }
  return call;
}

CatalogModule::CatalogModule(LocalTestSite& site) : SiteModule(site) {
  static const Route<CatalogModule> kRoutes[] = {{"", kPath, &CatalogModule::AnswerCatalog}};
  AddRoutes(this, kRoutes);
}

void CatalogModule::SetMessageVersion(std::string text) {
  std::lock_guard lock(m_mutex);
  m_state.version = std::move(text);
}
void CatalogModule::SetMessageFormats(std::string text) {
  std::lock_guard lock(m_mutex);
  m_state.formats = std::move(text);
}
void CatalogModule::SetTokenServiceUrl(std::optional<std::string> url) {
  std::lock_guard lock(m_mutex);
  m_state.tokenUrl = std::move(url);
}
void CatalogModule::SetRequiresTokens(bool required) {
  std::lock_guard lock(m_mutex);
  m_state.requiresTokens = required;
}
void CatalogModule::AddFolder(const std::string& folder) {
  std::lock_guard lock(m_mutex);
  if (!HasFolderLocked(folder)) m_state.folders.push_back(folder);
}
// Registers a folder not yet known, because AnswerMessage faults on a folder that is not in the
// list. An empty folder name stands for the root and is not listed. Services are not compared, so
// adding one twice lists it twice.
void CatalogModule::AddService(const std::string& folder, SiteService service) {
  std::lock_guard lock(m_mutex);
  if (!folder.empty() && !HasFolderLocked(folder)) m_state.folders.push_back(folder);
  m_state.services.emplace_back(folder, std::move(service));
}
std::vector<std::string> CatalogModule::Folders() const {
  std::lock_guard lock(m_mutex);
  return m_state.folders;
}
bool CatalogModule::HasFolder(const std::string& folder) const {
  std::lock_guard lock(m_mutex);
  return HasFolderLocked(folder);
}
// Takes no lock itself; the caller must hold m_mutex, as AddFolder, AddService, HasFolder and
// AnswerMessage do.
bool CatalogModule::HasFolderLocked(const std::string& folder) const {
  return std::find(m_state.folders.begin(), m_state.folders.end(), folder) !=
         m_state.folders.end();
}
std::vector<SiteService> CatalogModule::Services(const std::string& folder) const {
  std::lock_guard lock(m_mutex);
  std::vector<SiteService> services;
  for (const auto& [owner, service] : m_state.services) {
    if (owner == folder) services.push_back(service);
  }
  return services;
}
// Status 0 switches this off again, since AnswerCatalog tests for nonzero.
void CatalogModule::SetAbsent(int status) {
  std::lock_guard lock(m_mutex);
  m_state.absentStatus = status;
}
void CatalogModule::SetAnswersNonXml(bool nonXml) {
  std::lock_guard lock(m_mutex);
  m_state.nonXml = nonXml;
}
// An empty location ends the redirect, whatever the status.
void CatalogModule::Redirect(std::string location, int status) {
  std::lock_guard lock(m_mutex);
  m_state.redirect = std::move(location);
  m_state.redirectStatus = status;
}
// Names add up over several calls until Reset.
void CatalogModule::FaultOn(std::string method) {
  std::lock_guard lock(m_mutex);
  m_state.faults.insert(std::move(method));
}

void CatalogModule::Reset() {
  std::lock_guard lock(m_mutex);
  m_state = State{};
}

// Built from the server's records, not from AnswerMessage, so it also holds requests that were
// redirected, refused or not SOAP; those without a readable message have an empty method.
std::vector<CatalogCall> CatalogModule::Calls() const {
  std::vector<CatalogCall> calls;
  for (const RecordedRequest& request : Site().Server().RequestsTo(Site().BasePath() + kPath)) {
    calls.push_back(ParseCatalogCall(request));
  }
  return calls;
}

// SOAP 1.1 over HTTP sends a fault with status 500. The text is escaped here, so callers pass it
// plain, even with names taken from the request.
static Reply Fault(const std::string& text) {
  return Reply{500,
               std::string(kEnvelopeOpen) + "><soap:Body><soap:Fault><faultcode>soap:Server" +
                   "</faultcode><faultstring>" + XmlEscape(text) +
                   "</faultstring><detail/></soap:Fault>" + kEnvelopeClose,
               kXmlType,
               {},
               0};
}

// Escapes the text but not the name or type. The result is finished markup and must not be escaped
// again when it is joined into the content.
static std::string Element(const std::string& name, const std::string& text,
                           const char* type = nullptr) {
  return "<" + name + (type ? std::string(" xsi:type=\"") + type + "\"" : "") + ">" +
         XmlEscape(text) + "</" + name + ">";
}

Reply CatalogModule::AnswerCatalog(const RecordedRequest& request, const Captures&) {
  {
    // The order decides when several switches are set: absent, then redirect, then non-XML. They
    // apply to every HTTP method, ahead of the 405. The block frees the mutex before AnswerMessage
    // locks it.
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

Reply CatalogModule::AnswerMessage(const CatalogCall& call) {
  std::lock_guard lock(m_mutex);
  if (call.method.empty()) return Fault("The request is not a SOAP message.");
  // Checked before the method is looked up, so FaultOn works for names the catalog does not know
  // as well.
  if (m_state.faults.count(call.method)) return Fault("The catalog refused " + call.method + ".");
  std::string content;
  if (call.method == "GetMessageVersion") {
    content = Element("MessageVersion", m_state.version, "xsd:string");
  } else if (call.method == "GetMessageFormats") {
    content = Element("MessageFormats", m_state.formats, "xsd:string");
  } else if (call.method == "GetTokenServiceURL") {
    // Without a URL the response element is sent empty; a URL set to an empty string still gives
    // the element.
    if (m_state.tokenUrl) content = Element("TokenServiceURL", *m_state.tokenUrl, "xsd:string");
  } else if (call.method == "RequiresTokens") {
    content = Element("Result", m_state.requiresTokens ? "true" : "false", "xsd:boolean");
  } else if (call.method == "GetFolders") {
    content = "<FolderNames xsi:type=\"tns:ArrayOfString\">";
    for (const std::string& folder : m_state.folders) content += Element("String", folder);
    content += "</FolderNames>";
  } else if (call.method == "GetServiceDescriptions" || call.method == "GetServiceDescriptionsEx") {
    std::string folder;
    // With no FolderName the folder stays empty and the root's services are listed; if the name is
    // repeated, the last value counts.
    for (const auto& [name, value] : call.parameters) {
      if (name == "FolderName") folder = value;
    }
    // An unknown folder is a fault, while a known one without services gets an empty list.
    if (!folder.empty() && !HasFolderLocked(folder)) {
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
  // Binds tns to the namespace the caller used, whatever its own prefix was, and names the element
  // after the method: GetFolders is answered by tns:GetFoldersResponse. The tns types in the
  // content rely on this declaration. The namespace was unescaped in parsing, so it is escaped
  // again.
  return Reply{200,
               std::string(kEnvelopeOpen) + " xmlns:tns=\"" + XmlEscape(call.messageNamespace) +
                   "\"><soap:Body><tns:" + call.method + "Response>" + content +
                   "</tns:" + call.method + "Response>" + kEnvelopeClose,
               kXmlType,
               {},
               0};
}

}  // namespace ltv::test
