// CreateManifest against the local test site: a connection name to its administration, the
// existing services, the site's extension types and service types, and the draft of the
// manifest read back as it was written.
#include <gtest/gtest.h>

#include "LTVClient/connection/ILTVServerConnectionAdmin.h"
#include "LTVClient/connection/ILTVServerConnectionFactory.h"
#include "LTVClient/connection/ILTVServerConnectionFactoryImpl3.h"
#include "servicedef/ManifestBuildingTestSupport.h"
#include "servicedef/PublishingTargetQueries.h"
#include "support/LocalTestSite.h"
#include "support/ServiceAdminModule.h"

namespace ltv::test {
namespace {

// The site's types without "MapServer": a site that serves a map service's features only.
constexpr const char* kTypesWithoutMaps = R"({"types":[
{"Name":"GPServer","DisplayName":"Geoprocessing Service","CLSID":"{gp}","Isolation":"high"},
{"Name":"FeatureServer","DisplayName":"Features","CLSID":"{fs}","Isolation":"high"}]})";

// A name of the site's administration with the site's login, as a host keeps it.
ComPtr<ILTVServerConnectionName> SiteNameOf(LocalTestSite& site) {
  // The token address and the login have to be set on the site before the name is used, since
  // opening the connection asks for a token with the same user and password. The address is built
  // from the site's own, so the login stays local.
  site.SetTokenServiceUrl(site.Url("/admin/generateToken"));
  site.SetAdminLogin("ann", "secret", "tok");
  const auto name = New<ILTVServerConnectionName>(CLSID_LTVServerConnectionName);
  const std::u16string url = platform::Utf8ToUtf16(site.Url("/admin"));
  // The site runs without TLS, so the name has to allow a token address that is plain http.
  name->put_ConnectionProperties(NewSet({{u"URL", Str(url.c_str())},
                                         {u"USER", Str(u"ann")},
                                         {u"PASSWORD", Str(u"secret")},
                                         {u"ALLOWINSECURETOKENURL", Variant::FromBool(true)},
                                         {u"CONNECTIONMODE", Variant::FromInt32(1)},
                                         {u"SERVERTYPE", Variant::FromInt32(1)}})
                                     .Get());
  return name;
}

// Drops the connections the thread's factory keeps, so that the site can stop at once.
void ClearThreadConnections() {
  // The cache belongs to the calling thread, so this must run on the thread that made the
  // connections. If the factory can't be created there is nothing to clear.
  const auto factory = CreateByClsid<ILTVServerConnectionFactory>(CLSID_LTVServerConnectionFactory);
  if (factory) factory.TryAs<ILTVServerConnectionFactoryImpl3>()->ClearConnectionCache();
}

class ManifestBuildingSiteTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterLibraryClasses(); }
  // GoogleTest calls this before the fixture's members are destroyed, so the connections go while
  // the site is still running.
  void TearDown() override { ClearThreadConnections(); }
  // Takes the call by value and overwrites its connection and definition type, so a test sets only
  // what differs. The call holds a bare pointer to the name; the local variable keeps the name
  // alive until the manifest is built.
  ComPtr<ISVCManifest> Build(ManifestCall call) {
    const auto name = SiteNameOf(m_site);
    call.connectionName = name.Get();
    call.definitionType = 0;
    return BuildManifest(call);
  }

  // Declared before the site, so it is set up first and is still in place while the site shuts
  // down.
  ManifestInstallation m_installation;
  LocalTestSite m_site{ServerTls::None, "/site"};
};

// Gives 0 for a new service and 1 for a replacement; -1 means the getter set nothing and matches
// neither.
LONG TypeOf(ISVCManifest* manifest) {
  LONG type = -1;
  manifest->get_Type(&type);
  return type;
}

// With default call values and nothing added to the site, the service counts as new. The cache
// schema is present because the site lists map services; the test of a site without map drawing
// expects none.
TEST_F(ManifestBuildingSiteTest, AMapServiceTheSiteDoesNotHaveIsNewWithTheSitesExtensions) {
  const auto manifest = Build({});
  ASSERT_TRUE(manifest);
  LONG kind = -1;
  manifest->get_ServerType(&kind);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(TypeOf(manifest.Get()), 0);
  ComPtr<IUnknown> scheme;
  manifest->get_CacheSchema(scheme.Put());
  EXPECT_TRUE(scheme);

  // The extension types the site lists for "MapServer", not the installation's.
  const auto definition = DefinitionOf(manifest.Get());
  const auto extensions = ExtensionsOf(definition.Get());
  // An ASSERT, since the lines below index both entries.
  ASSERT_EQ(extensions.size(), 2u);
  EXPECT_EQ(extensions[0].typeName, u"FeatureServer");
  // The feature extension is offered but switched off here; on a site without map drawing the same
  // type comes enabled, with "Query" as its only capability.
  EXPECT_FALSE(extensions[0].enabled);
  EXPECT_EQ(extensions[0].capabilities, u"Query,Create");
  ASSERT_TRUE(extensions[0].props);
  EXPECT_EQ(Entries(extensions[0].props.Get()),
            std::vector<std::u16string>{u"maxRecordCount=1000"});
  EXPECT_EQ(extensions[1].typeName, u"KmlServer");
  EXPECT_TRUE(extensions[1].enabled);
  // The site was asked for the map service's extension types.
  bool asked = false;
  // The path is compared whole, with its trailing slash, so a request spelled differently would
  // not count.
  for (const RecordedRequest& request : m_site.Server().Requests()) {
    asked = asked || request.path == "/site/admin/services/types/MapServer/extensions/";
  }
  EXPECT_TRUE(asked);
}

// Maps/Roads is a replacement whatever the letter case; another folder or name is new.
void ExpectOnlyMapsRoadsReplaced(ILTVServerConnectionName* name) {
  struct Case {
    const char16_t* folder;
    const char16_t* service;
    LONG type;
  };
  // The first two cases differ only in letter case and both give 1. The other two change one part
  // each, which shows that folder and service must both match.
  for (const Case& c : {Case{u"Maps", u"Roads", 1}, Case{u"maps", u"ROADS", 1},
                        Case{u"Other", u"Roads", 0}, Case{u"Maps", u"Rivers", 0}}) {
    SCOPED_TRACE(testing::Message()
                 << platform::Utf16ToUtf8(c.folder) << "/" << platform::Utf16ToUtf8(c.service));
    ManifestCall call;
    call.folderName = c.folder;
    call.serviceName = c.service;
    call.connectionName = name;
    call.definitionType = 0;
    EXPECT_EQ(TypeOf(BuildManifest(call).Get()), c.type);
  }
}

// Through a consumer connection the site's catalog lists the services.
TEST_F(ManifestBuildingSiteTest, AServiceTheCatalogHasInThatFolderIsAReplacement) {
  // The folder is added before the service that is placed in it. The connection below has no login
  // and points at "/rest/services", so the answer can come only from the catalog.
  m_site.AddFolder("Maps");
  m_site.AddService("Maps", {"Maps/Roads", "MapServer", "", "", "", ""});
  const auto name = New<ILTVServerConnectionName>(CLSID_LTVServerConnectionName);
  const std::u16string url = platform::Utf8ToUtf16(m_site.Url("/rest/services"));
  name->put_ConnectionProperties(
      NewSet({{u"URL", Str(url.c_str())}, {u"SERVERTYPE", Variant::FromInt32(1)}}).Get());
  ExpectOnlyMapsRoadsReplaced(name.Get());
}

// Through the administration connection the site's administration lists them.
TEST_F(ManifestBuildingSiteTest, AServiceTheSiteAdministrationHasIsAReplacement) {
  m_site.Module<ServiceAdminModule>().AddFolder("Maps");
  m_site.Module<ServiceAdminModule>().AddService("Maps", "Roads", "MapServer");
  // The temporary name lives until the end of this statement, so the bare pointer stays valid for
  // all four manifests.
  ExpectOnlyMapsRoadsReplaced(SiteNameOf(m_site).Get());
}

TEST_F(ManifestBuildingSiteTest, ASiteWithoutMapDrawingGetsAHeadlessFeatureService) {
  // Has to come before Build, because a connection keeps the site's first answers and later types
  // would not be seen.
  m_site.Module<ServiceAdminModule>().SetServiceTypes(kTypesWithoutMaps);
  const auto manifest = Build({});
  ASSERT_TRUE(manifest);
  ComPtr<IUnknown> scheme;
  manifest->get_CacheSchema(scheme.Put());
  EXPECT_FALSE(scheme);
  const auto definition = DefinitionOf(manifest.Get());
  const auto properties = ConfigurationPropertiesOf(definition.Get());
  EXPECT_EQ(Entries(properties.Get()), (std::vector<std::u16string>{u"minScale:5", u"maxScale:5"}));
  const auto info = InfoOf(definition.Get());
  ASSERT_TRUE(info);
  // The service's own web access is off and without capabilities; only the feature extension
  // checked below is enabled.
  EXPECT_EQ(TextOf(info.Get(), u"WebEnabled"), u"false");
  EXPECT_EQ(TextOf(info.Get(), u"WebCapabilities"), u"");
  const auto extensions = ExtensionsOf(definition.Get());
  ASSERT_EQ(extensions.size(), 1u);
  EXPECT_EQ(extensions[0].typeName, u"FeatureServer");
  EXPECT_TRUE(extensions[0].enabled);
  EXPECT_EQ(extensions[0].capabilities, u"Query");
  // The definition tells it again.
  EXPECT_TRUE(ServiceUtilities::IsHeadlessFeatureService(6, ConfigurationOf(manifest.Get()).Get(),
                                                         nullptr));
}

// A plain test without the fixture, so it registers the classes and clears the thread's
// connections itself.
TEST(ManifestBuildingSite, HeadlessFromTheSitesServiceTypes) {
  RegisterLibraryClasses();
  struct Case {
    const char* types;
    LONG serviceType;
    bool headless;
  };
  // Only service type 6 on a site that offers features but no maps is headless. The empty list
  // shows that a missing "MapServer" is not enough by itself, and the null entry leaves the site
  // with its default types.
  const Case cases[] = {
      {nullptr, 6, false},
      {kTypesWithoutMaps, 6, true},
      {kTypesWithoutMaps, 8, false},
      {R"({"types":[]})", 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.types ? c.types : "default") << " " << c.serviceType);
    // A site of its own for each case: a connection keeps the site's answers.
    LocalTestSite site(ServerTls::None, "/site");
    if (c.types) site.Module<ServiceAdminModule>().SetServiceTypes(c.types);
    const ComPtr<IName> name = SiteNameOf(site).TryAs<IName>();
    ComPtr<IUnknown> connection;
    ASSERT_EQ(name->Open(connection.Put()), S_OK);
    ComPtr<IServerObjectAdmin> admin;
    ASSERT_EQ(connection.TryAs<ILTVServerConnectionAdmin>()->get_ServerObjectAdmin(admin.Put()),
              S_OK);
    EXPECT_EQ(ServiceUtilities::IsHeadlessFeatureService(c.serviceType, nullptr, admin.Get()),
              c.headless);
    // Both references are released before the cache is cleared, and all of it happens before the
    // site is destroyed at the end of the loop body, so no connection outlives its site.
    admin.Reset();
    connection.Reset();
    ClearThreadConnections();
  }
  // With neither a configuration nor an administration to ask, the answer is false.
  EXPECT_FALSE(ServiceUtilities::IsHeadlessFeatureService(6, nullptr, nullptr));
}

// Saves a built manifest as a draft, reads it into a second object and compares the XML of the
// two, so a property lost on the way shows up without being named here.
TEST_F(ManifestBuildingSiteTest, TheDraftOfABuiltManifestReadsBackAsItWasWritten) {
  const TempEnvironmentFolder scratch("LTV_TEST_FILES", "ltv-manifest-draft");
  const auto manifest = Build({});
  ASSERT_TRUE(manifest);
  const auto io = New<IServiceDefinitionIO>(CLSID_ServiceDefinitionIO);
  const fs::path draft = fs::path(scratch.Path()) / "roads.sddraft";
  ASSERT_EQ(io->SaveDraft(manifest.Get(), PathText(draft).Get(), nullptr), S_OK);
  ComPtr<ISVCManifest> back;
  ASSERT_EQ(io->ReadDraft(PathText(draft).Get(), back.Put()), S_OK);
  const std::u16string written = WriteModelXml(manifest.Get());
  // Two empty texts would also be equal, so the first must have content for the comparison to mean
  // anything.
  EXPECT_FALSE(written.empty());
  EXPECT_EQ(WriteModelXml(back.Get()), written);
  // Equality would hold even if both texts lacked the server type, so its name is looked for
  // separately.
  EXPECT_NE(written.find(u"quorSVCServerType_FullServer"), std::u16string::npos);
}

}  // namespace
}  // namespace ltv::test
