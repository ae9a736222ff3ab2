// LTVServerConnection: the URLs of a service, its item information and metadata, and the
// connection's cache of answers.
#include <array>

#include "LTVClient/admin/IRESTServerObjectAdmin.h"
#include "LTVClient/connection/ILTVServerObjectName2.h"
#include "LTVClient/model/ILHBServerObjectConfiguration.h"
#include "LTVClient/model/IServerObjectConfiguration.h"
#include "LTVClient/portal/IEnumLHBFederatedServerInfo.h"
#include "LTVClient/portal/ILHBFederatedServerInfo.h"
#include "LTVClient/portal/ILHBServerObjectAdmin.h"
#include "connection/ConnectionProperties.h"
#include "connection/LTVServerConnection.h"
#include "frame/Bstr.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "platform/http/ServiceUtilities.h"

namespace ltv {

namespace keys = connection_keys;

// Both the lookup and the store in GetServiceMetadata build their key from this prefix, so the two
// must go on sharing it. For name "Roads", type "MapServer" and no extra part the key is
// "c_Metadata_Roads_MapServer".
static constexpr const char16_t* kMetadataCategory = u"c_Metadata";

// FeatureServer stands in this list and in the next. RequireParentType looks only here, so it
// counts as a service of its own and needs no parent type.
static constexpr std::array<const char16_t*, 12> kServiceTypes = {
    u"MapServer",     u"GlobeServer",  u"GeoDataServer",    u"GeoCodeServer",
    u"GPServer",      u"SearchServer", u"ImageServer",      u"GeometryServer",
    u"FeatureServer", u"SceneServer",  u"VectorTileServer", u"WMServer"};
// Extensions whose REST URL ends in their type right after the service name, without the "/exts/"
// part that RestUrlFrame adds for custom types. Apart from FeatureServer they still need a parent
// type on Classic and Meridon sites.
static constexpr std::array<const char16_t*, 9> kStandardExtensionTypes = {
    u"WCSServer", u"WMSServer", u"FeatureServer", u"MobileServer", u"NAServer",
    u"KmlServer", u"WFSServer", u"WPSServer",     u"JPIPServer"};

template <std::size_t N>
static bool InList(const std::array<const char16_t*, N>& list, const char16_t* type) {
  // A null type is in no list, which makes ServiceTypeHasAdminUrl false and IsServiceExtensionType
  // true for it.
  if (!type) return false;
  for (const char16_t* member : list) {
    if (platform::WideCompareNoCase(member, type) == 0) return true;
  }
  return false;
}

bool ServiceTypeHasAdminUrl(const char16_t* type) { return InList(kServiceTypes, type); }

// A custom extension is whatever neither list knows: "WMSServer" gives false through the second
// list, an unlisted type gives true.
bool IsServiceExtensionType(const char16_t* type) {
  return !InList(kServiceTypes, type) && !InList(kStandardExtensionTypes, type);
}

// A null part is left out together with its "_", while an empty one still adds the separator. A
// null and an empty last part therefore give different keys, "..._MapServer" and "..._MapServer_",
// and so different cache entries.
platform::String MakeResponseCacheKey(const char16_t* category, const char16_t* part1,
                                      const char16_t* part2, const char16_t* part3) {
  platform::String key;
  if (!category) return key;
  key = category;
  for (const char16_t* part : {part1, part2, part3}) {
    if (!part) continue;
    key += u'_';
    key += part;
  }
  return key;
}

// Keeping an answer is best effort: the caller already holds the answer and must be able to return
// it, so neither the result of AddItem nor an exception is passed on.
void CacheResponse(platform::CExpiringCache& cache, const VARIANT& value, const char16_t* category,
                   const char16_t* part1, const char16_t* part2, const char16_t* part3) try {
  const platform::String key = MakeResponseCacheKey(category, part1, part2, part3);
  cache.AddItem(value, key.c_str());
} catch (...) {
  // A value that could not be kept is asked for again next time.
}

// True only for a hit that holds a non-null object. In every other case outObject is left as it
// was, so the caller has to go by the return value.
bool GetCachedResponse(platform::CExpiringCache& cache, const char16_t* category,
                       const char16_t* part1, const char16_t* part2, const char16_t* part3,
                       IUnknown** outObject, LONG maxAge) try {
  if (!outObject || !category) return false;
  const platform::String key = MakeResponseCacheKey(category, part1, part2, part3);
  bool found = false;
  Variant value;
  if (FAILED(cache.GetItem(key.c_str(), &found, maxAge, value.Put())) || !found) return false;
  // An entry of another variant type counts as a miss, and the caller then asks the server.
  if (value.vt != VT_UNKNOWN || !value.punkVal) return false;
  // The caller gets a reference of its own, apart from the one held by the local variant.
  value.punkVal->AddRef();
  *outObject = value.punkVal;
  return true;
} catch (...) {
  return false;
}

// ---- Service URLs -----------------------------------------------------------------------------

std::size_t detail::FindNoCase(std::u16string_view text, std::u16string_view needle) {
  if (needle.size() > text.size()) return std::u16string_view::npos;
  // The bound is a sum, so nothing can wrap below zero. With 10 characters of text and a needle of
  // 6 the starts tried are 0 to 4; an empty needle matches at 0.
  for (std::size_t at = 0; at + needle.size() <= text.size(); ++at) {
    std::size_t i = 0;
    // Case is folded one character at a time without changing the text, so the offset returned can
    // be used directly in substr on the caller's original.
    while (i < needle.size() &&
           platform::WideToLower(text[at + i]) == platform::WideToLower(needle[i])) {
      ++i;
    }
    if (i == needle.size()) return at;
  }
  return std::u16string_view::npos;
}

static bool IsEmpty(BSTR text) { return !text || !text[0]; }

// A name, type or parent type made fit for a URL path; false for a "." or ".." segment.
static bool EncodeSegments(BSTR text, std::u16string& outEncoded) {
  // The length comes from the BSTR and not from a terminator, so the encoder sees the whole text.
  // A null text becomes an empty view.
  return platform::ServiceUtilities::EncodePathSegments(
      text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view(), outEncoded);
}

// Only Classic and Meridon sites make the demand. There "MapServer" passes alone, "WMSServer"
// without a parent type is refused, and for other server types the check always succeeds.
HRESULT LTVServerConnection::RequireParentType(BSTR type, BSTR parentType) {
  const bool site = m_serverType == static_cast<LONG>(ServerType::Classic) ||
                    m_serverType == static_cast<LONG>(ServerType::Meridon);
  if (site && !ServiceTypeHasAdminUrl(type) && IsEmpty(parentType)) {
    return ReportErrorFromText(
        E_INVALIDARG,
        u"Lintra Server requires a service type (ParentType) and a server object extension type "
        u"(Type).",
        0, IID_ILTVServerConnection4);
  }
  return S_OK;
}

// Yields what stands before and after the service name, so a listing can build the frame once and
// put each name in between. With REST URL R on Meridon, MapServer gives "R/services/" and
// "/MapServer"; a custom type X under MapServer gives "/MapServer/exts/X" as the second piece.
HRESULT LTVServerConnection::RestUrlFrame(BSTR type, const platform::String& encodedType,
                                          const platform::String& encodedParent,
                                          platform::String& outBefore,
                                          platform::String& outAfter) const {
  platform::String restUrl;
  RETURN_HR_IF(E_UNEXPECTED,
               !ReadTextProperty(m_properties.Get(), keys::kRestUrl, restUrl) || restUrl.empty());
  // The lists hold plain type names, so the type is classified unencoded and only the encoded
  // texts go into the URL.
  const bool custom = IsServiceExtensionType(type);
  const bool meridon = m_serverType == static_cast<LONG>(ServerType::Meridon);
  // A classic site's REST URL already ends in "/rest/services".
  outBefore = restUrl + (meridon ? u"/services/" : u"/");
  // Server types other than Classic and Meridon get the plain "/type" ending even for a custom
  // type.
  outAfter = (meridon || m_serverType == static_cast<LONG>(ServerType::Classic)) && custom
                 ? u"/" + encodedParent + u"/exts/" + encodedType
                 : u"/" + encodedType;
  return S_OK;
}

// The frame shared by all services of one type in a listing. S_FALSE, with both outputs untouched,
// tells the caller that no shared frame exists and that each URL has to be asked for singly.
HRESULT LTVServerConnection::ListedServiceUrlFrame(BSTR type, platform::String& outBefore,
                                                   platform::String& outAfter) try {
  RETURN_HR_IF(E_INVALIDARG, IsEmpty(type));
  // With no parent type passed, Classic and Meridon let only the types of kServiceTypes through.
  // That is why the empty parent given to RestUrlFrame below cannot end up in an "/exts/" URL.
  RETURN_IF_FAILED(RequireParentType(type, nullptr));
  std::u16string encodedType;
  RETURN_HR_IF(E_INVALIDARG, !EncodeSegments(type, encodedType));
  // An LHB service's URL is read from its own configuration (see GetHostedServiceUrl), so it
  // cannot be put together from a prefix and a suffix.
  if (m_serverType == static_cast<LONG>(ServerType::LHB)) return S_FALSE;
  return RestUrlFrame(type, platform::String(encodedType), platform::String(), outBefore, outAfter);
} catch (...) {
  return HresultFromCaughtException();
}

// urlKind selects the URL: 0 for SOAP, 1 for REST, 2 for administration; others give E_INVALIDARG.
// S_FALSE with a null URL means that the server type has no URL of that kind.
HRESULT LTVServerConnection::GetServiceUrl(LONG urlKind, BSTR name, BSTR type, BSTR parentType,
                                           BSTR* outUrl) try {
  RETURN_IF_NULL_ARG(outUrl);
  *outUrl = nullptr;
  RETURN_HR_IF(E_INVALIDARG, IsEmpty(name) || IsEmpty(type));
  const bool isService = ServiceTypeHasAdminUrl(type);
  RETURN_IF_FAILED(RequireParentType(type, parentType));
  std::u16string encodedName, encodedType, encodedParent;
  // All three texts are encoded before the switch, so a "." or ".." segment is refused for each
  // kind of URL. The hosted lookups below take the unencoded name and type, because there they are
  // arguments and not parts of a path.
  RETURN_HR_IF(E_INVALIDARG, !EncodeSegments(name, encodedName) ||
                                 !EncodeSegments(type, encodedType) ||
                                 !EncodeSegments(parentType, encodedParent));
  const platform::String nameText(encodedName), typeText(encodedType), parentText(encodedParent);

  platform::String url;
  switch (urlKind) {
    case 0: {
      if (m_serverType == static_cast<LONG>(ServerType::VDP) ||
          m_serverType == static_cast<LONG>(ServerType::LHB)) {
        return S_FALSE;
      }
      platform::String soapUrl;
      RETURN_HR_IF(E_UNEXPECTED, !ReadTextProperty(m_properties.Get(), keys::kSoapUrl, soapUrl) ||
                                     soapUrl.empty());
      // The service name comes before the parent type. With SOAP URL S, an extension WMSServer of
      // map service Roads gives "S/Roads/MapServer/WMSServer", and the service itself
      // "S/Roads/MapServer".
      url = parentText.empty()
                ? platform::String::Format(u"%s/%s/%s", soapUrl, nameText, typeText)
                : platform::String::Format(u"%s/%s/%s/%s", soapUrl, nameText, parentText, typeText);
      break;
    }
    case 1: {
      if (m_serverType == static_cast<LONG>(ServerType::LHB)) {
        return GetHostedServiceUrl(name, type, outUrl);
      }
      platform::String before, after;
      RETURN_IF_FAILED(RestUrlFrame(type, typeText, parentText, before, after));
      // Joined rather than formatted: a listing makes one for each of its services.
      url = std::move(before);
      // Reserving the final length first keeps the two appends from growing the buffer again.
      url.reserve(url.size() + nameText.size() + after.size());
      url += nameText;
      url += after;
      break;
    }
    case 2: {
      if (m_serverType == static_cast<LONG>(ServerType::Classic)) {
        return ReportErrorFromText(E_INVALIDARG,
                                   u"Lintra Server 10.0 and older doesn't support administration "
                                   u"of services via HTTP (no admin URL for service).",
                                   0, IID_ILTVServerConnection4);
      }
      // FeatureServer passes here, being listed in kServiceTypes; WMSServer does not.
      if (m_serverType == static_cast<LONG>(ServerType::Meridon) && !isService) {
        return ReportErrorFromText(E_INVALIDARG,
                                   u"Server object extensions don't have an admin URL.", 0,
                                   IID_ILTVServerConnection4);
      }
      if (m_serverType == static_cast<LONG>(ServerType::LHB)) {
        Bstr hosted;
        // The administration URL of a hosted service is derived from its REST URL, in one way for
        // a portal and in another for any other LHB server.
        RETURN_IF_FAILED(GetHostedServiceUrl(name, type, hosted.Put()));
        const std::u16string_view hostedUrl = hosted.View();
        if (!m_isPortal) {
          // The match starts at the slash, so "/admin" goes in ahead of it:
          // "B/rest/services/Roads/FeatureServer" becomes
          // "B/rest/admin/services/Roads/FeatureServer".
          const std::size_t services = detail::FindNoCase(hostedUrl, u"/services/");
          RETURN_HR_IF(E_UNEXPECTED, services == std::u16string_view::npos);
          url = platform::String::Format(u"%s%s%s", platform::String(hostedUrl.substr(0, services)),
                                         u"/admin", platform::String(hostedUrl.substr(services)));
        } else {
          ComPtr<ILHBFederatedServerInfo> hosting;
          // On a portal the services are administered at the hosting server, so the base is that
          // server's admin URL and only the tail comes from the hosted URL.
          RETURN_IF_FAILED(GetHostingServer(hosting.Put()));
          Bstr adminUrl;
          // The result is not looked at, since a failed call shows as an empty URL in the next
          // check.
          hosting->get_AdminURL(adminUrl.Put());
          RETURN_HR_IF(E_UNEXPECTED, adminUrl.Empty());
          const std::size_t rest = detail::FindNoCase(hostedUrl, u"/rest/");
          RETURN_HR_IF(E_UNEXPECTED, rest == std::u16string_view::npos);
          // 6 is the length of "/rest/", which leaves a tail without a leading slash, such as
          // "services/Roads/FeatureServer".
          platform::String tail(hostedUrl.substr(rest + 6));
          // The administration path joins name and type with a dot, so the last slash is replaced:
          // "services/Roads.FeatureServer". With admin URL A the result is
          // "A/admin/services/Roads.FeatureServer".
          const std::size_t lastSlash = tail.rfind(u'/');
          if (lastSlash != platform::String::npos) tail[lastSlash] = u'.';
          url = platform::String::Format(u"%s%s%s", adminUrl.ToString(), u"/admin/", tail);
        }
        break;
      }
      platform::String adminUrl;
      RETURN_HR_IF(E_UNEXPECTED, !ReadTextProperty(m_properties.Get(), keys::kAdminUrl, adminUrl) ||
                                     adminUrl.empty());
      // The parent type has no place in this form: admin URL A gives "A/services/Roads.MapServer".
      url = platform::String::Format(u"%s/services/%s.%s", adminUrl, nameText, typeText);
      break;
    }
    default:
      return E_INVALIDARG;
  }
  return Bstr(url).CopyTo(outUrl);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnection::GetHostedServiceUrl(BSTR name, BSTR type, BSTR* outUrl) {
  RETURN_IF_NULL_ARG(outUrl);
  *outUrl = nullptr;
  RETURN_HR_IF(E_UNEXPECTED, !m_serverObjectAdmin);
  ComPtr<IServerObjectConfiguration> configuration;
  RETURN_IF_FAILED(m_serverObjectAdmin->GetConfiguration(name, type, configuration.Put()));
  // Only a configuration that offers the LHB interface carries a service URL; any other gives
  // E_FAIL.
  ComPtr<ILHBServerObjectConfiguration> hosted =
      configuration.TryAs<ILHBServerObjectConfiguration>();
  RETURN_HR_IF(E_FAIL, !hosted);
  Bstr url;
  // A failed call is caught as an empty URL by the next check, so E_FAIL covers both.
  hosted->get_ServiceURL(url.Put());
  RETURN_HR_IF(E_FAIL, url.Empty());
  *outUrl = url.Detach();
  return S_OK;
}

// Walks the portal's federated servers and hands out the first that reports itself as hosted.
// E_FAIL means that the connection is no portal or that no server qualified.
HRESULT LTVServerConnection::GetHostingServer(ILHBFederatedServerInfo** outServer) {
  RETURN_IF_NULL_ARG(outServer);
  *outServer = nullptr;
  RETURN_HR_IF(E_FAIL, !m_isPortal);
  ComPtr<ILHBServerObjectAdmin> portal = m_serverObjectAdmin.TryAs<ILHBServerObjectAdmin>();
  RETURN_HR_IF(E_UNEXPECTED, !portal);
  ComPtr<IEnumLHBFederatedServerInfo> servers;
  RETURN_IF_FAILED(portal->GetFederatedServers(servers.Put()));
  RETURN_HR_IF(E_FAIL, !servers);
  servers->Reset();
  for (;;) {
    ComPtr<ILHBFederatedServerInfo> server;
    // The end of the list, an error and a null server all end the walk. The pointer lives for one
    // pass only, so each server passed over is released before the next is fetched.
    if (servers->Next(server.Put()) != S_OK || !server) break;
    VARIANT_BOOL hosted = VARIANT_FALSE;
    // A server that cannot answer is skipped, so it does not spoil the search among the rest.
    if (SUCCEEDED(server->get_IsHosted(&hosted)) && hosted == VARIANT_TRUE) {
      *outServer = server.Detach();
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT LTVServerConnection::GetServerObjectUrl(LONG urlKind, ILTVServerObjectName* name,
                                                BSTR* outUrl) {
  RETURN_HR_IF(E_POINTER, !name || !outUrl);
  *outUrl = nullptr;
  Bstr serviceName, type, parentType;
  // The results are not checked: a name or type that could not be read stays empty, and
  // GetServiceUrl refuses it with E_INVALIDARG.
  name->get_Name(serviceName.Put());
  name->get_Type(type.Put());
  // A name without the second interface has no parent type to give; the text then stays null,
  // which is enough for a service but not for an extension on a Classic or Meridon site.
  if (ComPtr<ILTVServerObjectName2> name2 = TryAs<ILTVServerObjectName2>(name)) {
    name2->get_ParentType(parentType.Put());
  }
  // A REST URL already kept in the name saves the GetConfiguration call. Only kind 1 may take this
  // way, because the stored URL is not an administration URL.
  if (m_serverType == static_cast<LONG>(ServerType::LHB) && urlKind == 1) {
    Bstr stored;
    name->get_URL(stored.Put());
    if (!stored.Empty()) {
      *outUrl = stored.Detach();
      return S_OK;
    }
  }
  return GetServiceUrl(urlKind, serviceName.Get(), type.Get(), parentType.Get(), outUrl);
}

// ---- Item information and metadata ------------------------------------------------------------

HRESULT LTVServerConnection::BindRestCatalog() {
  // Binding happens on first use and is skipped once it has succeeded; after a failed attempt the
  // next call tries again.
  if (!m_restServerInfo.Bound()) m_restServerInfo.Bind(static_cast<ILTVServerConnection4*>(this));
  return m_restServerInfo.Bound() ? S_OK : E_NOTIMPL;
}

HRESULT LTVServerConnection::GetServiceItemInfo(BSTR name, BSTR type, BSTR extra,
                                                IItemInfo** outInfo) {
  // The third text, extra, is not checked and may be null.
  RETURN_HR_IF(E_POINTER, IsEmpty(name) || IsEmpty(type) || !outInfo);
  *outInfo = nullptr;
  if (m_connectionKind == ConnectionKind::LocalNetwork) return E_NOTIMPL;
  // Modes 1 and 2 ask the connection's administration object, other modes the REST catalog.
  // GetServiceMetadata chooses in the same way, so a change here belongs there too.
  if (m_connectionMode == 1 || m_connectionMode == 2) {
    RETURN_HR_IF(E_FAIL, !m_serverObjectAdmin);
    ComPtr<IRESTServerObjectAdmin> rest = m_serverObjectAdmin.TryAs<IRESTServerObjectAdmin>();
    RETURN_HR_IF(E_NOTIMPL, !rest);
    return rest->GetServiceItemInfo(name, type, extra, outInfo);
  }
  RETURN_IF_FAILED(BindRestCatalog());
  return m_restServerInfo.GetItemInfo(name, type, extra, outInfo);
}

HRESULT LTVServerConnection::GetServiceMetadata(BSTR name, BSTR type, BSTR extra,
                                                IPropertySet** outMetadata) try {
  RETURN_HR_IF(E_POINTER, IsEmpty(name) || IsEmpty(type) || !outMetadata);
  *outMetadata = nullptr;
  ComPtr<IUnknown> cached;
  // The cache is asked before the connection kind and mode are looked at, so a hit needs no
  // administration object and no bound catalog.
  if (GetCachedResponse(m_answerCache, kMetadataCategory, name, type, extra, cached.Put(), -1)) {
    ComPtr<IPropertySet> metadata = cached.TryAs<IPropertySet>();
    // This method stores only property sets under its category, so another kind of object is
    // reported as an error and not fetched anew.
    RETURN_HR_IF(E_FAIL, !metadata);
    *outMetadata = metadata.Detach();
    return S_OK;
  }
  if (m_connectionKind == ConnectionKind::LocalNetwork) return E_NOTIMPL;
  ComPtr<IPropertySet> metadata;
  HRESULT hr;
  if (m_connectionMode == 1 || m_connectionMode == 2) {
    RETURN_HR_IF(E_FAIL, !m_serverObjectAdmin);
    ComPtr<IRESTServerObjectAdmin> rest = m_serverObjectAdmin.TryAs<IRESTServerObjectAdmin>();
    RETURN_HR_IF(E_NOTIMPL, !rest);
    hr = rest->GetServiceItemMetadata(name, type, extra, metadata.Put());
  } else {
    RETURN_IF_FAILED(BindRestCatalog());
    hr = m_restServerInfo.GetMetadata(name, type, extra, metadata.Put());
  }
  // Only a plain S_OK with an object is kept. Other outcomes go back to the caller unchanged, and
  // the next call asks the server again.
  if (hr == S_OK && metadata) {
    CacheResponse(m_answerCache, Variant::FromUnknown(metadata.Get()), kMetadataCategory, name,
                  type, extra);
  }
  *outMetadata = metadata.Detach();
  return hr;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
