// LTVServerConnection: one server connection, its working properties and what connecting made.
#pragma once

#include <map>

#include "LTVClient/Clsids.h"
#include "LTVClient/admin/IServerObjectAdmin.h"
#include "LTVClient/connection/ILHBPortalConnection.h"
#include "LTVClient/connection/ILTVServerConnection4.h"
#include "LTVClient/connection/ILTVServerConnectionAdmin.h"
#include "LTVClient/connection/ILTVServerConnectionImpl2.h"
#include "connection/ClientLogSettings.h"
#include "connection/ConnectionProperties.h"
#include "connection/RestServerInfo.h"
#include "connection/SecretBuffer.h"
#include "frame/ComObject.h"
#include "platform/core/CExpiringCache.h"
#include "platform/crypto/Encrypt.h"
#include "platform/crypto/EncryptedForm.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/IMessageChannel.h"
#include "platform/ui/ComponentLocator.h"

struct IEnumBSTR;
struct IEnumServerObjectConfiguration;
struct IEnumServerObjectConfigurationInfo;
struct IServerObjectConfigurationInfo;
struct ILHBFederatedServerInfo;
struct ILTVEnumServerObjectExtension;
struct IStringList;
struct IServerObjectProxy;
struct IHttpRequest;
struct IHttpResponse;

namespace ltv {

// The URL rules of the internet connect, shared with the tests.
namespace detail {
// Splits `url` at its last '/' that is not at its end (trailing slashes are dropped first);
// both parts are the whole URL when it holds no '/'; an empty URL changes nothing.
void SplitLastUrlSegment(const platform::String& url, platform::String& outHead,
                         platform::String& outTail);
// The spatial data server's admin URL: the URL itself when it ends in "/admin" (or "/admin"
// and one more character), else the URL with "admin" appended.
platform::String MakeVdpAdminUrl(const platform::String& url);
// Whether a path segment after the scheme's "://" is "rest" (letter case ignored).
bool UrlHasRestSegment(const platform::String& url);
// Whether the host of `url` is the hosted portal service's domain or a host under it.
bool IsHostedPortalUrl(const platform::String& url);
// Whether `url` is a plain http address (scheme compared without regard to case).
bool IsPlainHttpUrl(std::u16string_view url);
// The position of `needle` in `text` without regard to letter case; npos when absent.
std::size_t FindNoCase(std::u16string_view text, std::u16string_view needle);

}  // namespace detail

// The rules of a portal's helper services, shared with the tests.
namespace helper_services {
// A portal's helper service URL taken apart: the server URL its connection name gets, the
// service's name (with its folder), its canonical type and the parent type of a map extension.
struct HelperServiceUrl {
  platform::String serverUrl, name, type, parentType;
};
bool ParseHelperServiceUrl(std::u16string_view url, HelperServiceUrl& out);
// "/rest/services/" (letter case ignored, not at the start) replaced by "/services/".
platform::String ToServicesUrl(std::u16string_view url);
bool CanonicalServiceTypeName(std::u16string_view text, platform::String& outName);
bool IsMapServerExtensionType(std::u16string_view type);
// The string-table entry of a helper server's category; 0 when the URL names none.
UINT HelperCategoryEntry(std::u16string_view serverUrl);
}  // namespace helper_services

// Service types with a service's own address (any other type is an extension of a service),
// and custom extension types (neither a service nor a standard extension), letter case ignored.
bool ServiceTypeHasAdminUrl(const char16_t* type);
bool IsServiceExtensionType(const char16_t* type);

// The connection's cache of answers. The key is the category followed by "_" and each part
// that is given (not NULL), unescaped; a NULL category gives "".
platform::String MakeResponseCacheKey(const char16_t* category, const char16_t* part1,
                                      const char16_t* part2, const char16_t* part3);
// Stores `value` under the key; an entry under the same key is replaced.
void CacheResponse(platform::CExpiringCache& cache, const VARIANT& value, const char16_t* category,
                   const char16_t* part1, const char16_t* part2, const char16_t* part3);
// True, and a new reference in *outObject, when the cache holds a non-null object under the key
// not older than `maxAge` seconds (-1: any age); *outObject is left alone otherwise.
bool GetCachedResponse(platform::CExpiringCache& cache, const char16_t* category,
                       const char16_t* part1, const char16_t* part2, const char16_t* part3,
                       IUnknown** outObject, LONG maxAge);

// The object a host holds for one server connection; it works on a private copy of the
// caller's properties (the working property set) and keeps what connecting produced.
class LTVServerConnection final
    : public ComObject<LTVServerConnection, ILTVServerConnection4, ILTVServerConnectionAdmin,
                       ILTVServerConnectionImpl2, ILHBPortalConnection> {
 public:
  static constexpr const CLSID& kClsid = CLSID_LTVServerConnection;

  explicit LTVServerConnection(IUnknown* outer = nullptr);

  // ILHBPortalConnection is answered only while the server type is a portal.
  HRESULT InternalQueryInterface(REFIID iid, void** outObject) override;

  // ILTVServerConnection
  HRESULT put_Name(BSTR name) override;
  HRESULT get_Name(BSTR* outName) override;
  HRESULT get_ServerObjectNames(ILTVEnumServerObjectName** outNames) override;
  HRESULT get_NameObject(IName** outName) override;
  HRESULT putref_NameObject(IUnknown* name) override;
  // ILTVServerConnection2
  HRESULT GetServerObjectNames(BSTR folder, ILTVEnumServerObjectName** outNames) override;
  HRESULT GetFolders(BSTR folder, IEnumBSTR** outFolders) override;
  // ILTVServerConnection3
  HRESULT GetRequestValueObject(BSTR name, IUnknown** outValue) override;
  HRESULT GetRequestValue(BSTR name, VARIANT* outValue) override;
  // ILTVServerConnection4
  HRESULT GetServerVersion(LONG which, VARIANT* outVersion) override;
  HRESULT GetServerObjectUrl(LONG urlKind, ILTVServerObjectName* name, BSTR* outUrl) override;
  HRESULT GetServiceItemInfo(BSTR name, BSTR type, BSTR extra, IItemInfo** outInfo) override;
  HRESULT GetServiceMetadata(BSTR name, BSTR type, BSTR extra, IPropertySet** outMetadata) override;

  // ILTVServerConnectionAdmin
  HRESULT get_ServerObjectManager(IUnknown** outManager) override;
  HRESULT get_ServerObjectAdmin(IServerObjectAdmin** outAdmin) override;
  HRESULT GetConfiguration(BSTR name, BSTR type,
                           IServerObjectConfiguration** outConfiguration) override;

  // ILTVServerConnectionImpl
  HRESULT CreateServerObject(BSTR name, BSTR type, BSTR parentType, BSTR url,
                             IUnknown** outObject) override;
  HRESULT get_ConnectionProperties(IPropertySet** outProperties) override;
  HRESULT SetConnectionProperties(IPropertySet* properties) override;
  HRESULT Connect(LONG reserved) override;
  HRESULT Reserved() override;
  HRESULT get_IsConnected(VARIANT_BOOL* outConnected) override;
  HRESULT IsConnectedAs(IPropertySet* properties, VARIANT_BOOL* outMatch) override;
  HRESULT SetFactory(ILTVServerConnectionFactory* factory) override;
  HRESULT RemoveCachedServerObject(BSTR name, BSTR type) override;
  // ILTVServerConnectionImpl2
  HRESULT get_Requester(IUnknown** outRequester) override;
  HRESULT GetServiceUrl(LONG urlKind, BSTR name, BSTR type, BSTR parentType, BSTR* outUrl) override;
  HRESULT get_SupportsSoap(VARIANT_BOOL* outSupports) override;
  HRESULT GetServerInfo(BSTR* outOwningSystemUrl) override;
  HRESULT get_IsSiteReadOnly(VARIANT_BOOL* outReadOnly) override;

  // ILHBPortalConnection
  HRESULT get_IsPortal(VARIANT_BOOL* outIsPortal) override;
  HRESULT get_SupportsHostedServices(VARIANT_BOOL* outSupports) override;
  HRESULT get_HelperServices(ILHBEnumPortalHelperServerInfo** outServers) override;
  HRESULT get_HostedServerHostedFolder(BSTR* outFolder) override;

  // The site's owning portal URL (NULL when it named none) and REST version from "%s/info",
  // asked once and then answered from the caches.
  HRESULT GetServerInfo(BSTR* outOwningSystemUrl, double* outCurrentVersion);
  // Writes what GetServerInfo answers into the working set: the owning system URL (when there
  // is one) and the REST version.
  HRESULT RecordServerInfo();
  // Whether "%s/mode" of the admin URL reports a read-only site; asked on every call.
  bool IsSiteReadOnly();
  // Removes the keys a new internet connect derives again; S_OK.
  HRESULT DropDerivedKeys();

  // The internet connect and its steps.
  HRESULT ConnectInternet();
  // Writes "serverType" 1 and the five site URLs derived from "URL" into `properties`.
  HRESULT BuildServerUrls(IPropertySet* properties);
  // Trims `url` in place and gives the site root: the URL without a last "services", "admin",
  // "rest" or "rest/services"; E_INVALIDARG with a text for an empty URL or another ending.
  HRESULT NormalizeServerUrl(platform::String& url, BSTR* outSiteRoot);
  // The SOAP catalog probe of a consumer connection: S_OK and the configured catalog, S_FALSE
  // when the server refuses the catalog (then no catalog), a failure otherwise.
  HRESULT ProbeServer(const char16_t* catalogUrl, IUnknown** outCatalog);
  // The site catalog on "soapURL" of the site road.
  HRESULT QueryServiceCatalogInfo(IUnknown** outCatalog);
  HRESULT CreateCatalogProxy(const char16_t* url, IPropertySet* channelProperties,
                             IUnknown** outCatalog);
  HRESULT SetPortalTokenServiceUrl(IUnknown* catalog, LONG messageVersion);
  HRESULT SetCatalogChannelProperties(IUnknown* catalog);
  // Makes sure the site's token service may receive credentials before any are sent.
  HRESULT CheckTokenServiceSecurity();
  // S_OK and true when the site answers a public key; S_FALSE when the probe could not be sent.
  HRESULT QueryRsaPublicKey(bool* outSupportsRsa);
  // The request object of the connection, made anew and marked "HandshakeFinished".
  HRESULT FinishHandshake();
  // The identity of the request a server process serves, as a server token of the owning
  // portal: S_OK when one was stored, S_FALSE when it does not apply.
  HRESULT ResolveFederatedIdentity();
  HRESULT ReadPortalSecretKey(BSTR* outKey);
  // Adds the portal secret key to a request's fields as "serverkey".
  HRESULT AddServerKey(IHttpRequest* request, BSTR key);
  // Keeps the portal flag and hosted folder of the administration object's portal description;
  // E_FAIL without a portal administration object or description.
  HRESULT ReadPortalDescription();
  // The service URL of a portal's hosted service, from its configuration (E_UNEXPECTED without
  // an administration object, E_FAIL without a URL), and the portal's hosting server.
  HRESULT GetHostedServiceUrl(BSTR name, BSTR type, BSTR* outUrl);
  // The REST URL (kind 1) of a listed service of `type` (no parent type) is `outBefore`, its
  // encoded name and `outAfter`: the refusals of GetServiceUrl for the type once, for a listing
  // that builds the URLs of many services. S_FALSE where a service's URL is not built so (a
  // portal's hosted services).
  HRESULT ListedServiceUrlFrame(BSTR type, platform::String& outBefore, platform::String& outAfter);
  // A site names an extension below its service type: E_INVALIDARG with a text without one.
  HRESULT RequireParentType(BSTR type, BSTR parentType);
  // The parts of a service's REST URL around its encoded name.
  HRESULT RestUrlFrame(BSTR type, const platform::String& encodedType,
                       const platform::String& encodedParent, platform::String& outBefore,
                       platform::String& outAfter) const;
  HRESULT GetHostingServer(ILHBFederatedServerInfo** outServer);
  // Binds the REST catalog record on first use; E_NOTIMPL when it cannot be bound.
  HRESULT BindRestCatalog();
  // The names of `list` in their order as a new text enumerator.
  static HRESULT StringListToEnumBSTR(IStringList* list, IEnumBSTR** outEnum);
  // The enabled extensions of the listed services (S_FALSE and none when the administration
  // object cannot tell extension types); the list is walked to its end.
  HRESULT CollectAdminExtensions(IEnumServerObjectConfiguration* configurations,
                                 ILTVEnumServerObjectExtension** outExtensions);
  // One extension per extension name of each listed entry; the list is walked to its end.
  static HRESULT CollectLanExtensions(IEnumServerObjectConfigurationInfo* entries,
                                      ILTVEnumServerObjectExtension** outExtensions);
  // The extension type names an entry of the local network's manager carries, or NULL.
  static ComPtr<IEnumBSTR> EntryExtensionNames(IServerObjectConfigurationInfo* entry);
  // The connection's cached answers.
  platform::CExpiringCache& AnswerCache() { return m_answerCache; }
  // Binds `admin`, the administration object a connect created for the server type, to this
  // connection and keeps it as the connection's administration object (replacing an earlier
  // one). E_FAIL for NULL, E_NOINTERFACE for an object that cannot be bound or administered;
  // a failed bind keeps nothing and returns the bind's result.
  HRESULT BindServerObjectAdmin(IUnknown* admin);

  // The local-network connect: activates the site's manager object on the machine, keeps the
  // server object manager and administration object it hands out and reads the message
  // version (1 unless the server's properties name another). An activation failure carries
  // the string-table text with the machine's name; the manager's failures are passed on.
  HRESULT ConnectLan();
  // A new proxy of the class registered for `type` (letter case ignored) and this connection's
  // kind; E_FAIL when none is, the creation's failure otherwise.
  HRESULT CreateServerObjectProxy(BSTR type, IServerObjectProxy** outProxy);
  // The two roads of CreateServerObject: a service the site's manager lists (E_INVALIDARG when
  // it lists none of that name and type), and an internet proxy (E_FAIL with a text for a
  // server type without internet proxies).
  HRESULT CreateLanServerObject(BSTR name, BSTR type, BSTR url, IUnknown** outObject);
  HRESULT CreateInternetServerObject(BSTR name, BSTR type, BSTR parentType, BSTR url,
                                     IUnknown** outObject);
  LONG MessageVersion() const { return m_messageVersion; }
  const platform::String& XmlNamespace() const { return m_xmlNamespace; }

  // The server-object cache. Each entry holds a reference, so it never hands out an object
  // that is gone; the entry is dropped by RemoveCachedServerObject or with the connection.
  HRESULT LookupServerObject(BSTR name, BSTR type, BSTR url, IUnknown** outObject);
  HRESULT CacheServerObject(BSTR name, BSTR type, BSTR url, IUnknown* object);
  HRESULT FindCachedServerObject(BSTR name, BSTR type, IUnknown** outObject);
  HRESULT AddCachedServerObject(BSTR name, BSTR type, IUnknown* object);

  // The parsed fields.
  ConnectionKind Kind() const { return m_connectionKind; }
  LONG Mode() const { return m_connectionMode; }
  LONG Type() const { return m_serverType; }
  bool ByValue() const { return m_byValue; }
  const platform::String& MachineName() const { return m_machineName; }
  const platform::String& Url() const { return m_url; }
  const platform::String& User() const { return m_user; }
  const platform::String& ManagerUrl() const { return m_managerUrl; }
  const platform::String& StagingFolder() const { return m_stagingFolder; }
  bool HasPassword(std::u16string_view password) const { return m_password == password; }

 private:
  ~LTVServerConnection() override;

  struct ParsedFields;
  HRESULT ReadConnectionProperties(IPropertySet* properties);
  bool HoldsConnectedObject() const;
  bool MatchesProperties(IPropertySet* theirs, bool trace);
  bool PasswordsMatch(IPropertySet* theirs);
  bool PasswordMatches(const VARIANT& theirs);
  void Trace(bool trace, const char16_t* text);
  // Lets the administration object let go of this connection (and the portal's of what it took).
  void UnbindPortalAdmin();
  // Learns the server-object proxy classes of the category, once, at construction.
  void LoadProxyClasses();
  // The roads of the internet connect.
  HRESULT ConnectSite();
  HRESULT ConnectVdpServer();
  HRESULT ConnectPortal();
  HRESULT ConnectConsumer();
  HRESULT ConnectRestOnly();
  // A new request object for the working property set, replacing the connection's.
  HRESULT RenewRequester();
  // A GET of `url` with "f" = "json" on a requester of its own that reports redirections;
  // `outSent` tells whether an answer came at all.
  HRESULT SendProbe(const platform::String& url, ComPtr<IJsonObject>& outJson, bool& outSent);
  // One helper service object of the portal description into `servers`; S_FALSE when it is
  // left out, E_FAIL without "url".
  struct HelperServers;
  HRESULT BuildHelperServices(HelperServers& servers, IJsonObject* service);
  // Lets go of what a failed connect made, so a retry starts clean.
  void DropConnectResults();

  platform::String m_hostedServerFolder;
  ComPtr<IUnknown> m_serverObjectManager;
  // Made and bound by the internet and local-network connects.
  ComPtr<IServerObjectAdmin> m_serverObjectAdmin;
  ComPtr<IMessageChannel> m_requester;
  ComPtr<IPropertySet> m_properties;
  ComPtr<IUnknown> m_serviceCatalog;
  RestServerInfo m_restServerInfo;
  ComPtr<IUnknown> m_connectionName;
  ComPtr<IUnknown> m_factory;
  platform::Encrypt m_encrypt;
  platform::String m_displayName;
  platform::String m_machineName;
  platform::String m_url;
  platform::String m_user;
  SecretBuffer m_password;
  // An encrypted form of m_password seen to decrypt to it; empty when none was.
  platform::EncryptedForm m_encryptedPassword;
  // The flags and numbers together: the object stays small enough for the allocator's fast
  // path.
  bool m_supportsSoap = true;
  bool m_isPortal = false;
  bool m_byValue = false;
  bool m_connected = false;  // set by Connect once a connect landed
  LONG m_serverType = 0;
  ConnectionKind m_connectionKind = ConnectionKind::InternetConsumer;
  LONG m_connectionMode = 0;
  LONG m_messageVersion = -1;
  double m_restVersion = -1.0;
  double m_adminVersion = -1.0;
  platform::String m_managerUrl;
  platform::String m_stagingFolder;
  platform::String m_owningSystemUrl;
  ClientLogSettings m_log;
  std::map<platform::String, ComPtr<IUnknown>> m_serverObjects;
  // Proxy class ids by lower-cased service type, for the local network and the internet.
  std::map<platform::String, ComPtr<IUidValue>> m_lanProxyClasses;
  std::map<platform::String, ComPtr<IUidValue>> m_internetProxyClasses;
  platform::String m_xmlNamespace;
  platform::CExpiringCache m_answerCache;
};

}  // namespace ltv
