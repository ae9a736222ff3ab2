// LTVServerConnection: folders and server object names from the SOAP catalog and the REST
// catalog of the local test site, and from site and portal administration objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConnectionTestSupport.h"
#include "FakeServerObjectAdmin.h"
#include "LTVClient/connection/ILTVEnumServerObjectName.h"
#include "LTVClient/connection/ILTVServerObjectName3.h"
#include "LTVClient/connection/ILTVServerObjectNameImpl.h"
#include "LTVClient/frame/IEnumBSTR.h"
#include "LTVClient/model/IMeridonServerObjectConfigurationInfo.h"
#include "LTVClient/model/IServerObjectConfiguration2.h"
#include "LTVClient/model/IServerObjectConfigurationInfo2.h"
#include "ListingTestSupport.h"
#include "connection/LTVEnumServerObjectName.h"
#include "connection/LTVServerConnection.h"
#include "frame/EnumeratorFamilies.h"
#include "model/ValueLists.h"
#include "support/LibraryClasses.h"
#include "support/LocalTestSite.h"

namespace ltv::test {
namespace {

using platform::String;

// The test site hands out its URLs as UTF-8 std::string, while connection properties take UTF-16
// text.
String U16(const std::string& text) { return String::FromUtf8(text); }

class ServiceListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterLibraryClasses();
    // The root holds one folder and two services, and the folder holds one service; the expected
    // lists below are built from exactly this set.
    m_site.AddFolder("Roads");
    m_site.AddService("", {"Parcels", "MapServer", m_site.Url("/services/Parcels/MapServer"), "",
                           "Map", "Parcel map"});
    // This URL names a host other than the test site, and its ParentType is set. The SOAP and REST
    // tests expect different results from this entry.
    m_site.AddService("", {"Parcels", "WMSServer",
                           "http://inside-machine:6080/site/services/"
                           "Parcels/MapServer/WMSServer",
                           "MapServer", "", ""});
    // The name includes its folder, and the URL is empty to show what a listing does without one.
    m_site.AddService("Roads", {"Roads/Main", "FeatureServer", "", "", "", ""});
  }
  ComPtr<ILTVServerConnection4> Connected(const std::string& url) {
    ComPtr<ILTVServerConnection4> connection;
    EXPECT_EQ(CreateThroughObjectMap(CLSID_LTVServerConnection, connection), S_OK);
    ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(U16(url).c_str())}});
    ComPtr<ILTVServerConnectionImpl> impl = connection.TryAs<ILTVServerConnectionImpl>();
    // The properties must be set before Connect, which has no other source for the URL.
    EXPECT_EQ(impl->SetConnectionProperties(set.Get()), S_OK);
    EXPECT_EQ(impl->Connect(0), S_OK);
    return connection;
  }

  // GoogleTest builds a new fixture for each test, so a change such as SetCatalogAbsent does not
  // carry over into the next one.
  LocalTestSite m_site{ServerTls::None, "/site"};
};

TEST_F(ServiceListingTest, SoapCatalogNamesAreRebasedOntoTheConnectionsHost) {
  ComPtr<ILTVServerConnection4> connection = Connected(m_site.Url("/rest/services"));
  EXPECT_EQ(Folders(connection.Get(), nullptr), std::vector<std::string>{"Roads"});

  ComPtr<ILTVEnumServerObjectName> names;
  ASSERT_EQ(connection->get_ServerObjectNames(names.Put()), S_OK);
  const std::string host = m_site.Url("");  // http://127.0.0.1:port/site
  // The five characters removed are "/site", the path given to m_site, which leaves scheme, host
  // and port. A path of another length would need another number here.
  const std::string origin = host.substr(0, host.size() - 5);
  // Entries read name, type, parent type and URL. The second came in with inside-machine:6080 and
  // must keep its path while taking over the host and port of the connection.
  const std::vector<std::string> expected = {
      "Parcels|MapServer||" + m_site.Url("/services/Parcels/MapServer"),
      "Parcels|WMSServer|MapServer|" + origin + "/site/services/Parcels/MapServer/WMSServer"};
  EXPECT_EQ(Drain(names.Get()), expected);
  // Draining leaves the enumerator at its end; Reset must bring it back to the first name, so the
  // same list comes out again.
  ASSERT_EQ(names->Reset(), S_OK);
  EXPECT_EQ(Drain(names.Get()), expected);

  ASSERT_EQ(connection->GetServerObjectNames(Bstr(u"Roads").Get(), names.Put()), S_OK);
  // An empty URL stays empty and is not turned into a bare host address.
  EXPECT_EQ(Drain(names.Get()), std::vector<std::string>{"Roads/Main|FeatureServer||"});
}

TEST_F(ServiceListingTest, RestCatalogListsFoldersAndServices) {
  // With the SOAP catalog answering 404, the connection has to fall back to the REST catalog of
  // the same site.
  m_site.SetCatalogAbsent(404);
  ComPtr<ILTVServerConnection4> connection = Connected(m_site.Url("/rest/services"));
  EXPECT_EQ(Folders(connection.Get(), nullptr), std::vector<std::string>{"Roads"});

  ComPtr<ILTVEnumServerObjectName> names;
  ASSERT_EQ(connection->get_ServerObjectNames(names.Put()), S_OK);
  const std::vector<std::string> listed = Drain(names.Get());
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0], "Parcels|MapServer||" + m_site.Url("/services/Parcels/MapServer"));
  // A URL on another host is not taken over; the connection's own URL stands in.
  EXPECT_EQ(listed[1].rfind("Parcels|WMSServer||" + m_site.Url("/rest/services"), 0), 0u)
      << listed[1];

  ASSERT_EQ(connection->GetServerObjectNames(Bstr(u"Roads").Get(), names.Put()), S_OK);
  ASSERT_EQ(Drain(names.Get()).size(), 1u);
  // A folder name with a ".." part is refused as an argument, so it cannot lead the request out of
  // the catalog's folders.
  EXPECT_EQ(connection->GetServerObjectNames(Bstr(u"Roads/..").Get(), names.Put()), E_INVALIDARG);
}

TEST(ServiceListingWithoutSourceTest, NothingToListFromAnUnconnectedConnection) {
  RegisterLibraryClasses();
  ComPtr<ILTVServerConnection4> connection;
  ASSERT_EQ(CreateThroughObjectMap(CLSID_LTVServerConnection, connection), S_OK);
  ComPtr<ILTVEnumServerObjectName> names;
  // No properties were set and Connect was not called, so there is no catalog or administration
  // object to ask. The call fails rather than returning an empty enumerator.
  EXPECT_EQ(connection->get_ServerObjectNames(names.Put()), E_FAIL);
  EXPECT_EQ(connection->get_ServerObjectNames(nullptr), E_POINTER);
  EXPECT_TRUE(Folders(connection.Get(), nullptr).empty());
}

TEST(EnumServerObjectNameTest, RebasedUrlsKeepSchemeAndPath) {
  struct Case {
    const char16_t* url;
    const char16_t* host;
    const char16_t* rebased;
  };
  // The new host replaces the old host together with its port and user part: "machine:6080"
  // becomes "gw.test:8443" and "user@machine" becomes "gw.test". The scheme keeps its letter case,
  // a missing path stays missing, and the query survives.
  const Case cases[] = {
      {u"http://machine:6080/site/services/A/MapServer", u"gw.test:8443",
       u"http://gw.test:8443/site/services/A/MapServer"},
      {u"HTTPS://machine", u"gw.test", u"HTTPS://gw.test"},
      {u"http://user@machine/x?y", u"gw.test", u"http://gw.test/x?y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.url));
    EXPECT_EQ(LTVEnumServerObjectName::RebaseUrl(c.url, c.host), c.rebased);
  }
}

// ---- Administration roads ---------------------------------------------------------------------

ComPtr<ILTVServerConnection4> AdminConnection(FakeAdminScript script, LONG serverType,
                                              FakeServerObjectAdmin** outFake) {
  RegisterLibraryClasses();
  return ConnectionWithFake(std::move(script), 1, serverType, outFake);
}

TEST(AdminListingTest, SiteAdministrationListsEntriesWithStatusAndNoExtensions) {
  ComPtr<CEnumServerObjectConfigurationInfo> entries;
  ASSERT_EQ(MakeAtlObject(entries), S_OK);
  ComPtr<IMeridonServerObjectConfigurationInfo> entry;
  ASSERT_EQ(CreateThroughObjectMap(CLSID_MeridonServerObjectConfigurationInfo, entry), S_OK);
  // The three numbers set below all differ, so getters that mixed up state, busy and free counts
  // would be caught.
  entry->put_HasStatus(VARIANT_TRUE);
  entry->put_RealTimeState(2);
  entry->put_BusyInstances(3);
  entry->put_FreeInstances(4);
  ComPtr<IServerObjectConfigurationInfo> info = entry.TryAs<IServerObjectConfigurationInfo>();
  ASSERT_TRUE(info);
  entries->Add(info.Get(), false);
  FakeAdminScript script;
  // An extension type is on offer, yet the site listing must not turn it into a name; the S_FALSE
  // from the second Next checks that.
  script.extensionTypes = {u"MySoe"};
  // QueryInterface returns a counted reference straight into the script's smart pointer, which
  // then releases it.
  entries->QueryInterface(IID_IEnumServerObjectConfigurationInfo,
                          reinterpret_cast<void**>(script.infos.Put()));
  FakeServerObjectAdmin* fake = nullptr;
  ComPtr<ILTVServerConnection4> connection = AdminConnection(std::move(script), 1, &fake);

  ComPtr<ILTVEnumServerObjectName> names;
  ASSERT_EQ(connection->GetServerObjectNames(Bstr(u"Roads").Get(), names.Put()), S_OK);
  ComPtr<ILTVServerObjectName> name;
  ASSERT_EQ(names->Next(name.Put()), S_OK);
  ComPtr<ILTVServerObjectNameImpl> impl = name.TryAs<ILTVServerObjectNameImpl>();
  ASSERT_TRUE(impl);
  VARIANT_BOOL hasStatus = VARIANT_FALSE;
  LONG state = 0, busy = 0, free = 0;
  impl->get_HasStatus(&hasStatus);
  impl->get_RealTimeState(&state);
  impl->get_BusyInstances(&busy);
  impl->get_FreeInstances(&free);
  EXPECT_EQ(hasStatus, VARIANT_TRUE);
  EXPECT_EQ(state, 2);
  EXPECT_EQ(busy, 3);
  EXPECT_EQ(free, 4);
  EXPECT_EQ(names->Next(name.Put()), S_FALSE);
  // The single recorded request shows that the folder name reached the administration object and
  // that one call was enough for the listing.
  EXPECT_EQ(fake->listingRequests, std::vector<std::u16string>{u"infos:Roads"});
}

// A hosted service configuration of `type` with the extensions enabled as given.
ComPtr<IServerObjectConfiguration> Hosted(const char16_t* name, const char16_t* type,
                                          std::vector<const char16_t*> enabled) {
  ComPtr<IServerObjectConfiguration2> configuration;
  EXPECT_EQ(CreateThroughObjectMap(CLSID_LHBServerObjectConfiguration, configuration), S_OK);
  configuration->put_Name(Bstr(name).Get());
  configuration->put_TypeName(Bstr(type).Get());
  // Just the extensions passed in are switched on, so a test can offer a type that no service has
  // enabled.
  for (const char16_t* extension : enabled) {
    configuration->SetExtensionEnabled(Bstr(extension).Get(), VARIANT_TRUE);
  }
  return configuration.TryAs<IServerObjectConfiguration>();
}

TEST(AdminListingTest, PortalListsServicesThenEnabledExtensionsButNeverStandardEndpoints) {
  ComPtr<CEnumServerObjectConfiguration> configurations;
  ASSERT_EQ(MakeAtlObject(configurations), S_OK);
  // Of the four extensions enabled here, MySoe and FeatureServer are expected in the listing,
  // while kmlserver and WMSServer are left out.
  configurations->Add(
      Hosted(u"Parcels", u"MapServer", {u"MySoe", u"kmlserver", u"WMSServer", u"FeatureServer"})
          .Get(),
      false);
  // Both extensions of this service are left out, so Roads adds its own entry and nothing more.
  configurations->Add(Hosted(u"Roads", u"MapServer", {u"WFSServer", u"MobileServer"}).Get(), false);
  FakeAdminScript script;
  script.portal = true;
  script.rest = false;
  // The list holds each type enabled above plus WCSServer and Disabled, which neither service
  // enables. Disabled is not a standard endpoint, so its absence from the result shows that being
  // offered is not enough.
  script.extensionTypes = {u"MySoe",     u"kmlserver",    u"WMSServer",     u"WFSServer",
                           u"WCSServer", u"MobileServer", u"FeatureServer", u"Disabled"};
  configurations->QueryInterface(IID_IEnumServerObjectConfiguration,
                                 reinterpret_cast<void**>(script.configurations.Put()));
  FakeServerObjectAdmin* fake = nullptr;
  ComPtr<ILTVServerConnection4> connection = AdminConnection(std::move(script), 3, &fake);

  ComPtr<ILTVEnumServerObjectName> names;
  ASSERT_EQ(connection->get_ServerObjectNames(names.Put()), S_OK);
  // Both services come first and the extensions after them, not each behind its service. An
  // extension takes the service's name and carries the service's type as its parent type.
  const std::vector<std::string> expected = {"Parcels|MapServer||", "Roads|MapServer||",
                                             "Parcels|MySoe|MapServer|",
                                             "Parcels|FeatureServer|MapServer|"};
  EXPECT_EQ(Drain(names.Get()), expected);
  // A root listing passes no folder, which the fake records as "<null>".
  EXPECT_EQ(fake->listingRequests, std::vector<std::u16string>{u"folder:<null>"});
}

TEST(AdminListingTest, AdministrationFoldersComeFromTheAdministrationObject) {
  FakeAdminScript script;
  ComPtr<IEnumBSTR> folders;
  std::vector<Bstr> texts;
  texts.emplace_back(u"Roads");
  ASSERT_EQ(detail::MakeTextEnumerator(texts, folders.Put()), S_OK);
  script.folders = folders;
  FakeServerObjectAdmin* fake = nullptr;
  ComPtr<ILTVServerConnection4> connection = AdminConnection(std::move(script), 1, &fake);
  // The name returned is the one the script supplied, and the request recorded below shows that
  // the parent folder "Top" was passed on unchanged.
  EXPECT_EQ(Folders(connection.Get(), u"Top"), std::vector<std::string>{"Roads"});
  EXPECT_EQ(fake->listingRequests, std::vector<std::u16string>{u"folders:Top"});
}

}  // namespace
}  // namespace ltv::test
