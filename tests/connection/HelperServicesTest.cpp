// LTVServerConnection: the helper services of a portal description.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConnectionTestSupport.h"
#include "FakeServerObjectAdmin.h"
#include "LTVClient/connection/ILHBPortalConnection.h"
#include "LTVClient/connection/ILTVServerConnectionName.h"
#include "LTVClient/portal/ILHBEnumPortalHelperServerInfo.h"
#include "LTVClient/portal/ILHBEnumPortalHelperServiceInfo.h"
#include "LTVClient/portal/ILHBPortalHelperServerInfo.h"
#include "LTVClient/portal/ILHBPortalHelperServiceInfo.h"
#include "connection/LTVServerConnection.h"
#include "support/LibraryClasses.h"

namespace ltv::test {
namespace {

// Checks how helper-service URLs are taken apart, and how the helperServices part of a portal
// description comes back as servers with their services. The first test calls the URL functions
// directly. The others go through PortalWith, which feeds a JSON description to a real connection
// by way of a fake admin object, and then read the answer through get_HelperServices and its
// enumerators. The set-up has a fixed order: connection properties, admin object, reading of the
// description, and only then the query.
TEST(HelperServiceUrlTest, UrlsAreTakenApart) {
  struct Case {
    const char16_t* url;
    bool recognised;
    const char16_t* serverUrl;
    const char16_t* name;
    const char16_t* type;
    const char16_t* parentType;
  };
  // Type names come back in their standard case (featureserver gives FeatureServer), and doubled
  // or trailing slashes vanish from the name. FeatureServer and NAServer get MapServer as parent
  // type. "/rest" drops out of the server URL except for the MapServer in the folder Tools, which
  // keeps it. Refused are an unlisted type, a URL without a type, one with nothing before "/rest",
  // and "/REST" in capitals.
  const Case cases[] = {
      {u"https://geocode.t/srv/rest/services/World/GeocodeServer", true,
       u"https://geocode.t/srv/services", u"World", u"GeocodeServer", u""},
      {u"https://elevation.t/srv/rest/services/Tools/Elev/MapServer", true,
       u"https://elevation.t/srv/rest/services", u"Tools/Elev", u"MapServer", u""},
      {u"https://route.t/srv/rest/services/Net/featureserver", true,
       u"https://route.t/srv/services", u"Net", u"FeatureServer", u"MapServer"},
      {u"https://route.t/srv/rest/services//Net//NAServer/", true, u"https://route.t/srv/services",
       u"Net", u"NAServer", u"MapServer"},
      {u"https://route.t/srv/rest/services/Net/StreamServer", false, u"", u"", u"", u""},
      {u"https://route.t/srv/rest/services/Net", false, u"", u"", u"", u""},
      {u"/rest/services/Net/MapServer", false, u"", u"", u"", u""},
      {u"https://route.t/srv/REST/services/Net/MapServer", false, u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.url));
    helper_services::HelperServiceUrl parsed;
    ASSERT_EQ(helper_services::ParseHelperServiceUrl(c.url, parsed), c.recognised);
    // The empty texts of the refused rows are never compared, so what a failed parse leaves in the
    // result is not fixed here.
    if (!c.recognised) continue;
    EXPECT_EQ(parsed.serverUrl, c.serverUrl);
    EXPECT_EQ(parsed.name, c.name);
    EXPECT_EQ(parsed.type, c.type);
    EXPECT_EQ(parsed.parentType, c.parentType);
  }
  // Unlike the parser, ToServicesUrl finds "/Rest/Services" in mixed case. It needs something
  // before that part: a text that starts with "/rest/services" comes back unchanged.
  EXPECT_EQ(helper_services::ToServicesUrl(u"G/srv/Rest/Services/World/GeocodeServer"),
            u"G/srv/services/World/GeocodeServer");
  EXPECT_EQ(helper_services::ToServicesUrl(u"/rest/services/World"), u"/rest/services/World");
}

// Builds a connection whose portal description is the JSON in `self`, without any network site.
// The result is null if the connection does not offer the portal interface, so callers assert it
// before use.
ComPtr<ILHBPortalConnection> PortalWith(const char16_t* self) {
  RegisterLibraryClasses();
  FakeAdminScript script;
  script.portal = true;
  script.rest = false;
  script.portalSelf = self;
  ComPtr<ILTVServerConnection4> connection;
  // EXPECT and not ASSERT, because the fatal GoogleTest macros can only be used in functions that
  // return void.
  EXPECT_EQ(CreateThroughObjectMap(CLSID_LTVServerConnection, connection), S_OK);
  ComPtr<IPropertySet> set =
      MakeProperties({{u"URL", Text(u"https://portal.t/p")}, {u"SERVERTYPE", Int(3)}});
  connection.TryAs<ILTVServerConnectionImpl>()->SetConnectionProperties(set.Get());
  ComPtr<IRESTServerObjectAdminImpl> admin = MakeObject<FakeServerObjectAdmin>(std::move(script));
  // The cast reaches members that are called on the concrete class here. It holds only while the
  // class behind CLSID_LTVServerConnection is LTVServerConnection itself.
  auto* inside = static_cast<LTVServerConnection*>(connection.Get());
  EXPECT_EQ(inside->BindServerObjectAdmin(admin.Get()), S_OK);
  inside->ReadPortalDescription();
  return connection.TryAs<ILHBPortalConnection>();
}

std::string Text8(const Bstr& text) { return text.ToUtf8(); }

TEST(HelperServicesTest, ServersGroupTheirServicesInOrder) {
  // The last four entries must not appear in the result: a service on maps.t, a URL without a
  // service path, a bare string and a number. They are passed over and the call still succeeds.
  ComPtr<ILHBPortalConnection> portal = PortalWith(
      uR"({"isPortal":false,"helperServices":{
      "geocode":[{"url":"https://geocode.t/srv/rest/services/World/GeocodeServer"},
                 {"url":"https://geocode.t/srv/rest/services/Suggest/GeocodeServer"}],
      "elevation":{"url":"https://elevation.t/srv/rest/services/Tools/Elev/MapServer"},
      "elevationRoot":{"url":"https://elevation.t/srv/rest/services/Elev/MapServer"},
      "route":{"url":"https://route.t/srv/rest/services/Net/FeatureServer"},
      "nowhere":{"url":"https://maps.t/srv/rest/services/Net/MapServer"},
      "odd":{"url":"https://geocode.t/srv/nothing"},
      "text":"https://geocode.t/x","number":5}})");
  ASSERT_TRUE(portal);
  ComPtr<ILHBEnumPortalHelperServerInfo> servers;
  ASSERT_EQ(portal->get_HelperServices(servers.Put()), S_OK);
  std::vector<std::string> listed;
  for (;;) {
    ComPtr<ILHBPortalHelperServerInfo> server;
    if (servers->Next(server.Put()) != S_OK) break;
    Bstr name;
    server->get_Name(name.Put());
    ComPtr<ILTVServerConnectionName> connectionName;
    server->get_ServerConnectionName(connectionName.Put());
    ComPtr<IPropertySet> properties;
    connectionName->get_ConnectionProperties(properties.Put());
    Variant url, type, kind;
    HasProperty(properties.Get(), u"URL", &url);
    HasProperty(properties.Get(), u"SERVERTYPE", &type);
    HasProperty(properties.Get(), u"CONNECTIONTYPE", &kind);
    // Each server becomes one line of text, so a single vector comparison covers values, grouping
    // and order. The two numbers stand side by side: SERVERTYPE 1 and CONNECTIONTYPE 2 read as
    // "12:".
    std::string line = Text8(name) + " " + platform::Utf16ToUtf8(url.bstrVal) + " " +
                       std::to_string(type.lVal) + std::to_string(kind.lVal) + ":";
    ComPtr<ILHBEnumPortalHelperServiceInfo> services;
    server->get_Services(services.Put());
    for (;;) {
      ComPtr<ILHBPortalHelperServiceInfo> service;
      if (services->Next(service.Put()) != S_OK) break;
      Bstr serviceName, serviceType, parent, serviceUrl;
      service->get_Name(serviceName.Put());
      service->get_Type(serviceType.Put());
      service->get_ParentType(parent.Put());
      service->get_URL(serviceUrl.Put());
      ComPtr<ILTVServerConnectionName> shared;
      service->get_ServerConnectionName(shared.Put());
      // Compares pointers, not contents: a server and its services must hand out the same
      // connection name object.
      EXPECT_EQ(shared.Get(), connectionName.Get());
      line += " " + Text8(serviceName) + "," + Text8(serviceType) + "," + Text8(parent) + "," +
              Text8(serviceUrl);
    }
    listed.push_back(line);
  }
  // Services are grouped by server URL, not by host: elevation.t appears twice, since its folder
  // service sits under /srv/rest/services and its root service under /srv/services. The service
  // URL drops "/rest" in both cases.
  const std::vector<std::string> expected = {
      "Geocoding https://geocode.t/srv/services 12: "
      "World,GeocodeServer,,https://geocode.t/srv/services/World/GeocodeServer "
      "Suggest,GeocodeServer,,https://geocode.t/srv/services/Suggest/GeocodeServer",
      "Elevation https://elevation.t/srv/rest/services 12: "
      "Tools/Elev,MapServer,,https://elevation.t/srv/services/Tools/Elev/MapServer",
      "Elevation https://elevation.t/srv/services 12: "
      "Elev,MapServer,,https://elevation.t/srv/services/Elev/MapServer",
      "Route https://route.t/srv/services 12: "
      "Net,FeatureServer,MapServer,https://route.t/srv/services/Net/FeatureServer"};
  EXPECT_EQ(listed, expected);
}

TEST(HelperServicesTest, OnPremisesPortalsAndBrokenDescriptions) {
  struct Case {
    const char16_t* self;
    HRESULT expected;
  };
  // An on-premises portal answers S_FALSE. A missing helperServices object is an error, but an
  // empty one is a success with an enumerator. A geocode object without a url fails the whole
  // call, whereas the string and number entries of the test above are only skipped.
  const Case cases[] = {
      {uR"({"isPortal":true,"helperServices":{}})", S_FALSE},
      {uR"({"isPortal":false})", E_FAIL},
      {uR"({"isPortal":false,"helperServices":{"geocode":{"name":"no url"}}})", E_FAIL},
      {uR"({"isPortal":false,"helperServices":{}})", S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.self));
    ComPtr<ILHBPortalConnection> portal = PortalWith(c.self);
    ASSERT_TRUE(portal);
    ComPtr<ILHBEnumPortalHelperServerInfo> servers;
    EXPECT_EQ(portal->get_HelperServices(servers.Put()), c.expected);
    // An enumerator may come back with S_OK only; S_FALSE has to leave the pointer null as well.
    EXPECT_EQ(static_cast<bool>(servers), c.expected == S_OK);
  }
}

}  // namespace
}  // namespace ltv::test
