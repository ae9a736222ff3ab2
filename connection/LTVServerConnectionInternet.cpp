// LTVServerConnection: Connect, the internet roads, the SOAP catalog probe and the token-service
// checks.
#include <utility>

#include "LTVClient/ResultCodes.h"
#include "LTVClient/admin/IRESTServerObjectAdminImpl.h"
#include "LTVClient/connection/IMessageProxy.h"
#include "LTVClient/connection/IServiceCatalog3.h"
#include "LTVClient/connection/ILTVServerConnectionName.h"
#include "LTVClient/connection/ILTVServerConnectionNameImpl.h"
#include "LTVClient/frame/IName.h"
#include "LTVClient/portal/ILHBServerObjectAdmin.h"
#include "connection/ConnectionProperties.h"
#include "connection/LTVServerConnection.h"
#include "connection/ResponseJson.h"
#include "frame/Bstr.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/StringIds.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/com/IClone.h"
#include "platform/core/DelimitedList.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/IHttpRequest.h"
#include "platform/http/IHttpRequesterOptions.h"
#include "platform/http/IHttpResponse.h"
#include "platform/http/IHttpSender.h"
#include "platform/http/IJsonResponse.h"
#include "platform/http/RedirectPolicy.h"
#include "platform/http/ServiceUtilities.h"
#include "platform/xml/XmlNamespaceUtil.h"

namespace ltv {

namespace keys = connection_keys;
using platform::String;

// Keys of this file (the property set matches keys without regard to letter case).
static constexpr const char16_t* kAdminTokenUrl = u"AdminTokenUrl";
// BuildServerUrls writes this key and QueryRsaPublicKey reads it, so the URLs must be built before
// the key is asked for.
static constexpr const char16_t* kRsaUrl = u"RsaUrl";
static constexpr const char16_t* kRestVersion = u"restVersion";

// The domain under which the hosted portal service runs.
static constexpr std::u16string_view kHostedPortalDomain = u"lintrahub.com";

// Catalog message versions: from 5 on a site with a REST administration, 3 and above must
// answer the token service question.
static constexpr LONG kSiteMessageVersion = 5;
static constexpr LONG kTokenServiceMessageVersion = 3;

static void WriteKey(IPropertySet* properties, const char16_t* key, const VARIANT& value) {
  WriteProperty(properties, key, value);
}

// VT_BOOL values only; nothing else counts as a boolean answer.
static bool ReadBoolean(IPropertySet* properties, const char16_t* key, bool& outValue) {
  Variant value;
  if (!ReadProperty(properties, key, value) || value.vt != VT_BOOL) return false;
  outValue = value.boolVal == VARIANT_TRUE;
  return true;
}

// Clones the set through IClone, so that keys written to the copy do not show in the connection's
// own set. On failure outCopy is null; a set that cannot be cloned, or whose clone is no property
// set, gives E_POINTER.
static HRESULT CopyProperties(IPropertySet* properties, ComPtr<IPropertySet>& outCopy) {
  outCopy = nullptr;
  ComPtr<IClone> source = TryAs<IClone>(properties);
  RETURN_HR_IF(E_POINTER, !source);
  ComPtr<IClone> copy;
  RETURN_IF_FAILED(source->Clone(copy.Put()));
  outCopy = copy.TryAs<IPropertySet>();
  RETURN_HR_IF(E_POINTER, !outCopy);
  return S_OK;
}

// ---- URL rules ----------------------------------------------------------------------------------

namespace detail {

void SplitLastUrlSegment(const String& url, String& outHead, String& outTail) {
  if (url.empty()) return;
  String rest = url;
  while (rest.size() > 1 && rest.back() == u'/') rest.pop_back();
  const std::size_t slash = rest.rfind(u'/');
  // With no slash to split at, or nothing left but a single slash, head and tail both get the
  // whole text, so a caller comparing the tail still sees the complete input.
  if (slash == String::npos || rest.back() == u'/') {
    outHead = rest;
    outTail = rest;
    return;
  }
  outHead = rest.substr(0, slash);
  outTail = rest.substr(slash + 1);
}

String MakeVdpAdminUrl(const String& url) {
  // "/admin" is six characters, so a match at size - 6 ends the URL and one at size - 7 leaves
  // room for a closing slash: ".../vdp/admin" and ".../vdp/admin/" come back unchanged, while
  // ".../vdp" becomes ".../vdp/admin". The size test keeps the unsigned subtraction from wrapping
  // on short URLs.
  const std::size_t at = url.rfind(u"/admin");
  if (at != String::npos && url.size() >= 7 && at >= url.size() - 7) return url;
  return url + (!url.empty() && url.back() == u'/' ? u"admin" : u"/admin");
}

bool UrlHasRestSegment(const String& url) {
  if (url.empty()) return false;
  const std::size_t colon = url.find(u':');
  const String rest =
      colon == String::npos || colon + 3 > url.size() ? url : String(url.substr(colon + 3));
  const platform::DelimitedList segments(rest.c_str(), u"/", false, true);
  for (int i = 0; i < segments.Count(); ++i) {
    if (EqualNoCase(segments.Get(i), u"rest")) return true;
  }
  return false;
}

// The host of an http(s) URL, lower-cased; empty for anything else.
static std::string HostOf(const String& url) {
  const std::string origin = platform::RedirectPolicy::Origin(url.ToUtf8());
  const std::size_t start = origin.find("://");
  if (start == std::string::npos) return {};
  std::string host = origin.substr(start + 3);
  // Cuts the port off at the last colon, unless a ']' follows it: in "[::1]" that colon belongs to
  // the IPv6 address, while in "[::1]:8443" it starts the port.
  const std::size_t colon = host.rfind(':');
  if (colon != std::string::npos && host.find(']', colon) == std::string::npos) host.resize(colon);
  return host;
}

bool IsHostedPortalUrl(const String& url) {
  const std::string host = HostOf(url);
  const std::string domain = String(kHostedPortalDomain).ToUtf8();
  if (host == domain) return true;
  // A subdomain must end in the domain with a dot right before it. "maps.lintrahub.com" has 18
  // characters and the domain 13, so index 4 is examined and holds the dot; "notlintrahub.com"
  // fails on the same test. The length condition asks for at least one character ahead of that
  // dot.
  return host.size() > domain.size() + 1 &&
         host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
         host[host.size() - domain.size() - 1] == '.';
}

bool IsPlainHttpUrl(std::u16string_view url) {
  while (!url.empty() && (url.front() == u' ' || url.front() == u'\t')) url.remove_prefix(1);
  return url.size() >= 7 && EqualNoCase(url.substr(0, 7), u"http://");
}

}  // namespace detail

// ---- Connect ----------------------------------------------------------------------------------

void LTVServerConnection::DropConnectResults() {
  // Unbinding comes first, while the administration pointer is still held. The requester and the
  // REST information go as well, because a later attempt builds them again from its own
  // properties.
  if (m_serverObjectAdmin) UnbindPortalAdmin();
  m_serverObjectAdmin = nullptr;
  m_serverObjectManager = nullptr;
  m_serviceCatalog = nullptr;
  m_requester = nullptr;
  m_restServerInfo = RestServerInfo();
}

// Runs the road for the connection kind and then publishes the outcome: properties read back, name
// object built, m_connected set. Calling it on a connected object does nothing and succeeds.
HRESULT LTVServerConnection::Connect(LONG) try {
  if (m_connected) return S_OK;
  // A manager or catalog held without m_connected means that the object is not in a fresh state,
  // and a new attempt must not build on top of it.
  RETURN_HR_IF(E_FAIL, m_serverObjectManager || m_serviceCatalog);
  const HRESULT hr =
      m_connectionKind == ConnectionKind::LocalNetwork ? ConnectLan() : ConnectInternet();
  if (FAILED(hr)) {
    // The factory retries on this connection with new properties: nothing half-bound may stay
    // (an administration object without a server, a request object of the old settings), and
    // SetConnectionProperties accepts the new set only when nothing is held.
    DropConnectResults();
    return hr;
  }
  // Read again after the road has run, since the roads write to the set: ConnectRestOnly and
  // ProbeServer, for example, store the server type and service URLs there and not in the members.
  ReadConnectionProperties(m_properties.Get());
  ComPtr<ILTVServerConnectionName> name;
  if (FAILED(BqCreateInstance(CLSID_LTVServerConnectionName, nullptr, kConnectionCreateContext,
                              IID_ILTVServerConnectionName, name.PutVoid())) ||
      !name) {
    DropConnectResults();
    return E_FAIL;
  }
  name->put_ConnectionProperties(m_properties.Get());
  putref_NameObject(name.TryAs<IName>().Get());
  // Set once the name object is in place, so a failure before this point leaves the connection
  // open to another Connect.
  m_connected = true;
  if (ComPtr<ILTVServerConnectionNameImpl> impl = name.TryAs<ILTVServerConnectionNameImpl>()) {
    impl->put_IsPortal(m_isPortal ? VARIANT_TRUE : VARIANT_FALSE);
  }
  return S_OK;
} catch (...) {
  // An exception can come after a road has already bound its objects, for instance while the name
  // is built, so the same clean-up is needed here as on a failed HRESULT.
  DropConnectResults();
  return HresultFromCaughtException();
}

HRESULT LTVServerConnection::ConnectInternet() {
  // Goes ahead of the roads, which write their URLs, server type and flags to the set afresh; run
  // after them, it could take away what they had just written.
  DropDerivedKeys();
  const bool administering = m_connectionMode == 1 || m_connectionMode == 2;
  // Modes 1 and 2 choose the road by server type. Otherwise mode 0 or the consumer kind takes the
  // consumer road. A combination that fits neither returns S_OK without binding a catalog, an
  // administration object or a requester.
  if (administering) {
    switch (m_serverType) {
      case static_cast<LONG>(ServerType::Meridon):
        return ConnectSite();
      case static_cast<LONG>(ServerType::VDP):
        return ConnectVdpServer();
      case static_cast<LONG>(ServerType::LHB):
        return ConnectPortal();
      default:
        return S_OK;
    }
  }
  if (m_connectionMode == 0 || m_connectionKind == ConnectionKind::InternetConsumer) {
    return ConnectConsumer();
  }
  return S_OK;
}

HRESULT LTVServerConnection::RenewRequester() {
  // The old requester goes first, so a failed creation leaves none instead of one with earlier
  // settings. Roads call this after writing their keys, because the new requester is given the set
  // here.
  m_requester = nullptr;
  ComPtr<IMessageChannel> requester;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_HttpRequester, nullptr, kConnectionCreateContext,
                                    IID_IMessageChannel, requester.PutVoid()));
  RETURN_HR_IF(E_FAIL, !requester);
  m_requester = requester;
  return requester->put_Properties(m_properties.Get());
}

// Creates the administration object of `clsid` and binds it to this connection.
static HRESULT CreateAdministration(const CLSID& clsid, ComPtr<IUnknown>& outAdmin) {
  // Creates the object and no more: the binding is done by the caller, which passes the result to
  // BindServerObjectAdmin. Whatever the reason of a failed creation, the caller sees E_FAIL.
  outAdmin = nullptr;
  ComPtr<IUnknown> admin;
  if (FAILED(BqCreateInstance(clsid, nullptr, kConnectionCreateContext, IID_IUnknown,
                              admin.PutVoid())) ||
      !admin) {
    return E_FAIL;
  }
  outAdmin = std::move(admin);
  return S_OK;
}

// The order matters. BuildServerUrls supplies the URLs that the security check and the catalog
// query read; the token-service check comes before the catalog is asked; and the handshake flag
// must be in the set before the catalog's channel receives its fresh copy.
HRESULT LTVServerConnection::ConnectSite() {
  RETURN_IF_FAILED(BuildServerUrls(m_properties.Get()));
  RETURN_IF_FAILED(ResolveFederatedIdentity());
  RETURN_IF_FAILED(CheckTokenServiceSecurity());
  ComPtr<IUnknown> catalog;
  RETURN_IF_FAILED(QueryServiceCatalogInfo(catalog.Put()));
  RETURN_IF_FAILED(FinishHandshake());
  // The catalog is null when QueryServiceCatalogInfo found one already held; then there is no new
  // channel to update and the held catalog stays.
  if (catalog) RETURN_IF_FAILED(SetCatalogChannelProperties(catalog.Get()));
  ComPtr<IUnknown> admin;
  RETURN_IF_FAILED(CreateAdministration(CLSID_MeridonServerObjectAdmin, admin));
  RETURN_IF_FAILED(BindServerObjectAdmin(admin.Get()));
  // Stored last, after the administration object is bound, so an earlier failure releases the new
  // catalog through the local pointer.
  if (catalog) m_serviceCatalog = std::move(catalog);
  return S_OK;
}

HRESULT LTVServerConnection::ConnectVdpServer() {
  WriteTextProperty(m_properties.Get(), keys::kAdminUrl, detail::MakeVdpAdminUrl(m_url));
  String head, tail;
  detail::SplitLastUrlSegment(m_url, head, tail);
  WriteTextProperty(m_properties.Get(), keys::kRestUrl, head, u"/rest/services");
  RETURN_IF_FAILED(RenewRequester());
  ComPtr<IUnknown> admin;
  RETURN_IF_FAILED(CreateAdministration(CLSID_VDPServerObjectAdmin, admin));
  RETURN_IF_FAILED(BindServerObjectAdmin(admin.Get()));
  m_supportsSoap = false;
  return S_OK;
}

HRESULT LTVServerConnection::ConnectPortal() {
  WriteTextProperty(m_properties.Get(), keys::kAdminUrl, m_url);
  RETURN_IF_FAILED(RenewRequester());
  ComPtr<IUnknown> admin;
  RETURN_IF_FAILED(CreateAdministration(CLSID_LHBServerObjectAdmin, admin));
  RETURN_IF_FAILED(BindServerObjectAdmin(admin.Get()));
  m_supportsSoap = false;
  // Has to follow the binding, because the description is asked through m_serverObjectAdmin.
  return ReadPortalDescription();
}

HRESULT LTVServerConnection::ReadPortalDescription() {
  ComPtr<ILHBServerObjectAdmin> portal = m_serverObjectAdmin.TryAs<ILHBServerObjectAdmin>();
  RETURN_HR_IF(E_FAIL, !portal);
  ComPtr<IJsonObject> self;
  // Success is judged by the object that comes back, not by the call's result: without one the
  // portal road fails.
  portal->GetPortalSelf(self.Put());
  RETURN_HR_IF(E_FAIL, !self);
  VARIANT_BOOL isPortal = VARIANT_FALSE;
  // An answer without "isPortal" leaves the value at VARIANT_FALSE. The hosted folder is optional
  // too: when it is absent or empty, the member keeps its value.
  detail::FindBoolean(self.Get(), u"isPortal", isPortal);
  m_isPortal = isPortal == VARIANT_TRUE;
  Bstr folder;
  if (detail::FindNonEmptyString(self.Get(), u"hostedServerHostedFolder", folder)) {
    m_hostedServerFolder = folder.ToString();
  }
  return S_OK;
}

HRESULT LTVServerConnection::ConnectConsumer() {
  RETURN_IF_FAILED(ResolveFederatedIdentity());
  Bstr siteRoot;
  // Also trims blanks from m_url in place, so ConnectRestOnly later works with the trimmed text. A
  // last segment other than services, admin or rest ends the road here, before any catalog
  // request.
  RETURN_IF_FAILED(NormalizeServerUrl(m_url, siteRoot.Put()));
  const String catalogUrl = siteRoot.ToString() + u"/services";
  ComPtr<IUnknown> catalog;
  const HRESULT probed = ProbeServer(catalogUrl.c_str(), catalog.Put());
  RETURN_IF_FAILED(probed);
  // S_FALSE is a success code and passes the macro above. It means that no catalog answers at this
  // path, so the URL is tried as a REST endpoint; catalog is null in that case.
  if (probed != S_OK) return ConnectRestOnly();
  RETURN_IF_FAILED(FinishHandshake());
  // The probe's channel works on a copy taken before the token service URL and the handshake flag
  // were written, so it needs a new copy now.
  RETURN_IF_FAILED(SetCatalogChannelProperties(catalog.Get()));
  m_serviceCatalog = std::move(catalog);
  return S_OK;
}

HRESULT LTVServerConnection::ConnectRestOnly() try {
  if (!detail::UrlHasRestSegment(m_url)) {
    // The host answered, but not as a site at this path: most often a wrong site name.
    const String text = String::Format(
        u"No site answers at \"%s\": there is no service catalog at that path and the URL "
        u"names no REST endpoint. Check the site's name in the URL.",
        m_url);
    return ReportErrorFromText(E_INVALIDARG, text.c_str(), 0, IID_ILTVServerConnection);
  }
  // The URL is kept as the caller gave it, not rebuilt from a site root. It and the server type
  // must be in the set before the requester is renewed and the REST information is bound to this
  // connection.
  WriteTextProperty(m_properties.Get(), keys::kRestUrl, m_url);
  // The hosted portal service is told by its host name: a URL that merely mentions the domain
  // somewhere in its path is no portal.
  WriteKey(m_properties.Get(), keys::kServerType,
           ServerTypeValue(detail::IsHostedPortalUrl(m_url) ? ServerType::LHB : ServerType::VDP));
  RETURN_IF_FAILED(RenewRequester());
  RETURN_IF_FAILED(m_restServerInfo.Bind(static_cast<ILTVServerConnection4*>(this)));
  m_supportsSoap = false;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnection::BuildServerUrls(IPropertySet* properties) try {
  // Written even when the set has no URL; in that case the function succeeds with no URL key
  // touched, and it is left to the readers of those keys to fail on a missing one.
  WriteKey(properties, keys::kServerType, ServerTypeValue(ServerType::Meridon));
  String url;
  if (!ReadTextProperty(properties, keys::kUrl, url)) return S_OK;
  Bstr siteRoot;
  RETURN_IF_FAILED(NormalizeServerUrl(url, siteRoot.Put()));
  const std::u16string_view root = siteRoot.View();
  WriteTextProperty(properties, keys::kSoapUrl, root, u"/services");
  WriteTextProperty(properties, keys::kRestUrl, root, u"/rest");
  WriteTextProperty(properties, keys::kAdminUrl, root, u"/admin");
  WriteTextProperty(properties, kAdminTokenUrl, root, u"/admin/generateToken");
  WriteTextProperty(properties, kRsaUrl, root, u"/admin/publicKey");
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Reduces a services, admin or rest URL to the root of its site, trimming blanks from the caller's
// string in place. The caller owns the returned BSTR, which is null on failure.
HRESULT LTVServerConnection::NormalizeServerUrl(String& url, BSTR* outSiteRoot) try {
  RETURN_IF_NULL_ARG(outSiteRoot);
  *outSiteRoot = nullptr;
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (!url.empty() && blank(url.front())) url.erase(url.begin());
  while (!url.empty() && blank(url.back())) url.pop_back();
  if (url.empty()) {
    return ReportErrorFromText(E_INVALIDARG, u"Invalid (empty) URL.", 0, IID_ILTVServerConnection);
  }
  String head, tail;
  detail::SplitLastUrlSegment(url, head, tail);
  const bool services = EqualNoCase(tail, u"services");
  if (!services && !EqualNoCase(tail, u"admin") && !EqualNoCase(tail, u"rest")) {
    return ReportErrorFromResource(E_INVALIDARG, kStringInvalidUrl, 0, IID_ILTVServerConnection);
  }
  String result = head;
  if (services) {
    String head2, tail2;
    detail::SplitLastUrlSegment(head, head2, tail2);
    if (EqualNoCase(tail2, u"rest")) result = head2;
  }
  *outSiteRoot = result.MakeBSTR();
  return *outSiteRoot ? S_OK : E_OUTOFMEMORY;
} catch (...) {
  return HresultFromCaughtException();
}

// ---- The SOAP catalog -------------------------------------------------------------------------

HRESULT LTVServerConnection::CreateCatalogProxy(const char16_t* url, IPropertySet* channelProperties,
                                                IUnknown** outCatalog) {
  // Callers may arrive here with a null set after a failed copy, and this is where such a failure
  // ends their road.
  RETURN_HR_IF(E_POINTER, !channelProperties || !outCatalog);
  *outCatalog = nullptr;
  // Changes the set that is passed in, which is why callers hand over a copy of m_properties.
  // Format 1 is put there for the catalog's own channel; the format for the connection is settled
  // later, in SetPortalTokenServiceUrl.
  WriteKey(channelProperties, keys::kMessageFormat, Variant::FromInt32(1));
  ComPtr<IMessageChannel> channel;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_HttpRequester, nullptr, kConnectionCreateContext,
                                    IID_IMessageChannel, channel.PutVoid()));
  RETURN_HR_IF(E_FAIL, !channel);
  RETURN_IF_FAILED(channel->put_Properties(channelProperties));
  ComPtr<IServiceCatalog> catalog;
  if (FAILED(BqCreateInstance(CLSID_ServiceCatalogProxy, nullptr, kConnectionCreateContext,
                              IID_IServiceCatalog, catalog.PutVoid())) ||
      !catalog) {
    return E_FAIL;
  }
  ComPtr<IMessageProxy> proxy = catalog.TryAs<IMessageProxy>();
  RETURN_HR_IF(E_FAIL, !proxy);
  proxy->put_URL(Bstr(url).Get());
  proxy->put_Channel(channel.Get());
  *outCatalog = catalog.Detach();
  return S_OK;
}

// Asks for a catalog at the URL and fills m_properties according to the version that answers. S_OK
// comes with a catalog the caller must release, S_FALSE means there is none at that path, and a
// failure means the question could not be settled.
HRESULT LTVServerConnection::ProbeServer(const char16_t* catalogUrl, IUnknown** outCatalog) try {
  RETURN_HR_IF(E_INVALIDARG, !catalogUrl);
  RETURN_IF_NULL_ARG(outCatalog);
  *outCatalog = nullptr;
  ComPtr<IPropertySet> channelProperties;
  // The result is not examined here: if the copy fails the pointer stays null, and
  // CreateCatalogProxy turns it down with E_POINTER.
  CopyProperties(m_properties.Get(), channelProperties);
  ComPtr<IUnknown> catalogObject;
  RETURN_IF_FAILED(CreateCatalogProxy(catalogUrl, channelProperties.Get(), catalogObject.Put()));
  ComPtr<IServiceCatalog2> catalog = catalogObject.TryAs<IServiceCatalog2>();
  RETURN_HR_IF(E_FAIL, !catalog);
  LONG version = 0;
  if (const HRESULT hr = catalog->GetMessageVersion(&version); FAILED(hr)) {
    // Unsupported endpoint, access denied and not found all say that a host answered but offers no
    // usable catalog here, so the consumer road may go on to REST. Other failures, such as an
    // unreachable host, are returned as they are.
    if (hr == E_HTTP_ENDPOINT_UNSUPPORTED || hr == E_HTTP_ACCESS_DENIED || hr == E_HTTP_NOT_FOUND) {
      ComPtr<IErrorInfo> dropped;
      // GetErrorInfo takes the thread's error object and clears it. Without this the dropped
      // failure could later be shown as the text of an unrelated error.
      GetErrorInfo(0, dropped.Put());
      return S_FALSE;
    }
    m_supportsSoap = false;
    return hr;
  }
  m_supportsSoap = false;
  const bool isSite = version >= kSiteMessageVersion;
  // The channel's copy was taken before the probe, so what is learned now has to be written to it
  // as well as to m_properties. The same holds for the RSA flag below.
  WriteKey(channelProperties.Get(), keys::kServerType,
           ServerTypeValue(isSite ? ServerType::Meridon : ServerType::Classic));
  if (isSite) {
    // Must come before QueryRsaPublicKey, which fails with E_UNEXPECTED when the public-key URL is
    // not in the set.
    RETURN_IF_FAILED(BuildServerUrls(m_properties.Get()));
    bool rsa = false;
    RETURN_IF_FAILED(QueryRsaPublicKey(&rsa));
    if (rsa) {
      WriteKey(m_properties.Get(), keys::kSupportsRsa, Variant::FromBool(true));
      WriteKey(channelProperties.Get(), keys::kSupportsRsa, Variant::FromBool(true));
    }
    RETURN_IF_FAILED(RecordServerInfo());
  } else {
    WriteKey(m_properties.Get(), keys::kServerType, ServerTypeValue(ServerType::Classic));
    WriteTextProperty(m_properties.Get(), keys::kSoapUrl, catalogUrl);
    String head, tail;
    detail::SplitLastUrlSegment(String(catalogUrl), head, tail);
    WriteTextProperty(m_properties.Get(), u"RestURL", head, u"/rest/services");
  }
  // Follows RecordServerInfo, because the owning system's URL recorded there replaces the token
  // service that the catalog names.
  RETURN_IF_FAILED(SetPortalTokenServiceUrl(catalogObject.Get(), version));
  *outCatalog = catalogObject.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnection::RecordServerInfo() {
  Bstr owningSystemUrl;
  // Unless GetServerInfo supplies a version, -1.0 is what gets stored under restVersion. An empty
  // owning-system URL is not written.
  double currentVersion = -1.0;
  RETURN_IF_FAILED(GetServerInfo(owningSystemUrl.Put(), &currentVersion));
  if (!owningSystemUrl.Empty()) {
    WriteTextProperty(m_properties.Get(), keys::kOwningSystemUrl, owningSystemUrl.View());
  }
  WriteKey(m_properties.Get(), kRestVersion, Variant::FromDouble(currentVersion));
  return S_OK;
}

HRESULT LTVServerConnection::QueryServiceCatalogInfo(IUnknown** outCatalog) try {
  RETURN_IF_NULL_ARG(outCatalog);
  *outCatalog = nullptr;
  // Success with a null catalog means that one is already held; ConnectSite tests for this before
  // using the result.
  if (m_serviceCatalog) return S_OK;
  String soapUrl;
  RETURN_HR_IF(E_UNEXPECTED, !ReadTextProperty(m_properties.Get(), keys::kSoapUrl, soapUrl));
  ComPtr<IPropertySet> channelProperties;
  CopyProperties(m_properties.Get(), channelProperties);
  ComPtr<IUnknown> catalogObject;
  RETURN_IF_FAILED(CreateCatalogProxy(soapUrl.c_str(), channelProperties.Get(), catalogObject.Put()));
  ComPtr<IServiceCatalog2> catalog = catalogObject.TryAs<IServiceCatalog2>();
  RETURN_HR_IF(E_FAIL, !catalog);
  LONG version = 0;
  // Every failure ends the road here, unlike in ProbeServer: the site's SOAP URL is expected to
  // answer, and there is no REST road to fall back on.
  RETURN_IF_FAILED(catalog->GetMessageVersion(&version));
  RETURN_IF_FAILED(RecordServerInfo());
  RETURN_IF_FAILED(SetPortalTokenServiceUrl(catalogObject.Get(), version));
  *outCatalog = catalogObject.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Settles what later messages depend on: the XML namespace, the message version, the message
// format and the token service URL. It changes both the proxy and m_properties.
HRESULT LTVServerConnection::SetPortalTokenServiceUrl(IUnknown* catalogObject,
                                                      LONG messageVersion) try {
  ComPtr<IServiceCatalog2> catalog = TryAs<IServiceCatalog2>(catalogObject);
  ComPtr<IMessageProxy> proxy = TryAs<IMessageProxy>(catalogObject);
  RETURN_HR_IF(E_FAIL, !catalog || !proxy);
  m_xmlNamespace = platform::XmlNamespaceUtil::MapVersionToNamespace(messageVersion);
  m_messageVersion = messageVersion;
  // The proxy needs the namespace of the server's version before GetMessageFormats and
  // GetTokenServiceURL are sent through it.
  proxy->put_Namespace(Bstr(m_xmlNamespace).Get());
  LONG format = 1;
  if (messageVersion != 1) {
    LONG formats = 0;
    RETURN_IF_FAILED(catalog->GetMessageFormats(&formats));
    // Version 1 is not asked and keeps format 1. An answer of 1 or 2 is taken as it stands. With
    // another answer, say 3, the caller's own setting is used if it is a VT_I4 of 1 or 2, and
    // otherwise 2. The setting must be read before the write below replaces it.
    if (formats == 1 || formats == 2) {
      format = formats;
    } else {
      Variant callers;
      format = ReadProperty(m_properties.Get(), keys::kMessageFormat, callers) &&
                       callers.vt == VT_I4 && (callers.lVal == 1 || callers.lVal == 2)
                   ? callers.lVal
                   : 2;
    }
  }
  WriteKey(m_properties.Get(), keys::kMessageFormat, Variant::FromInt32(format));
  ComPtr<IServiceCatalog3> catalog3 = catalog.TryAs<IServiceCatalog3>();
  if (!catalog3) return S_OK;
  Bstr tokenUrl;
  const HRESULT asked = catalog3->GetTokenServiceURL(tokenUrl.Put());
  // A failed question is tolerated from an older catalog: at version 2 the connection goes on
  // without a token service URL, while at version 3 the failure is returned.
  if (FAILED(asked)) return messageVersion >= kTokenServiceMessageVersion ? asked : S_OK;
  if (tokenUrl.Empty()) return S_OK;
  String url = tokenUrl.ToString();
  String owningSystemUrl;
  if (ReadTextProperty(m_properties.Get(), keys::kOwningSystemUrl, owningSystemUrl)) {
    // On a federated site tokens come from the owning system, so its /sharing/generateToken/ path
    // replaces the URL from the catalog. The check below then applies to the URL that will really
    // be stored.
    url = TextThen(owningSystemUrl, u"/sharing/generateToken/");
  }
  // Credentials go to a token service only over https, wherever its URL came from, unless the
  // caller allowed an insecure one; a set without a user sends none.
  bool allowed = false;
  // ReadBoolean fails on a missing key or a value that is not VT_BOOL, and both count as not
  // allowed. The test stands before the write, so a refused URL does not get into the property
  // set.
  if (detail::IsPlainHttpUrl(url) && !m_user.empty() &&
      !(ReadBoolean(m_properties.Get(), keys::kAllowInsecureTokenUrl, allowed) && allowed)) {
    return ReportErrorFromResource(E_LTV_INSECURE_TOKENSERVICE_URL, kStringInsecureTokenUrl, 0,
                                   IID_ILTVServerConnection);
  }
  RETURN_IF_FAILED(WriteTextProperty(m_properties.Get(), keys::kTokenServiceUrl, url));
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Gives the catalog's channel a new copy of m_properties, including keys written since the proxy
// was made. The copy's format goes back to 1, as in CreateCatalogProxy, while m_properties keeps
// the agreed one.
HRESULT LTVServerConnection::SetCatalogChannelProperties(IUnknown* catalogObject) try {
  ComPtr<IPropertySet> properties;
  RETURN_IF_FAILED(CopyProperties(m_properties.Get(), properties));
  WriteKey(properties.Get(), keys::kMessageFormat, Variant::FromInt32(1));
  ComPtr<IMessageProxy> proxy = TryAs<IMessageProxy>(catalogObject);
  RETURN_HR_IF(E_FAIL, !proxy);
  ComPtr<IMessageChannel> channel;
  proxy->get_Channel(channel.Put());
  RETURN_HR_IF(E_UNEXPECTED, !channel);
  channel->put_Properties(properties.Get());
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// ---- Token-service security and handshake -----------------------------------------------------

HRESULT LTVServerConnection::SendProbe(const String& url, ComPtr<IJsonObject>& outJson,
                                       bool& outSent) {
  outJson = nullptr;
  // Tells the caller on which side of the exchange a failure lies: false while the channel, the
  // request or the sending fails, true once Send has succeeded, even if the answer then proves
  // unusable.
  outSent = false;
  ComPtr<IMessageChannel> channel;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_HttpRequester, nullptr, kConnectionCreateContext,
                                    IID_IMessageChannel, channel.PutVoid()));
  RETURN_HR_IF(E_FAIL, !channel);
  channel->put_Properties(m_properties.Get());
  ComPtr<IHttpRequesterOptions> options = channel.TryAs<IHttpRequesterOptions>();
  ComPtr<IHttpSender> sender = channel.TryAs<IHttpSender>();
  RETURN_HR_IF(E_FAIL, !options || !sender);
  // Must be set before Send. A redirect then arrives as a status and is reported below as an
  // error, so the answer that is judged comes from the URL that was asked and not from another
  // server.
  options->put_FollowRedirects(0);
  ComPtr<IHttpRequest> prepared;
  RETURN_IF_FAILED(NewJsonRequest(Bstr(url).Get(), 1, prepared.Put()));
  ComPtr<IHttpResponse> response;
  RETURN_IF_FAILED(sender->Send(prepared.Get(), 0, response.Put()));
  outSent = true;
  RETURN_HR_IF(E_FAIL, !response);
  LONG status = 0;
  response->get_StatusCode(&status);
  if (platform::ServiceUtilities::IsRedirection(status)) {
    return ReportErrorFromResource(E_LTV_URL_REDIRECTED, kStringRedirected, 0,
                                   IID_ILTVServerConnection);
  }
  m_supportsSoap = false;
  ComPtr<IJsonResponse> json = response.TryAs<IJsonResponse>();
  RETURN_HR_IF(E_FAIL, !json);
  return GetResponseJson(json.Get(), outJson.Put());
}

// S_OK means that a complete key was found and sets the output to true. S_FALSE leaves the output
// alone, so callers must start it at false. An answer without a usable key is a failure, not a
// "no".
HRESULT LTVServerConnection::QueryRsaPublicKey(bool* outSupportsRsa) try {
  RETURN_IF_NULL_ARG(outSupportsRsa);
  Variant rsaUrl;
  RETURN_HR_IF(E_UNEXPECTED, !ReadProperty(m_properties.Get(), kRsaUrl, rsaUrl) ||
                                 rsaUrl.vt != VT_BSTR || !rsaUrl.bstrVal);
  ComPtr<IJsonObject> answer;
  bool sent = false;
  const HRESULT hr = SendProbe(String(rsaUrl.bstrVal), answer, sent);
  if (FAILED(hr) && !sent) {
    // A site that cannot be asked has no usable public key; the token service decides.
    ComPtr<IErrorInfo> dropped;
    GetErrorInfo(0, dropped.Put());
    return S_FALSE;
  }
  RETURN_IF_FAILED(hr);
  // Both parts have to be present and non-empty; one of them alone is no usable key.
  for (const char16_t* member : {u"publicKey", u"modulus"}) {
    Bstr text;
    RETURN_HR_IF(E_UNEXPECTED, !detail::FindNonEmptyString(answer.Get(), member, text));
  }
  *outSupportsRsa = true;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnection::CheckTokenServiceSecurity() try {
  bool allowed = false;
  // A VT_BOOL under this key settles the matter before any request, and a true value also skips
  // the public-key question. A missing key or another type goes on to the checks below.
  if (ReadBoolean(m_properties.Get(), keys::kAllowInsecureTokenUrl, allowed)) {
    if (allowed) return S_OK;
    return ReportErrorFromResource(E_LTV_INSECURE_TOKENSERVICE_URL, kStringInsecureTokenUrl, 0,
                                   IID_ILTVServerConnection);
  }
  // Neither a public key nor the service's own claim makes a plain http token service safe:
  // the credentials would still cross the network in its request. Asked before any request.
  String tokenUrl;
  if (ReadTextProperty(m_properties.Get(), kAdminTokenUrl, tokenUrl) &&
      detail::IsPlainHttpUrl(tokenUrl)) {
    return ReportErrorFromResource(E_LTV_INSECURE_TOKENSERVICE_URL, kStringInsecureTokenUrl, 0,
                                   IID_ILTVServerConnection);
  }
  bool supportsRsa = false;
  RETURN_IF_FAILED(QueryRsaPublicKey(&supportsRsa));
  // Still false only when the public-key request could not be sent, since every other outcome
  // without a key has already returned a failure. The token service is asked in that case.
  if (supportsRsa) {
    WriteKey(m_properties.Get(), keys::kSupportsRsa, Variant::FromBool(true));
    return S_OK;
  }
  RETURN_HR_IF(E_UNEXPECTED, tokenUrl.empty());
  ComPtr<IJsonObject> answer;
  bool sent = false;
  RETURN_IF_FAILED(SendProbe(tokenUrl, answer, sent));
  // Expects an answer of the form {"ssl": {"supportsSSL": true}}. A missing object or a missing
  // boolean is an error of its own; an explicit false is reported as an insecure token service.
  const ComPtr<IJsonObject> ssl = detail::FindObject(answer.Get(), u"ssl");
  RETURN_HR_IF(E_UNEXPECTED, !ssl);
  VARIANT_BOOL supportsSsl = VARIANT_FALSE;
  RETURN_HR_IF(E_FAIL, !detail::FindBoolean(ssl.Get(), u"supportsSSL", supportsSsl));
  if (supportsSsl == VARIANT_FALSE) {
    return ReportErrorFromResource(E_LTV_INSECURE_TOKENSERVICE_URL, kStringInsecureTokenUrl, 0,
                                   IID_ILTVServerConnection);
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnection::FinishHandshake() try {
  // The flag has to be in the set before the requester is renewed, because that is when the new
  // requester receives the set.
  WriteKey(m_properties.Get(), keys::kHandshakeFinished, Variant::FromBool(true));
  return RenewRequester();
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
