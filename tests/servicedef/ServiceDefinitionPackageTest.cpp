// ServiceDefinitionIO: reading service-definition packages (zip and 7z) through a private
// temporary folder that never outlives the call.
#include "platform/data/IItemInfo.h"
#include "platform/data/JsonTestSupport.h"
#include "servicedef/ServiceDefinitionIOTestSupport.h"
#include "support/TestPackage.h"

namespace ltv::test {
namespace {

using PackageTest = ServiceDefinitionIOTest;

// The files of a folder that WriteFolder wrote, as package entries; the item information under
// names with '\\' and other letter case, as packages from elsewhere may carry them.
std::vector<PackageEntry> EntriesOf(const fs::path& folder) {
  std::vector<PackageEntry> entries;
  for (const std::string& name : FolderTree(folder)) {
    if (!fs::is_regular_file(folder / name)) continue;
    std::string entryName = name;
    if (entryName == "quorinfo/iteminfo.xml") entryName = "quorinfo\\itemInfo.xml";
    entries.push_back({entryName, ReadFileText(folder / name)});
  }
  return entries;
}

ComPtr<ISVCManifest> ManifestWithItemInfo(const fs::path& scratch) {
  const auto manifest = ServiceManifest(u"MapServer");
  const auto itemInfo = New<IItemInfo>(CLSID_ItemInfo);
  itemInfo->put_Title(Bstr(u"Parcels").Get());
  WriteFileText(scratch / "thumb.png", "\x89PNG-thumb");
  itemInfo.TryAs<IItemInfoIO>()->LoadThumbnail(PathText(scratch / "thumb.png").Get());
  manifest->put_ItemInfo(itemInfo.Get());
  manifest->put_CacheSchema(NewSet({{u"TileRows", Str(u"512")}}).Get());
  return manifest;
}

class PackageFormats : public PackageTest, public ::testing::WithParamInterface<PackageFormat> {};

TEST_P(PackageFormats, APackageReadsLikeItsFolder) {
  ASSERT_EQ(m_io->WriteFolder(ManifestWithItemInfo(Root()).Get(), PathText(Folder()).Get()), S_OK);
  std::vector<PackageEntry> entries = EntriesOf(Folder());
  entries.push_back({"quorinfo/metadata/metadata.xml", "<metadata/>"});
  entries.push_back({"data/v101/parcels.gdb", "not unpacked"});
  const fs::path package = Root() / "parcels.sd";
  ASSERT_TRUE(WritePackage(package.string(), entries, GetParam()));

  ComPtr<ISVCManifest> manifest;
  ASSERT_EQ(m_io->ReadPackage(PathText(package).Get(), manifest.Put()), S_OK);
  ComPtr<ISVCConfigurations> configurations;
  manifest->get_Configurations(configurations.Put());
  ComPtr<ISVCConfiguration> configuration;
  configurations->Element(0, configuration.Put());
  ASSERT_TRUE(configuration);
  EXPECT_EQ(TextOf(configuration.Get(), &ISVCConfiguration::get_Name), u"roads");
  ComPtr<IUnknown> cacheSchema;
  manifest->get_CacheSchema(cacheSchema.Put());
  ASSERT_TRUE(cacheSchema.TryAs<IPropertySet>());
  EXPECT_EQ(TextOf(cacheSchema.TryAs<IPropertySet>().Get(), u"TileRows"), u"512");
  ComPtr<IItemInfo> itemInfo;
  manifest->get_ItemInfo(itemInfo.Put());
  ASSERT_TRUE(itemInfo);
  EXPECT_EQ(TextOf(itemInfo.Get(), &IItemInfo::get_Title), u"Parcels");
  VARIANT_BOOL hasThumbnail = VARIANT_FALSE;
  itemInfo->get_HasThumbnail(&hasThumbnail);
  EXPECT_EQ(hasThumbnail, VARIANT_TRUE);
  EXPECT_TRUE(LibraryTemporaries().empty());
}

INSTANTIATE_TEST_SUITE_P(ZipAnd7z, PackageFormats,
                         ::testing::Values(PackageFormat::Zip, PackageFormat::SevenZip));

TEST_F(PackageTest, APackageWithoutItemInformationGivesAnEmptyOne) {
  ASSERT_EQ(m_io->WriteFolder(ServiceManifest(u"GPServer").Get(), PathText(Folder()).Get()), S_OK);
  const fs::path package = Root() / "tool.sd";
  ASSERT_TRUE(WritePackage(package.string(), EntriesOf(Folder()), PackageFormat::Zip));
  ComPtr<ISVCManifest> manifest;
  ASSERT_EQ(m_io->ReadPackage(PathText(package).Get(), manifest.Put()), S_OK);
  ComPtr<IItemInfo> itemInfo;
  manifest->get_ItemInfo(itemInfo.Put());
  ASSERT_TRUE(itemInfo);
  EXPECT_EQ(TextOf(itemInfo.Get(), &IItemInfo::get_Title), u"");
}

TEST_F(PackageTest, AHostilePackageWritesNothingOutsideAndLeavesNothingBehind) {
  ASSERT_EQ(m_io->WriteFolder(ServiceManifest(u"GPServer").Get(), PathText(Folder()).Get()), S_OK);
  const std::string configuration = ReadFileText(Folder() / "serviceconfiguration.json");
  fs::remove_all(Folder());
  const fs::path package = Root() / "hostile.sd";
  const fs::path absolute = Root() / "absolute.xml";
  ASSERT_TRUE(WritePackage(
      package.string(),
      {{"../manifest.xml", "<escaped/>"},
       {"../../tilingservice.xml", "<escaped/>"},
       {absolute.string(), "<absolute/>"},
       {"manifest.xml", (Root() / "target.xml").string(), PackageEntry::Kind::SymbolicLink},
       {"quorinfo", "", PackageEntry::Kind::Folder},
       {"serviceconfiguration.json", configuration}},
      PackageFormat::Zip));
  const std::vector<std::string> before = FolderTree(Root());
  ComPtr<ISVCManifest> manifest;
  EXPECT_EQ(m_io->ReadPackage(PathText(package).Get(), manifest.Put()), E_FAIL);
  EXPECT_EQ(TakeErrorDescription(), u"Unable to find manifest.xml in input folder.");
  EXPECT_FALSE(manifest);
  EXPECT_TRUE(LibraryTemporaries().empty());
  std::vector<std::string> after = FolderTree(Root());
  std::erase_if(after, [](const std::string& name) { return name.rfind("ltvclient-", 0) == 0; });
  std::vector<std::string> expected = before;
  std::erase_if(expected, [](const std::string& name) { return name.rfind("ltvclient-", 0) == 0; });
  EXPECT_EQ(after, expected);
  EXPECT_FALSE(fs::exists(absolute));
  EXPECT_FALSE(fs::exists(Root() / "target.xml"));
}

TEST_F(PackageTest, ArgumentsAndMissingPackages) {
  ComPtr<ISVCManifest> manifest;
  EXPECT_EQ(m_io->ReadPackage(nullptr, manifest.Put()), E_INVALIDARG);
  EXPECT_EQ(m_io->ReadPackage(Bstr(u"").Get(), manifest.Put()), E_INVALIDARG);
  EXPECT_EQ(m_io->ReadPackage(PathText(Root() / "x.sd").Get(), nullptr), E_POINTER);
  EXPECT_EQ(m_io->ReadPackage(PathText(Root() / "none.sd").Get(), manifest.Put()), E_FAIL);
  EXPECT_EQ(TakeErrorDescription(), u"Unable to open the service definition package.");
  // Something that is no package unpacks nothing.
  WriteFileText(Root() / "text.sd", "plain text");
  EXPECT_EQ(m_io->ReadPackage(PathText(Root() / "text.sd").Get(), manifest.Put()), E_FAIL);
  EXPECT_EQ(TakeErrorDescription(), u"Unable to find manifest.xml in input folder.");
  EXPECT_TRUE(LibraryTemporaries().empty());
}

}  // namespace
}  // namespace ltv::test
