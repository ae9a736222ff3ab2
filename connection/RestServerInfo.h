// RestServerInfo: a connection's REST catalog record, and the JSON requests the connection sends.
#pragma once

#include <string>
#include <string_view>

#include "connection/RestServiceList.h"
#include "frame/ComPtr.h"
#include "platform/core/String.h"
#include "platform/data/IJsonObject.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/IRestRequester.h"

struct IEnumBSTR;
struct IEnumServerObjectConfigurationInfo;
struct IItemInfo;
struct IItemInfoIO;
struct IPersistStreamInit;
struct ILTVServerConnection4;
struct ILTVServerConnectionImpl2;

namespace ltv {

// Every component the connection side creates is created with this class context.
inline constexpr DWORD kConnectionCreateContext =
    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// A new request component that takes its settings from `properties` (the object itself).
HRESULT CreateRequester(IPropertySet* properties, ComPtr<IRestRequester>& outRequester);
// One GET of `url` with "f" = "json"; the request's failure (and its error object) unchanged.
HRESULT SendJsonRequest(IRestRequester* requester, const platform::String& url,
                        ComPtr<IJsonObject>& outJson);

// The REST endpoint of a connection's site and its current version. It refers back to its
// connection as a plain pointer and never keeps the connection alive.
class RestServerInfo {
 public:
  // Binds to `connection`: its request object and "restUrl" (a "/" appended), then reads the
  // current version; E_FAIL for a missing connection, request object, set or URL; the version
  // request's failure leaves the record unbound.
  HRESULT Bind(ILTVServerConnection4* connection);
  // The current version, asked once with "f" = "json"; E_POINTER for NULL, E_FAIL without a
  // request object or without "currentVersion" in the answer.
  HRESULT GetCurrentVersion(double* outVersion);
  bool Bound() const { return m_bound; }

  // The site's top-level folders (the answer's "folders" without "" and "/"), from the REST base
  // URL; `folder` is not used. E_FAIL for NULL, without a request object or without "folders".
  HRESULT GetFolders(BSTR folder, IEnumBSTR** outFolders);
  // The services of `folder` (empty: the root) as spatial-data-server list entries, each made
  // when the list hands it out; E_FAIL unbound, without "services", or for one element that is
  // not a service with "name" and "type" (the whole list fails); E_POINTER for NULL.
  // E_INVALIDARG for a folder with a "." or ".." segment. A service whose name or type an entry
  // cannot hold (empty or longer than 120 characters, or with a "." or ".." segment that its URL
  // would carry), a text longer than kMaxAnswerTextLength, or more than kMaxListedServices
  // services fail the list with an error text that names the service. An entry's "url" is kept
  // only under the connection's own scheme, host and port; otherwise the connection's REST URL
  // of the service stands in.
  HRESULT GetServices(BSTR folder, IEnumServerObjectConfigurationInfo** outServices);
  // The item information of a service with its thumbnail. E_FAIL for an empty name or type or a
  // NULL out-pointer; the request's failure. S_OK with NULL when the answer cannot be taken.
  HRESULT GetItemInfo(BSTR name, BSTR type, BSTR unused, IItemInfo** outInfo);
  // The service's metadata document, downloaded into a private temporary file that is removed
  // afterwards. E_FAIL for an empty name or type, a NULL out-pointer or a request object that
  // cannot download; a failed download, or a document that is not XML, is returned as the
  // failure (the out-pointer stays NULL).
  HRESULT GetMetadata(BSTR name, BSTR type, BSTR unused, IPropertySet** outMetadata);

 private:
  // The URL of a service's "info" resource: "<services root>/<name>/<type>/info/<leaf>", with
  // the name's segments and the type percent-encoded; E_INVALIDARG for a "." or ".." segment.
  HRESULT ServiceInfoUrl(BSTR name, BSTR type, const char16_t* leaf,
                         platform::String& outUrl) const;
  // The parts of the connection's REST URL of a listed service around its encoded name, for
  // the type the listing named last.
  struct ListedUrlFrame {
    Bstr type;
    HRESULT made = E_FAIL;  // S_OK with the parts, S_FALSE where URLs are not built so
    std::string before, after;
  };
  // Checks the texts of one listed service: S_OK to list it (with `outUrl` the URL it names on
  // the site, else the connection's own URL of the service, in UTF-8), else the refusal with its
  // error text.
  HRESULT CheckEntry(ILTVServerConnectionImpl2* connection, ListedUrlFrame& frame, const Bstr& name,
                     const Bstr& type, const Bstr& capabilities, const Bstr& url,
                     std::string& outUrl) const;
  // `hr` for a listed service whose name or type cannot be kept, with a text naming it.
  static HRESULT RefusedEntry(HRESULT hr, std::u16string_view name);

  ILTVServerConnection4* m_connection = nullptr;
  ComPtr<IRestRequester> m_requester;
  platform::String m_restUrl;
  std::string m_restOrigin;  // scheme, host and port of m_restUrl
  bool m_bound = false;
  double m_version = -1.0;
};

// Completes an item information with the thumbnail that `answer` names ("thumbnail"): downloaded
// from `itemInfoUrl` (ending in "/") followed by that path into a private temporary file, which
// is removed afterwards. S_OK when the answer names none. E_FAIL for a NULL answer or item
// information or a request object that cannot download; E_INVALIDARG for a path with a "." or
// ".." segment; the download's or the load's failure otherwise.
HRESULT ReadItemInfoThumbnail(IRestRequester* requester, const platform::String& itemInfoUrl,
                              IJsonObject* answer, IItemInfoIO* info);

// Loads `document` from the file at `path` through a memory stream: E_FAIL when the file cannot
// be read, the load's failure otherwise.
HRESULT LoadDocumentFromFile(IPersistStreamInit* document, const platform::String& path);

// The extension a temporary file gets for a file named `path` by a server: "." and up to eight
// letters or digits from its last "."; "" when there are none.
platform::String ShortFileExtension(std::u16string_view path);

}  // namespace ltv
