// A service's manifest JSON and initial cache settings read from the local test site: the URLs,
// the version gate and no temporary file left behind.
#include "LTVClient/servicedef/ISVCInitialCache.h"
#include "siteadmin/PrivateTempFolder.h"
#include "siteadmin/SiteAdminTestSupport.h"
#include "support/AdminRootModule.h"
#include "support/SiteDataModule.h"

namespace ltv::test {
namespace {

class ManifestsTest : public SiteAdminTest {
 protected:
  SiteDataModule& Data() { return m_site.Module<SiteDataModule>(); }
  PrivateTempFolder m_temp;
  ComPtr<IMeridonServerObjectAdmin> AdminAtVersion(const char* version) {
    return BoundSiteAdminAtVersion(m_site, version);
  }
};

TEST_F(ManifestsTest, ManifestJsonIsAskedFrom10_19On) {
  Data().SetManifestFile("maps/roads.MapServer", "manifest.json", R"({"type":"esriSD"})");
  {
    ComPtr<IMeridonServerObjectAdmin> old = AdminAtVersion("10.1");
    ASSERT_TRUE(old);
    ComPtr<IJsonObject> manifest;
    EXPECT_EQ(old->GetServiceManifestJson(Bstr(u"maps/roads").Get(), Bstr(u"MapServer").Get(),
                                          manifest.Put()),
              S_FALSE);
    EXPECT_FALSE(manifest);
    EXPECT_TRUE(Requests().empty());
  }
  ComPtr<IMeridonServerObjectAdmin> admin = AdminAtVersion("10.19");
  ASSERT_TRUE(admin);
  ComPtr<IJsonObject> manifest;
  ASSERT_EQ(admin->GetServiceManifestJson(Bstr(u"maps/roads").Get(), Bstr(u"MapServer").Get(),
                                          manifest.Put()),
            S_OK);
  ASSERT_TRUE(manifest);
  Bstr text;
  VARIANT_BOOL found = VARIANT_FALSE;
  manifest->GetString(Bstr(u"type").Get(), text.Put(), &found);
  EXPECT_EQ(text.ToUtf8(), "esriSD");
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, Admin("/services/maps/roads.MapServer/iteminfo/manifest/manifest.json"));
  EXPECT_EQ(FieldsOf(requests[0]), std::vector<std::string>{"f=json"});

  EXPECT_EQ(admin->GetServiceManifestJson(Bstr(u"").Get(), Bstr(u"MapServer").Get(),
                                          manifest.Put()),
            E_INVALIDARG);
  EXPECT_EQ(admin->GetServiceManifestJson(Bstr(u"roads").Get(), Bstr(u"MapServer").Get(), nullptr),
            E_POINTER);
}

TEST_F(ManifestsTest, InitialCacheSettingsAreDownloadedReadAndRemoved) {
  Data().SetManifestFile("roads.MapServer", "initialCacheSettings.json",
                         R"({"extentsSourceFeatureClass":"fc","lodInfos":[]})");
  ComPtr<ISVCInitialCache> settings;
  ASSERT_EQ(m_admin->GetInitialCacheSettings(Bstr(u"roads").Get(), Bstr(u"MapServer").Get(),
                                             settings.Put()),
            S_OK);
  ASSERT_TRUE(settings);
  Bstr source;
  settings->get_ExtentsSourceFeatureClass(source.Put());
  EXPECT_EQ(source.ToUtf8(), "fc");
  ASSERT_EQ(Requests().size(), 1u);
  EXPECT_EQ(Requests()[0].path,
            Admin("/services/roads.MapServer/iteminfo/manifest/initialCacheSettings.json"));

  // No settings on the site: the download's failure, and no file left either way.
  ComPtr<ISVCInitialCache> none;
  EXPECT_TRUE(FAILED(m_admin->GetInitialCacheSettings(Bstr(u"other").Get(),
                                                      Bstr(u"MapServer").Get(), none.Put())));
  EXPECT_FALSE(none);
  EXPECT_EQ(m_admin->GetInitialCacheSettings(Bstr(u"").Get(), Bstr(u"MapServer").Get(),
                                             none.Put()),
            E_FAIL);
  EXPECT_EQ(m_temp.Entries(), 0u);
}

}  // namespace
}  // namespace ltv::test
