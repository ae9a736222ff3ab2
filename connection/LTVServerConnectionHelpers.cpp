// LTVServerConnection: the helper services a portal describes, grouped by the server that hosts
// them, each server with an unopened consumer connection name of its own.
#include <map>
#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVServerConnectionName.h"
#include "LTVClient/frame/IName.h"
#include "LTVClient/portal/ILHBPortalHelperServerInfo.h"
#include "LTVClient/portal/ILHBPortalHelperServiceInfo.h"
#include "LTVClient/portal/ILHBServerObjectAdmin.h"
#include "connection/ConnectionProperties.h"
#include "connection/LTVServerConnection.h"
#include "frame/Bstr.h"
#include "frame/ComponentModule.h"
#include "frame/EnumeratorFamilies.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/StringIds.h"
#include "frame/Variant.h"
#include "platform/data/IJsonArray.h"
#include "platform/data/IJsonObject.h"

namespace ltv {

namespace helper_services {

// The known helper service types in the form handed out.
static constexpr const char16_t* kHelperServiceTypes[] = {
    u"MapServer",        u"GlobeServer",  u"GeocodeServer", u"GPServer",
    u"GeometryServer",   u"ImageServer",  u"GeoDataServer", u"SearchServer",
    u"NAServer",         u"WCSServer",    u"WMSServer",     u"FeatureServer",
    u"SchematicsServer", u"MobileServer", u"KmlServer",     u"WFSServer"};

// Matches without regard to case and returns the table's spelling, so "mapserver" gives
// "MapServer". The view is copied first because the comparison needs a terminated string. outName
// is untouched when nothing matches.
bool CanonicalServiceTypeName(std::u16string_view text, platform::String& outName) {
  const platform::String candidate(text);
  for (const char16_t* type : kHelperServiceTypes) {
    if (platform::WideCompareNoCase(type, candidate.c_str()) == 0) {
      outName = type;
      return true;
    }
  }
  return false;
}

// True for the types that are reported with "MapServer" as their parent: "WMSServer" is one,
// "GPServer" is not.
bool IsMapServerExtensionType(std::u16string_view type) {
  const platform::String candidate(type);
  for (const char16_t* extension :
       {u"NAServer", u"WCSServer", u"WMSServer", u"FeatureServer", u"SchematicsServer",
        u"MobileServer", u"KmlServer", u"WFSServer"}) {
    if (platform::WideCompareNoCase(extension, candidate.c_str()) == 0) return true;
  }
  return false;
}

// Drops "/rest" from the first "/rest/services/", whatever its case:
// "host/site/rest/services/Tools/Buffer/GPServer" becomes
// "host/site/services/Tools/Buffer/GPServer". A URL without that text, or starting with it, comes
// back as it was.
platform::String ToServicesUrl(std::u16string_view url) {
  static constexpr std::u16string_view kRestServices = u"/rest/services/";
  const std::size_t at = detail::FindNoCase(url, kRestServices);
  if (at == std::u16string_view::npos || at == 0) return platform::String(url);
  return platform::String::Format(u"%s/services/%s", platform::String(url.substr(0, at)),
                                  platform::String(url.substr(at + kRestServices.size())));
}

// Splits a service URL into server, name and type. The type is looked for in the second part and
// then in the third, which tells a service at the root from one in a folder. The search for
// "/rest/services/" is case-sensitive here, and out is written only when the result is true.
bool ParseHelperServiceUrl(std::u16string_view url, HelperServiceUrl& out) {
  static constexpr std::u16string_view kRestServices = u"/rest/services/";
  const std::size_t at = url.find(kRestServices);
  if (at == std::u16string_view::npos || at == 0) return false;
  // The parts after "/rest/services/", empty ones (two "/" in a row) dropped.
  std::vector<std::u16string_view> parts;
  // For example "Tools//Buffer/GPServer/" gives the parts Tools, Buffer and GPServer.
  std::u16string_view rest = url.substr(at + kRestServices.size());
  while (!rest.empty()) {
    const std::size_t slash = rest.find(u'/');
    const std::u16string_view part = rest.substr(0, slash);
    if (!part.empty()) parts.push_back(part);
    // Needed before the next step: npos + 1 wraps to 0, which would remove nothing and repeat the
    // last part without end.
    if (slash == std::u16string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  if (parts.size() < 2) return false;
  platform::String type;
  // A root service: "host/site/rest/services/Geometry/GeometryServer" gives the name "Geometry"
  // and the server URL "host/site/services".
  if (CanonicalServiceTypeName(parts[1], type)) {
    out.name = platform::String(parts[0]);
    out.serverUrl = platform::String(TrimBlanks(url.substr(0, at))) + u"/services";
  } else if (parts.size() >= 3 && CanonicalServiceTypeName(parts[2], type)) {
    // A service in a folder: "host/site/rest/services/Tools/Buffer/GPServer" gives the name
    // "Tools/Buffer". Its server URL keeps "/rest" and loses only the last slash: the marker
    // starts at 9 and is 15 long, so 9 + 15 - 1 = 23 characters remain, "host/site/rest/services".
    out.name =
        platform::String::Format(u"%s/%s", platform::String(parts[0]), platform::String(parts[1]));
    out.serverUrl = platform::String(url.substr(0, at + kRestServices.size() - 1));
  } else {
    return false;
  }
  out.type = type;
  out.parentType =
      IsMapServerExtensionType(type) ? platform::String(u"MapServer") : platform::String();
  return true;
}

// The string-table entry of the category a helper server URL belongs to; 0 for none.
UINT HelperCategoryEntry(std::u16string_view serverUrl) {
  static constexpr struct {
    std::u16string_view text;
    UINT entry;
  } kCategories[] = {
      {u"://geocode", kStringGeocodingCategory},   {u"://utility", kStringUtilityCategory},
      {u"://route", kStringRouteCategory},         {u"://logistics", kStringLogisticsCategory},
      {u"://analysis", kStringAnalysisCategory},   {u"://traffic", kStringTrafficCategory},
      {u"://elevation", kStringElevationCategory}, {u"://hydro", kStringHydroCategory}};
  for (const auto& category : kCategories) {
    // The "://" ties the match to the start of the host name: a host "geocode1" matches,
    // "mygeocode" does not. A position above 0 means that a scheme stands before it. The first
    // matching row wins.
    const std::size_t at = serverUrl.find(category.text);
    if (at != std::u16string_view::npos && at > 0) return category.entry;
  }
  return 0;
}

}  // namespace helper_services

// The servers found so far, in the order their first service appeared.
struct LTVServerConnection::HelperServers {
  // The list holds the references; the map holds plain pointers to the same objects for lookup by
  // server URL. A server must therefore be in the list for as long as it is in the map.
  std::vector<ComPtr<ILHBPortalHelperServerInfo>> list;
  std::map<platform::String, ILHBPortalHelperServerInfo*> byUrl;
};

// Returns null when the set cannot be created, which the caller reports as E_OUTOFMEMORY.
static ComPtr<IPropertySet> HelperConnectionProperties(const platform::String& serverUrl) {
  ComPtr<IPropertySet> set;
  if (FAILED(BqCreateInstance(CLSID_PropertySet, nullptr, kConnectionCreateContext,
                              IidOf<IPropertySet>(), set.PutVoid()))) {
    return nullptr;
  }
  set->SetProperty(Bstr(connection_keys::kUseSsoIdentity).Get(), Variant::FromBool(true));
  set->SetProperty(Bstr(u"connectionType").Get(), Variant::FromInt32(2));
  set->SetProperty(Bstr(connection_keys::kServerType).Get(), ServerTypeValue(ServerType::Meridon));
  set->SetProperty(Bstr(connection_keys::kConnectionMode).Get(), Variant::FromInt32(0));
  set->SetProperty(Bstr(connection_keys::kUrl).Get(), Variant::FromString(serverUrl.c_str()));
  return set;
}

// Adds one described service to its server, creating the server and its connection name when the
// URL is new. A description without a URL is a failure, which ends the whole listing. A URL that
// cannot be parsed, or a new server in no known category, gives S_FALSE, which is a success code,
// so the caller goes on with the next service.
HRESULT LTVServerConnection::BuildHelperServices(HelperServers& servers, IJsonObject* service) try {
  Bstr url;
  RETURN_HR_IF(E_FAIL, !detail::FindNonEmptyString(service, u"url", url));
  helper_services::HelperServiceUrl parsed;
  if (!helper_services::ParseHelperServiceUrl(url.View(), parsed)) return S_FALSE;

  ILHBPortalHelperServerInfo* server = nullptr;
  ComPtr<ILTVServerConnectionName> connectionName;
  // Grouping is by the parsed server URL, so two services share a server only when
  // ParseHelperServiceUrl gives both the same text.
  const auto known = servers.byUrl.find(parsed.serverUrl);
  if (known == servers.byUrl.end()) {
    RETURN_IF_FAILED(BqCreateInstance(CLSID_LTVServerConnectionName, nullptr,
                                      kConnectionCreateContext, IidOf<ILTVServerConnectionName>(),
                                      connectionName.PutVoid()));
    ComPtr<IPropertySet> properties = HelperConnectionProperties(parsed.serverUrl);
    RETURN_HR_IF(E_OUTOFMEMORY, !properties);
    const UINT entry = helper_services::HelperCategoryEntry(parsed.serverUrl);
    // This is decided before anything is added to servers, so a service that is passed over leaves
    // no empty server behind.
    if (entry == 0) return S_FALSE;
    platform::String category;
    category.LoadStringW(ComponentModule::ResourceModule(), entry);
    if (ComPtr<IName> name = connectionName.TryAs<IName>()) {
      name->SetNameString(Bstr(category).Get());
    }
    ComPtr<ILHBPortalHelperServerInfo> info;
    RETURN_HR_IF(E_FAIL, FAILED(BqCreateInstance(
                             CLSID_LHBPortalHelperServerInfo, nullptr, kConnectionCreateContext,
                             IidOf<ILHBPortalHelperServerInfo>(), info.PutVoid())));
    info->put_Name(Bstr(category).Get());
    info->putref_ServerConnectionName(connectionName.Get());
    server = info.Get();
    // The list takes its reference before info goes out of scope at the end of this block, which
    // keeps the plain pointer in server valid for AddService below.
    servers.list.push_back(info);
    servers.byUrl.emplace(parsed.serverUrl, server);
    connectionName->put_ConnectionProperties(properties.Get());
  } else {
    server = known->second;
    // Later services of a known server get the connection name made for the first one, not a new
    // one.
    server->get_ServerConnectionName(connectionName.Put());
  }

  ComPtr<ILHBPortalHelperServiceInfo> serviceInfo;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_LHBPortalHelperServiceInfo, nullptr,
                                    kConnectionCreateContext, IidOf<ILHBPortalHelperServiceInfo>(),
                                    serviceInfo.PutVoid()));
  serviceInfo->put_Name(Bstr(parsed.name).Get());
  serviceInfo->put_Type(Bstr(parsed.type).Get());
  // The service's URL is derived from the full original URL, independently of the server URL used
  // for grouping.
  serviceInfo->put_URL(Bstr(helper_services::ToServicesUrl(url.View())).Get());
  serviceInfo->putref_ServerConnectionName(connectionName.Get());
  // Only the map server extension types have a parent, so for the others the property is not set
  // at all.
  if (!parsed.parentType.empty()) serviceInfo->put_ParentType(Bstr(parsed.parentType).Get());
  server->AddService(serviceInfo.Get());
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Walks the "helperServices" object of the portal's self description, passes each service
// description to BuildHelperServices, and hands the collected servers out as an enumerator.
// *outServers stays null unless the whole walk succeeds.
HRESULT LTVServerConnection::get_HelperServices(ILHBEnumPortalHelperServerInfo** outServers) try {
  RETURN_IF_NULL_ARG(outServers);
  *outServers = nullptr;
  if (m_isPortal) return S_FALSE;
  ComPtr<ILHBServerObjectAdmin> portal = m_serverObjectAdmin.TryAs<ILHBServerObjectAdmin>();
  RETURN_HR_IF(E_FAIL, !portal);
  ComPtr<IJsonObject> self;
  portal->GetPortalSelf(self.Put());
  // The outcome of GetPortalSelf is judged by the object it delivers: without one the call is
  // E_FAIL.
  RETURN_HR_IF(E_FAIL, !self);
  const ComPtr<IJsonObject> helpers = detail::FindObject(self.Get(), u"helperServices");
  RETURN_HR_IF(E_FAIL, !helpers);

  HelperServers servers;
  LONG count = 0;
  helpers->get_MemberCount(&count);
  for (LONG i = 0; i < count; ++i) {
    Bstr member;
    Variant value;
    // This call supplies the member's name; the value itself is fetched again by name, as an
    // object or as an array.
    if (FAILED(helpers->GetMember(i, member.Put(), value.Put()))) continue;
    if (const ComPtr<IJsonObject> object = detail::FindObject(helpers.Get(), member.Get())) {
      RETURN_IF_FAILED(BuildHelperServices(servers, object.Get()));
      continue;
    }
    // A member may also list several services in an array. Members that are neither object nor
    // array, and array elements that are not objects, are skipped.
    const ComPtr<IJsonArray> array = detail::FindArray(helpers.Get(), member.Get());
    if (!array) continue;
    const LONG elements = detail::ElementCount(array.Get());
    for (LONG e = 0; e < elements; ++e) {
      if (const ComPtr<IJsonObject> element = detail::ElementObject(array.Get(), e)) {
        RETURN_IF_FAILED(BuildHelperServices(servers, element.Get()));
      }
    }
  }

  // These are plain pointers borrowed from servers.list, which lives until the method returns.
  // Appending at Count() keeps the order in which the servers were found. With no servers the
  // result is still S_OK, with an enumerator over an empty array.
  HeapArray<ILHBPortalHelperServerInfo*> items;
  for (const ComPtr<ILHBPortalHelperServerInfo>& server : servers.list) {
    RETURN_HR_IF(E_OUTOFMEMORY, !items.InsertAt(server.Get(), items.Count()));
  }
  *outServers = MakeObject<EnumPortalHelperServerInfo>(nullptr, items, true).Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
