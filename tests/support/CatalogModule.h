// The site's SOAP service catalog at <base>/services: its folders and services, what it answers
// to the catalog messages, and switches for the ways a catalog misbehaves.
#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/SiteModule.h"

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

class CatalogModule final : public SiteModule {
 public:
  explicit CatalogModule(LocalTestSite& site);

  // The catalog's path under the site: "/services".
  static constexpr const char* kPath = "/services";

  // What the catalog answers (defaults: version "10.3", formats
  // "quorServiceCatalogMessageFormatSoapOrBin", no token service URL, tokens not required).
  void SetMessageVersion(std::string text);
  void SetMessageFormats(std::string text);
  void SetTokenServiceUrl(std::optional<std::string> url);
  void SetRequiresTokens(bool required);
  // Folders, and services of the root ("") or of a folder (which is added).
  void AddFolder(const std::string& folder);
  void AddService(const std::string& folder, SiteService service);
  std::vector<std::string> Folders() const;
  bool HasFolder(const std::string& folder) const;
  // The services of the root ("") or of one folder, in the order they were added.
  std::vector<SiteService> Services(const std::string& folder) const;

  // Switches. A status of 403, 404 or 405 answers every catalog request with it (0: served).
  void SetAbsent(int status);
  // The catalog answers 200 with an HTML page that is not XML.
  void SetAnswersNonXml(bool nonXml);
  // The catalog answers with a redirection to `location` (empty: served).
  void Redirect(std::string location, int status = 302);
  // The catalog answers `method` with a SOAP fault.
  void FaultOn(std::string method);

  // The catalog messages that arrived, in order.
  std::vector<CatalogCall> Calls() const;

  void Reset() override;

 private:
  Reply AnswerCatalog(const RecordedRequest& request, const Captures&);
  Reply AnswerMessage(const CatalogCall& call);
  bool HasFolderLocked(const std::string& folder) const;

  struct State {
    std::string version = "10.3";
    std::string formats = "quorServiceCatalogMessageFormatSoapOrBin";
    std::optional<std::string> tokenUrl;
    bool requiresTokens = false;
    std::vector<std::string> folders;
    std::vector<std::pair<std::string, SiteService>> services;  // folder, service
    int absentStatus = 0;
    bool nonXml = false;
    std::string redirect;
    int redirectStatus = 302;
    std::set<std::string> faults;
  };
  mutable std::mutex m_mutex;  // m_state; routes run on the server's thread
  State m_state;
};

// A catalog message parsed from a request body (method, namespace, parameters).
CatalogCall ParseCatalogCall(const RecordedRequest& request);
// Text escaped for XML content and attribute values.
std::string XmlEscape(std::string_view text);

}  // namespace ltv::test
