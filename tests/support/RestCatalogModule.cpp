// The REST root and catalog of the test site, listing what its SOAP catalog holds.
#include "support/RestCatalogModule.h"

#include "support/JsonReply.h"
#include "support/LocalTestSite.h"

namespace ltv::test {

// Answers the REST root and folder listings from the site's catalog, read anew for each request,
// so services added later show up without any call here. Root and folder requests both end in
// AnswerListing, which splices the lists into the info text. SetServiceInfo works differently: it
// adds a route directly on the server, whose handler looks its answer up in m_state when asked.
// The mutex guards m_state alone and is not held during catalog reads.
RestCatalogModule::RestCatalogModule(LocalTestSite& site)
    : SiteModule(site), m_catalog(site.Catalog()) {
  static const Route<RestCatalogModule> kRoutes[] = {
      {"", "/rest/info", &RestCatalogModule::AnswerInfo},
      {"", "/rest", &RestCatalogModule::AnswerInfo},
      {"", "/rest/", &RestCatalogModule::AnswerInfo},
      {"", "/rest/services", &RestCatalogModule::AnswerRoot},
      {"", "/rest/services/", &RestCatalogModule::AnswerRoot},
      {"", "/rest/services/{folder}", &RestCatalogModule::AnswerFolder},
  };
  AddRoutes(this, kRoutes);
}

void RestCatalogModule::SetInfo(std::string json) {
  std::lock_guard lock(m_mutex);
  m_state.info = std::move(json);
}

void RestCatalogModule::Reset() {
  std::lock_guard lock(m_mutex);
  m_state = State{};
}

Reply RestCatalogModule::AnswerInfo(const RecordedRequest&, const Captures&) {
  std::lock_guard lock(m_mutex);
  return JsonTextReply(m_state.info);
}

Reply RestCatalogModule::AnswerRoot(const RecordedRequest&, const Captures&) {
  return AnswerListing("");
}

// An unknown folder is refused here, because AnswerListing does not check the name itself.
Reply RestCatalogModule::AnswerFolder(const RecordedRequest&, const Captures& captures) {
  const std::string& folder = captures.at("folder");
  return m_catalog.HasFolder(folder) ? AnswerListing(folder) : NotFoundReply();
}

Reply RestCatalogModule::AnswerListing(const std::string& folder) {
  JsonValue folders = JsonValue::array();
  if (folder.empty()) {
    for (const std::string& name : m_catalog.Folders()) folders.push_back(name);
  }
  JsonValue services = JsonValue::array();
  for (const SiteService& service : m_catalog.Services(folder)) {
    JsonValue entry{{"name", service.name}, {"type", service.type}};
    if (!service.url.empty()) entry["url"] = service.url;
    if (!service.capabilities.empty()) entry["capabilities"] = service.capabilities;
    services.push_back(std::move(entry));
  }
  std::string body;
  {
    std::lock_guard lock(m_mutex);
    body = m_state.info;
  }
  // The info answer's members as the test wrote them ("currentVersion"), then the lists.
  const std::size_t close = body.rfind('}');
  // Cuts the last brace and what follows, leaving the object open: {"currentVersion":11.1} becomes
  // {"currentVersion":11.1 and the lists go on after a comma. Text without a closing brace is
  // dropped whole and replaced by a lone opening one.
  body.erase(close == std::string::npos ? 0 : close);
  if (body.empty()) body = "{";
  // The comma is added only when something other than blanks and braces precedes it; an info of {}
  // leaves just the brace, where a comma would break the JSON.
  if (body.find_last_not_of(" \t\n{") != std::string::npos) body += ",";
  body += "\"folders\":" + JsonDump(folders) + ",\"services\":" + JsonDump(services) + "}";
  return JsonTextReply(std::move(body));
}

std::string RestCatalogModule::ServiceInfoPath(const std::string& name, const std::string& type,
                                               const std::string& leaf) const {
  return Site().BasePath() + "/rest/services/" + name + "/" + type + "/info/" + leaf;
}

void RestCatalogModule::SetServiceInfo(const std::string& name, const std::string& type,
                                       const std::string& leaf, int status, std::string body,
                                       std::string contentType) {
  const std::string path = ServiceInfoPath(name, type, leaf);
  {
    std::lock_guard lock(m_mutex);
    m_state.serviceInfo[path] = Reply{status, std::move(body), std::move(contentType), {}, 0};
  }
  // Names may hold '/' ("Transport/Roads"), so each resource gets an exact route of its own.
  Site().Server().Route(path, [this, path](const RecordedRequest&) {
    // The answer is looked up at request time, so a later SetServiceInfo for the same path takes
    // effect, and after Reset the route still stands but gives 404.
    std::lock_guard lock(m_mutex);
    const auto found = m_state.serviceInfo.find(path);
    if (found == m_state.serviceInfo.end()) {
      return Reply{404, R"({"error":{"code":404}})", "application/json", {}, 0};
    }
    return found->second;
  });
}

}  // namespace ltv::test
