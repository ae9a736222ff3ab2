// A service's manifest JSON and initial cache settings read from the local test site: the URLs,
// the version gate, the XML manifest's root check and no temporary file left behind.
#include "LTVClient/servicedef/ISVCInitialCache.h"
#include "connection/TemporaryFile.h"
#include "servicedef/ServiceDefinitionIOTestSupport.h"
#include "siteadmin/PrivateTempFolder.h"
#include "siteadmin/SiteAdminTestSupport.h"
#include "support/AdminRootModule.h"
#include "support/SiteDataModule.h"

namespace ltv::test {
namespace {

// Puts manifest files for a service on the local site, reads them back through the admin and
// checks the object made from them, the path asked for and the clean-up. The JSON manifest is
// tested with admins bound at a chosen version by AdminAtVersion; the cache settings and the XML
// manifest use the fixture's m_admin. WrittenManifestXml makes the XML with the library's own
// writer, so the reader is given the form it really meets. Tests that download a file end by
// checking that m_temp holds no entries.
class ManifestsTest : public SiteAdminTest {
 protected:
  SiteDataModule& Data() { return m_site.Module<SiteDataModule>(); }
  PrivateTempFolder m_temp;
  ComPtr<IMeridonServerObjectAdmin> AdminAtVersion(const char* version) {
    return BoundSiteAdminAtVersion(m_site, version);
  }
};

TEST_F(ManifestsTest, ManifestJsonIsAskedFrom10_19On) {
  // Seeded before the old admin asks, so its S_FALSE below is due to the version and not to a
  // missing file.
  Data().SetManifestFile("maps/roads.MapServer", "manifest.json", R"({"type":"esriSD"})");
  {
    ComPtr<IMeridonServerObjectAdmin> old = AdminAtVersion("10.1");
    ASSERT_TRUE(old);
    ComPtr<IJsonObject> manifest;
    // S_FALSE passes SUCCEEDED(), so a caller also has to test the pointer before using the
    // manifest.
    EXPECT_EQ(old->GetServiceManifestJson(Bstr(u"maps/roads").Get(), Bstr(u"MapServer").Get(),
                                          manifest.Put()),
              S_FALSE);
    EXPECT_FALSE(manifest);
    // The older version is turned away without asking the site; binding the admin must leave the
    // log empty too.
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
  // The slash in "maps/roads" stays a folder separator in the path, and the type is joined to the
  // name with a dot.
  EXPECT_EQ(requests[0].path, Admin("/services/maps/roads.MapServer/iteminfo/manifest/manifest.json"));
  EXPECT_EQ(FieldsOf(requests[0]), std::vector<std::string>{"f=json"});

  // An empty name is E_INVALIDARG here, while the two download calls tested below answer it with
  // E_FAIL.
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
  // One request: the settings come from a single download, with no check beforehand that the file
  // exists.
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
  // Counted last, so it covers the successful read, the failed download and the refused empty name
  // together.
  EXPECT_EQ(m_temp.Entries(), 0u);
}

// The "manifest.xml" the library's own writer makes for `manifest`.
std::string WrittenManifestXml(ISVCManifest* manifest) {
  TemporaryFolder folder;
  // Any failure gives an empty string, which callers catch by searching the text for "SVCManifest"
  // before using it.
  if (FAILED(folder.Create())) return {};
  const auto io = New<IServiceDefinitionIO>(CLSID_ServiceDefinitionIO);
  if (FAILED(io->WriteFolder(manifest, Bstr(folder.Path()).Get()))) return {};
  // The text is read into the return value before `folder` is destroyed at the end of the
  // function.
  return ReadFileText(fs::path(folder.Path().ToUtf8()) / "manifest.xml");
}

TEST_F(ManifestsTest, ManifestIsDownloadedReadAsAManifestAndRemoved) {
  const auto written = ServiceManifest(u"MapServer");
  // A value to follow through writing, download and reading; finding it again shows that the
  // content was read and not just the root.
  written->put_DataFolder(Bstr(u"d:/data/roads").Get());
  const std::string xml = WrittenManifestXml(written.Get());
  ASSERT_NE(xml.find("SVCManifest"), std::string::npos);
  Data().SetManifestFile("maps/roads.MapServer", "manifest.xml", xml);
  ComPtr<ISVCManifest> manifest;
  ASSERT_EQ(m_admin->GetServiceManifest(Bstr(u"maps/roads").Get(), Bstr(u"MapServer").Get(),
                                        manifest.Put()),
            S_OK);
  ASSERT_TRUE(manifest);
  Bstr folder;
  manifest->get_DataFolder(folder.Put());
  EXPECT_EQ(folder.ToUtf8(), "d:/data/roads");
  ASSERT_EQ(Requests().size(), 1u);
  EXPECT_EQ(Requests()[0].path,
            Admin("/services/maps/roads.MapServer/iteminfo/manifest/manifest.xml"));
  EXPECT_EQ(m_temp.Entries(), 0u);
}

TEST_F(ManifestsTest, ManifestOfAnotherTypeMissingOrUnreadableFails) {
  // A property set (a model class, not a manifest) in the writer's own document form, a type
  // outside the model, and broken XML.
  const std::string xml = WrittenManifestXml(ServiceManifest(u"MapServer").Get());
  const std::size_t root = xml.find("<SVCManifest");
  ASSERT_NE(root, std::string::npos);
  // Keeps everything up to the ">" that ends the root's start tag, so its attributes stay while
  // the content is dropped.
  std::string notManifest = xml.substr(0, xml.find('>', root) + 1);
  // Renames each occurrence, in attributes too. 11 is the length of "SVCManifest", and the loop
  // ends because "PropertySet" does not contain that word.
  for (std::size_t at; (at = notManifest.find("SVCManifest")) != std::string::npos;) {
    notManifest.replace(at, 11, "PropertySet");
  }
  // Copied before the closing tags are added, so each document gets just its own.
  std::string foreign = notManifest;
  for (std::size_t at; (at = foreign.find("PropertySet")) != std::string::npos;) {
    foreign.replace(at, 11, "ServiceDescription");
  }
  // With the closing tags both documents are complete, so they must fail for their type and not
  // for broken XML.
  notManifest += "</PropertySet>";
  foreign += "</ServiceDescription>";
  // The table borrows the text of `notManifest` and `foreign`, so neither string may change from
  // here on.
  const struct {
    const char* service;
    const char* body;
  } cases[] = {{"a.MapServer", notManifest.c_str()},
               {"b.MapServer", foreign.c_str()},
               {"c.MapServer", "<SVCManifest"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.service);
    Data().SetManifestFile(c.service, "manifest.xml", c.body);
    std::string name(c.service);
    // Cuts "a.MapServer" at the dot to "a": the site is seeded by the joined name, but the call
    // takes name and type apart.
    name.resize(name.find('.'));
    ComPtr<ISVCManifest> manifest;
    EXPECT_TRUE(FAILED(m_admin->GetServiceManifest(Bstr::FromUtf8(name).Get(),
                                                   Bstr(u"MapServer").Get(), manifest.Put())));
    EXPECT_FALSE(manifest);
  }
  ComPtr<ISVCManifest> manifest;
  // No manifest on the site.
  EXPECT_TRUE(FAILED(m_admin->GetServiceManifest(Bstr(u"none").Get(), Bstr(u"MapServer").Get(),
                                                 manifest.Put())));
  EXPECT_EQ(m_admin->GetServiceManifest(Bstr(u"").Get(), Bstr(u"MapServer").Get(), manifest.Put()),
            E_FAIL);
  // A null result pointer is E_FAIL here but E_POINTER for the JSON manifest.
  EXPECT_EQ(m_admin->GetServiceManifest(Bstr(u"a").Get(), Bstr(u"MapServer").Get(), nullptr),
            E_FAIL);
  EXPECT_EQ(m_temp.Entries(), 0u);
}

}  // namespace
}  // namespace ltv::test
