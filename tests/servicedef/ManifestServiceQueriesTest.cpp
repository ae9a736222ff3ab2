// ServiceUtilities: the manifest's service, whether it is cached or built from a tile package,
// and the folders the service-definition files use.
#include "servicedef/ManifestServiceQueries.h"

#include <stdlib.h>

#include "servicedef/ServiceDefinitionIOTestSupport.h"

namespace ltv::test {
namespace {

// Puts manifests together by hand, without CreateManifest, and asks the ServiceUtilities queries
// about them. ServiceManifest supplies a manifest with one service of a given type; a test then
// adds configuration properties or a resource and checks the answer. The folder tests work through
// the LTV_INSTALL_DIR and TMPDIR variables, which belong to the whole process, so each test has to
// leave them as it found them.
TEST(ManifestServiceQueries, TheServiceIsTheFirstConfiguration) {
  ComPtr<ISVCConfiguration> configuration;
  const auto empty = New<ISVCManifest>(CLSID_SVCManifest);
  EXPECT_EQ(ServiceUtilities::GetSVCConfigurationFromManifest(empty.Get(), configuration.Put()),
            S_OK);
  EXPECT_FALSE(configuration);
  const auto manifest = ServiceManifest(u"MapServer");
  ASSERT_EQ(ServiceUtilities::GetSVCConfigurationFromManifest(manifest.Get(), configuration.Put()),
            S_OK);
  ASSERT_TRUE(configuration);
  EXPECT_EQ(TextOf(configuration.Get(), &ISVCConfiguration::get_TypeName), u"MapServer");
}

TEST(ManifestServiceQueries, CachedServicesByTypeAndProperty) {
  struct Case {
    const char16_t* type;
    // A Variant because the flag is accepted both as text and as a boolean; an empty one means the
    // property is absent.
    Variant isCached;
    bool map;
    bool image;
  };
  // The second row shows that the type name and the text are matched regardless of case. The
  // FeatureServer row is cached by its flag, yet counts as neither a map nor an image service.
  const Case cases[] = {{u"MapServer", Str(u"true"), true, false},
                        {u"mapserver", Str(u"TRUE"), true, false},
                        {u"MapServer", Str(u"false"), false, false},
                        {u"MapServer", Variant::FromBool(true), true, false},
                        {u"ImageServer", Str(u"true"), false, true},
                        {u"FeatureServer", Str(u"true"), false, false},
                        {u"MapServer", Variant(), false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.type));
    const auto manifest = ServiceManifest(c.type);
    const auto properties = NewSet();
    // An absent flag has to be tested as a missing property, so an empty Variant is not stored.
    if (c.isCached.vt != VT_EMPTY) properties->SetProperty(Bstr(u"isCached").Get(), c.isCached);
    DefinitionOf(manifest.Get())->put_ConfigurationProperties(properties.Get());
    EXPECT_EQ(ServiceUtilities::IsCachedMapService(manifest.Get()), c.map);
    EXPECT_EQ(ServiceUtilities::IsCachedImageService(manifest.Get()), c.image);
  }
  // A null manifest is answered with false and not with an error.
  EXPECT_FALSE(ServiceUtilities::IsCachedMapService(nullptr));
}

TEST(ManifestServiceQueries, ATilePackageIsAResourceOfThatKind) {
  // The extension decides, in either case and with either kind of slash. "/data/tpk" is a file
  // merely named tpk, without an extension.
  const std::pair<const char16_t*, bool> cases[] = {{u"/data/roads.tpk", true},
                                                    {u"C:\\data\\Roads.TPKX", true},
                                                    {u"/data/roads.map", false},
                                                    {u"/data/tpk", false}};
  for (const auto& [path, expected] : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(path));
    const auto manifest = ServiceManifest(u"MapServer");
    ComPtr<ISVCResources> resources;
    manifest->get_Resources(resources.Put());
    const auto resource = New<ISVCResource>(CLSID_SVCResource);
    // The path is part of ISVCServerItem, so the resource is asked for that interface.
    resource.TryAs<ISVCServerItem>()->put_OnPremisePath(Bstr(path).Get());
    // Adding to the collection that get_Resources gave changes the manifest itself, so nothing has
    // to be put back.
    resources->Add(resource.Get());
    EXPECT_EQ(ServiceUtilities::IsTPKBasedService(manifest.Get()), expected);
  }
}

TEST(ManifestServiceQueries, FoldersOfTheInstallationAndForTemporaryFiles) {
  const TempEnvironmentFolder install("LTV_INSTALL_DIR", "ltv-install-test");
  platform::String folder;
  ASSERT_TRUE(ServiceUtilities::GetTilingSchemesFolder(folder));
  EXPECT_EQ(folder.ToUtf8(), install.Path() + "/TilingSchemes");

  // Moves the temporary folders into one the test owns, so the check below can compare against a
  // known path.
  const TempEnvironmentFolder temp("TMPDIR", "ltv-tempfolder-test");
  Bstr first;
  Bstr second;
  ASSERT_EQ(ServiceUtilities::CreateTempFolder(first.Put()), S_OK);
  // A second call shows that each one makes a folder of its own.
  ASSERT_EQ(ServiceUtilities::CreateTempFolder(second.Put()), S_OK);
  EXPECT_NE(first.View(), second.View());
  EXPECT_TRUE(fs::is_directory(first.ToUtf8()));
  // Only the owner may read, write or enter the folder. The mask with perms::all leaves special
  // bits, such as set-group-ID, out of the comparison.
  EXPECT_EQ(fs::status(first.ToUtf8()).permissions() & fs::perms::all, fs::perms::owner_all);
  // rfind from position 0 can match at the start only, so this reads as "begins with".
  EXPECT_EQ(first.ToUtf8().rfind(temp.Path(), 0), 0u);
}

TEST(ManifestServiceQueries, NoInstallationFolderNoTilingSchemes) {
  const char* previous = std::getenv("LTV_INSTALL_DIR");
  // Copied before the variable is removed, because the pointer from getenv may not survive a
  // change to the environment.
  const std::string kept = previous ? previous : "";
  ::unsetenv("LTV_INSTALL_DIR");
  platform::String folder;
  // EXPECT and not ASSERT, so that a failure still reaches the line that restores the variable.
  EXPECT_FALSE(ServiceUtilities::GetTilingSchemesFolder(folder));
  EXPECT_TRUE(folder.empty());
  // A variable that was not set stays unset, rather than becoming an empty one.
  if (previous) ::setenv("LTV_INSTALL_DIR", kept.c_str(), 1);
}

}  // namespace
}  // namespace ltv::test
