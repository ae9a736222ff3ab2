// ServiceDefinitionIO: reading service-definition packages (zip and 7z) through a private
// temporary folder that never outlives the call, and refusing packages and drafts that are no
// regular files.
#include "platform/archive/IServiceDefinitionArchive.h"
#include "platform/core/RegularFile.h"
#include "platform/data/IItemInfo.h"
#include "platform/data/JsonTestSupport.h"
#include "servicedef/ServiceDefinitionIOTestSupport.h"
#include "servicedef/ServiceDefinitionTexts.h"
#include "support/FifoGuard.h"
#include "support/TestPackage.h"

namespace ltv::test {
namespace {

using PackageTest = ServiceDefinitionIOTest;

// The files of a folder that WriteFolder wrote, as package entries; the item information under
// names with '\\' and other letter case, as packages from elsewhere may carry them.
std::vector<PackageEntry> EntriesOf(const fs::path& folder) {
  // FolderTree returns sorted names, so entries go into the package in that order, with contents
  // read as raw bytes.
  std::vector<PackageEntry> entries;
  for (const std::string& name : FolderTree(folder)) {
    // FolderTree lists folders too. Skipping them gives a package without folder entries, so
    // "quorinfo" appears there just as part of a file's name.
    if (!fs::is_regular_file(folder / name)) continue;
    std::string entryName = name;
    if (entryName == "quorinfo/iteminfo.xml") entryName = "quorinfo\\itemInfo.xml";
    entries.push_back({entryName, ReadFileText(folder / name)});
  }
  return entries;
}

// The thumbnail source goes into `scratch`, which must not be the definition folder itself;
// otherwise thumb.png would be packed by EntriesOf as if it belonged to the definition.
ComPtr<ISVCManifest> ManifestWithItemInfo(const fs::path& scratch) {
  const auto manifest = ServiceManifest(u"MapServer");
  const auto itemInfo = New<IItemInfo>(CLSID_ItemInfo);
  itemInfo->put_Title(Bstr(u"Parcels").Get());
  // The file has to exist before LoadThumbnail is given its path. The hex escape ends at 'P',
  // which is no hex digit, so the first byte is 0x89.
  WriteFileText(scratch / "thumb.png", "\x89PNG-thumb");
  itemInfo.TryAs<IItemInfoIO>()->LoadThumbnail(PathText(scratch / "thumb.png").Get());
  manifest->put_ItemInfo(itemInfo.Get());
  manifest->put_CacheSchema(NewSet({{u"TileRows", Str(u"512")}}).Get());
  return manifest;
}

// Joins the fixture's scratch folder and `m_io` with a parameter, so that one test body runs for
// each package format.
class PackageFormats : public PackageTest, public ::testing::WithParamInterface<PackageFormat> {};

// A round trip: WriteFolder writes the manifest, EntriesOf turns the files into entries,
// WritePackage packs them, and what ReadPackage returns is compared with what ManifestWithItemInfo
// put in.
TEST_P(PackageFormats, APackageReadsLikeItsFolder) {
  ASSERT_EQ(m_io->WriteFolder(ManifestWithItemInfo(Root()).Get(), PathText(Folder()).Get()), S_OK);
  std::vector<PackageEntry> entries = EntriesOf(Folder());
  // These two entries come after those of the written folder; the read has to succeed with them
  // present.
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
  // Element's result is not looked at, so this stops the test before a null configuration is
  // dereferenced.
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
  // Starting from false makes a getter that leaves the variable untouched fail the check.
  VARIANT_BOOL hasThumbnail = VARIANT_FALSE;
  itemInfo->get_HasThumbnail(&hasThumbnail);
  EXPECT_EQ(hasThumbnail, VARIANT_TRUE);
  // LibraryTemporaries gives an empty list both when there is no "ltvclient-" folder and when that
  // folder is empty, so the library may keep the folder itself but nothing in it.
  EXPECT_TRUE(LibraryTemporaries().empty());
}

INSTANTIATE_TEST_SUITE_P(ZipAnd7z, PackageFormats,
                         ::testing::Values(PackageFormat::Zip, PackageFormat::SevenZip));

// ServiceManifest sets no item information, yet the manifest read back must hand out an object
// rather than null.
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
  // The configuration text is taken from a real definition, whose folder is then removed, so that
  // the tree compared below does not contain it.
  const std::string configuration = ReadFileText(Folder() / "serviceconfiguration.json");
  fs::remove_all(Folder());
  const fs::path package = Root() / "hostile.sd";
  const fs::path absolute = Root() / "absolute.xml";
  // Two names climb out with "..", one is absolute, and "manifest.xml" is a symbolic link to a
  // file in Root() that does not exist. The ordinary configuration file is the one usable part of
  // a definition, so the read must end with the missing-manifest error.
  ASSERT_TRUE(WritePackage(
      package.string(),
      {{"../manifest.xml", "<escaped/>"},
       {"../../tilingservice.xml", "<escaped/>"},
       {absolute.string(), "<absolute/>"},
       {"manifest.xml", (Root() / "target.xml").string(), PackageEntry::Kind::SymbolicLink},
       {"quorinfo", "", PackageEntry::Kind::Folder},
       {"serviceconfiguration.json", configuration}},
      PackageFormat::Zip));
  // Taken after the package is written, so that the package itself is in both lists.
  const std::vector<std::string> before = FolderTree(Root());
  ComPtr<ISVCManifest> manifest;
  EXPECT_EQ(m_io->ReadPackage(PathText(package).Get(), manifest.Put()), E_FAIL);
  EXPECT_EQ(TakeErrorDescription(), u"Unable to find manifest.xml in input folder.");
  EXPECT_FALSE(manifest);
  EXPECT_TRUE(LibraryTemporaries().empty());
  std::vector<std::string> after = FolderTree(Root());
  // The library may create its private folder during the call. Names are relative to Root(), so
  // the prefix test drops that folder together with its contents, here and in `expected`.
  std::erase_if(after, [](const std::string& name) { return name.rfind("ltvclient-", 0) == 0; });
  std::vector<std::string> expected = before;
  std::erase_if(expected, [](const std::string& name) { return name.rfind("ltvclient-", 0) == 0; });
  EXPECT_EQ(after, expected);
  EXPECT_FALSE(fs::exists(absolute));
  // Writing through the link would have created this file.
  EXPECT_FALSE(fs::exists(Root() / "target.xml"));
}

TEST_F(PackageTest, ArgumentsAndMissingPackages) {
  ComPtr<ISVCManifest> manifest;
  EXPECT_EQ(m_io->ReadPackage(nullptr, manifest.Put()), E_INVALIDARG);
  EXPECT_EQ(m_io->ReadPackage(Bstr(u"").Get(), manifest.Put()), E_INVALIDARG);
  // No x.sd exists, so E_POINTER rather than E_FAIL shows that the output pointer is checked
  // before the package is opened.
  EXPECT_EQ(m_io->ReadPackage(PathText(Root() / "x.sd").Get(), nullptr), E_POINTER);
  EXPECT_EQ(m_io->ReadPackage(PathText(Root() / "none.sd").Get(), manifest.Put()), E_FAIL);
  EXPECT_EQ(TakeErrorDescription(), u"Unable to open the service definition package.");
  // Something that is no package unpacks nothing.
  WriteFileText(Root() / "text.sd", "plain text");
  EXPECT_EQ(m_io->ReadPackage(PathText(Root() / "text.sd").Get(), manifest.Put()), E_FAIL);
  EXPECT_EQ(TakeErrorDescription(),
            u"Unable to find manifest.xml in input folder. The package cannot be read: "
            u"Unrecognized archive format.");
  EXPECT_TRUE(LibraryTemporaries().empty());
}

// `before`, then the entries of a definition that `io` writes into `folder`.
std::vector<PackageEntry> DefinitionAfter(IServiceDefinitionIO* io, const fs::path& folder,
                                          std::vector<PackageEntry> before) {
  // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and so
  // need a void function.
  EXPECT_EQ(io->WriteFolder(ServiceManifest(u"GPServer").Get(), PathText(folder).Get()), S_OK);
  // The vector from EntriesOf lives until the loop ends, so its entries can be moved out. `before`
  // is a copy, which leaves the caller's list as it was.
  for (PackageEntry& entry : EntriesOf(folder)) before.push_back(std::move(entry));
  return before;
}

class EntrySizes : public PackageTest,
                   public ::testing::WithParamInterface<std::tuple<std::size_t, PackageFormat>> {};

// The filler entry comes first, so the manifest lies behind `size` bytes of other content.
TEST_P(EntrySizes, APackageReadsWhateverTheSizeOfTheEntriesBeforeItsManifest) {
  const auto [size, format] = GetParam();
  const fs::path package = Root() / "sized.sd";
  ASSERT_TRUE(WritePackage(
      package.string(),
      DefinitionAfter(m_io.Get(), Folder(), {{"data/a.bin", std::string(size, 'a')}}), format));
  ComPtr<ISVCManifest> manifest;
  EXPECT_EQ(m_io->ReadPackage(PathText(package).Get(), manifest.Put()), S_OK);
  EXPECT_TRUE(manifest);
  EXPECT_TRUE(LibraryTemporaries().empty());
}

// One byte below 65536, exactly that, one above, and twice that; with two formats this makes eight
// tests.
INSTANTIATE_TEST_SUITE_P(AroundMultiplesOf64KiB, EntrySizes,
                         ::testing::Combine(::testing::Values(65535, 65536, 65537, 131072),
                                            ::testing::Values(PackageFormat::SevenZip,
                                                              PackageFormat::Zip)));

TEST_F(PackageTest, APackageOfTheMostEntriesReads) {
  std::vector<PackageEntry> fillers;
  // Leaves room for the two files of the definition: with a limit of 10,000 the loop stops at
  // 9,998 fillers, data/0.txt to data/9997.txt.
  for (int i = 0; fillers.size() + 2 < platform::kMaxArchiveEntries; ++i) {
    fillers.push_back({"data/" + std::to_string(i) + ".txt", std::to_string(i)});
  }
  const std::vector<PackageEntry> entries = DefinitionAfter(m_io.Get(), Folder(), fillers);
  // If WriteFolder wrote more or fewer than two files, the package would no longer sit exactly at
  // the limit; this catches it.
  ASSERT_EQ(entries.size(), static_cast<std::size_t>(platform::kMaxArchiveEntries));
  const fs::path package = Root() / "many.sd";
  ASSERT_TRUE(WritePackage(package.string(), entries, PackageFormat::SevenZip));
  ComPtr<ISVCManifest> manifest;
  EXPECT_EQ(m_io->ReadPackage(PathText(package).Get(), manifest.Put()), S_OK);
  EXPECT_TRUE(LibraryTemporaries().empty());
}

TEST_F(PackageTest, APackageThatCannotBeReadSaysWhy) {
  std::vector<PackageEntry> fillers;
  // Here the fillers alone reach the limit, so the definition's two files, added last, bring the
  // package to 10,002 entries.
  for (int i = 0; fillers.size() < platform::kMaxArchiveEntries; ++i) {
    fillers.push_back({"data/" + std::to_string(i) + ".txt", ""});
  }
  const fs::path crowded = Root() / "crowded.sd";
  ASSERT_TRUE(WritePackage(crowded.string(), DefinitionAfter(m_io.Get(), Folder(), fillers),
                           PackageFormat::Zip));
  const fs::path truncated = Root() / "truncated.sd";
  // Writes the definition into the same folder a second time, so WriteFolder must accept one that
  // already holds a definition.
  ASSERT_TRUE(WritePackage(truncated.string(), DefinitionAfter(m_io.Get(), Folder(), {}),
                           PackageFormat::SevenZip));
  // A 7z archive keeps the index of its entries at the end, so cutting the file in half removes
  // it.
  fs::resize_file(truncated, fs::file_size(truncated) / 2);
  // Each reason starts with a space because it follows the missing-manifest sentence. The second
  // stops after the colon, leaving the archive reader's own wording open.
  const std::pair<fs::path, std::u16string> cases[] = {
      {crowded, u" The package holds more than 10,000 entries."},
      {truncated, u" The package cannot be read: "},
  };
  for (const auto& [package, why] : cases) {
    SCOPED_TRACE(package.string());
    ComPtr<ISVCManifest> manifest;
    EXPECT_EQ(m_io->ReadPackage(PathText(package).Get(), manifest.Put()), E_FAIL);
    const std::u16string text = TakeErrorDescription();
    // Compares just the beginning of the text. substr shortens the count if the text is too short,
    // so a missing reason shows up as a mismatch instead of an exception.
    EXPECT_EQ(text.substr(0, std::u16string_view(sdtext::kNoManifestXml).size() + why.size()),
              sdtext::kNoManifestXml + why);
    EXPECT_FALSE(manifest);
    EXPECT_TRUE(LibraryTemporaries().empty());
  }
}

// A package or a draft whose path names a FIFO: the reader neither waits for a writer nor
// reads what one writes.
TEST_F(PackageTest, AFifoIsRefusedAtOnce) {
  using Read = HRESULT (IServiceDefinitionIO::*)(BSTR, ISVCManifest**);
  // Both readers share one signature, so a member pointer lets the same loop drive them. Their
  // texts differ: the package's reason follows the missing-manifest sentence, while the draft's
  // stands by itself.
  const struct {
    Read read;
    const char* name;
    std::u16string text;
  } cases[] = {
      {&IServiceDefinitionIO::ReadPackage, "pipe.sd",
       u"Unable to find manifest.xml in input folder. The package is not a regular file."},
      {&IServiceDefinitionIO::ReadDraft, "pipe.sddraft", platform::kNotARegularFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path fifo = Root() / c.name;
    ComPtr<ISVCManifest> manifest;
    // `->*` needs the raw pointer from Get(), and the parentheses are required because a call
    // binds tighter than `->*`.
    const GuardedOutcome outcome = CallWithFifo(
        fifo.string(), [&] { return (m_io.Get()->*c.read)(PathText(fifo).Get(), manifest.Put()); });
    EXPECT_EQ(outcome.hr, E_FAIL);
    EXPECT_EQ(outcome.text, c.text);
    EXPECT_FALSE(manifest);
    EXPECT_TRUE(LibraryTemporaries().empty());
  }
}

}  // namespace
}  // namespace ltv::test
