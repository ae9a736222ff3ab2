// The package reader: listing and unpacking zip and 7z packages, and keeping every entry inside
// the folder it is unpacked into.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "platform/archive/IServiceDefinitionArchive.h"
#include "platform/com/ComApi.h"
#include "platform/data/IStream.h"
#include "platform/data/JsonTestSupport.h"
#include "support/TestPackage.h"

namespace ltv::test {
namespace {

namespace fs = std::filesystem;
using Kind = PackageEntry::Kind;

// Writes small packages to a scratch folder, opens them with the archive reader and compares both
// the result codes and the files that end up on disk. The fixture puts the package beside the
// output folder, so a file written outside that folder shows up in a listing of the root. Limits
// are set on the reader before a package is opened, and extraction needs an open package. Several
// tests look at the folder after a refusal too, since an error code alone does not show that
// nothing was written.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every file and folder below `root`, relative to it.
std::vector<std::string> Tree(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    names.push_back(fs::relative(entry.path(), root).string());
  }
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  return names;
}

// A scratch folder holding the package and, beside it, the folder unpacked into.
class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array; afterwards
    // it holds the name of the new folder.
    char pattern[] = "/tmp/ltv-archive-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_root = pattern;
    fs::create_directory(Out());
    ASSERT_EQ(BqCreateInstance(CLSID_ServiceDefinitionArchive, m_archive.Put()), S_OK);
  }
  void TearDown() override {
    // The reader is let go before the folder with its package is removed.
    m_archive.Reset();
    fs::remove_all(m_root);
  }

  fs::path Package() const { return m_root / "package.sd"; }
  fs::path Out() const { return m_root / "out"; }
  Bstr OutText() const { return Bstr::FromUtf8(Out().string()); }

  HRESULT Open(const std::vector<PackageEntry>& entries,
               PackageFormat format = PackageFormat::Zip) {
    // If the package cannot be written, the reader is not asked at all, and the caller's check for
    // S_OK fails.
    if (!WritePackage(Package().string(), entries, format)) return E_UNEXPECTED;
    return m_archive->Open(Bstr::FromUtf8(Package().string()).Get());
  }
  std::vector<std::string> Listed() {
    LONG count = 0;
    m_archive->get_EntryCount(&count);
    std::vector<std::string> names;
    // Stays empty when get_EntryCount fails without writing, because count starts at 0.
    for (LONG i = 0; i < count; ++i) {
      Bstr name;
      m_archive->GetEntryName(i, name.Put());
      names.push_back(name.ToUtf8());
    }
    return names;
  }
  HRESULT Extract(const char* name) {
    return m_archive->Extract(Bstr::FromUtf8(name).Get(), OutText().Get());
  }

  fs::path m_root;
  ComPtr<IServiceDefinitionArchive> m_archive;
};

class ArchiveFormats : public ArchiveTest, public ::testing::WithParamInterface<PackageFormat> {};

TEST_P(ArchiveFormats, ListsAndUnpacksFilesUnderTheirRelativeNames) {
  ASSERT_EQ(Open({{"manifest.xml", "<m/>"},
                  {"quorinfo/iteminfo.xml", "<ItemInfo/>"},
                  {"quorinfo/thumbnail/thumbnail.png", std::string("\x89PNG\0x", 6)}},
                 GetParam()),
            S_OK);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"manifest.xml", "quorinfo/iteminfo.xml",
                                                "quorinfo/thumbnail/thumbnail.png"}));
  LONGLONG size = 0;
  EXPECT_EQ(m_archive->GetEntrySize(2, &size), S_OK);
  // The content holds a null byte: 0x89, P, N, G, null and x make 6 bytes. Code treating it as a C
  // string would stop after 4, which is why the length is given explicitly.
  EXPECT_EQ(size, 6);
  EXPECT_EQ(Extract("manifest.xml"), S_OK);
  // Either separator names the same entry; the folders on the way are made.
  EXPECT_EQ(Extract("quorinfo\\thumbnail\\thumbnail.png"), S_OK);
  EXPECT_EQ(ReadText(Out() / "manifest.xml"), "<m/>");
  EXPECT_EQ(ReadText(Out() / "quorinfo/thumbnail/thumbnail.png"), std::string("\x89PNG\0x", 6));
  // Folders made on the way are open to their owner alone (0700). The mask leaves out special bits
  // such as set-group-id, which a parent folder may pass on.
  EXPECT_EQ((fs::status(Out() / "quorinfo").permissions() & fs::perms::all), fs::perms::owner_all);
  EXPECT_EQ(Extract("nothing.xml"), STG_E_FILENOTFOUND);
  EXPECT_EQ(Tree(Out()), (std::vector<std::string>{"manifest.xml", "quorinfo", "quorinfo/thumbnail",
                                                   "quorinfo/thumbnail/thumbnail.png"}));
  EXPECT_EQ(m_archive->Close(), S_OK);
  // The name was valid a moment ago; after Close there is no package to look it up in, so the
  // answer is E_UNEXPECTED and not "file not found".
  EXPECT_EQ(Extract("manifest.xml"), E_UNEXPECTED);
}

INSTANTIATE_TEST_SUITE_P(ZipAnd7z, ArchiveFormats,
                         ::testing::Values(PackageFormat::Zip, PackageFormat::SevenZip));

TEST_F(ArchiveTest, HostileEntriesAreNeitherListedNorUnpacked) {
  ASSERT_EQ(Open({{"../x", "outside"},
                  {"/tmp/ltv-archive-absolute", "absolute"},
                  {"C:/x", "drive"},
                  {"a//b", "empty part"},
                  {"./c", "dot part"},
                  {"link", "/etc/passwd", Kind::SymbolicLink},
                  {"folder", "", Kind::Folder},
                  {"manifest.xml", "<m/>"}}),
            S_OK);
  // Of eight entries only the plain file with a clean relative name is listed. The others do not
  // make Open fail.
  EXPECT_EQ(Listed(), std::vector<std::string>{"manifest.xml"});
  struct Case {
    const char* name;
    HRESULT expected;
  };
  // Two answers are told apart: a malformed name is an invalid argument, while "link" and "folder"
  // are well-formed names whose entries are not plain files and so count as not found.
  const Case cases[] = {{"../x", E_INVALIDARG},       {"/tmp/ltv-archive-absolute", E_INVALIDARG},
                        {"C:/x", E_INVALIDARG},       {"a//b", E_INVALIDARG},
                        {"./c", E_INVALIDARG},        {"", E_INVALIDARG},
                        {"link", STG_E_FILENOTFOUND}, {"folder", STG_E_FILENOTFOUND}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Extract(c.name), c.expected);
  }
  EXPECT_TRUE(Tree(Out()).empty());
  // Looks at the parent as well, because "../x" unpacked into "out" would land right beside it.
  EXPECT_EQ(Tree(m_root), (std::vector<std::string>{"out", "package.sd"}));
  EXPECT_FALSE(fs::exists("/tmp/ltv-archive-absolute"));
}

TEST_F(ArchiveTest, NeverWritesThroughALinkOrOverAFile) {
  ASSERT_EQ(Open({{"quorinfo/iteminfo.xml", "<ItemInfo/>"}, {"manifest.xml", "<m/>"}}), S_OK);
  const fs::path elsewhere = m_root / "elsewhere";
  fs::create_directory(elsewhere);
  // "out/quorinfo" now leads to another folder, so following it would create iteminfo.xml outside
  // "out".
  fs::create_directory_symlink(elsewhere, Out() / "quorinfo");
  EXPECT_EQ(Extract("quorinfo/iteminfo.xml"), E_ACCESSDENIED);
  // The link's target does not exist. A check that follows links would report the name as free,
  // and opening it for writing would then create m.xml in the other folder.
  fs::create_symlink(elsewhere / "m.xml", Out() / "manifest.xml");
  EXPECT_EQ(Extract("manifest.xml"), E_ACCESSDENIED);
  EXPECT_TRUE(Tree(elsewhere).empty());
  // Removes the link itself. Otherwise the next line would write through it into the other folder.
  fs::remove(Out() / "manifest.xml");
  std::ofstream(Out() / "manifest.xml") << "earlier";
  EXPECT_EQ(Extract("manifest.xml"), E_ACCESSDENIED);
  EXPECT_EQ(ReadText(Out() / "manifest.xml"), "earlier");
}

TEST_F(ArchiveTest, KeepsToItsCaps) {
  // The limits are the number of entries, the bytes of one entry and the bytes unpacked in all.
  // With 4 bytes per entry "1234" just fits, while "12345" is left out of the list without failing
  // Open.
  ASSERT_EQ(m_archive->SetLimits(2, 4, 100), S_OK);
  ASSERT_EQ(Open({{"small.xml", "1234"}, {"large.xml", "12345"}}), S_OK);
  EXPECT_EQ(Listed(), std::vector<std::string>{"small.xml"});
  EXPECT_EQ(Extract("large.xml"), STG_E_FILENOTFOUND);
  EXPECT_EQ(Extract("small.xml"), S_OK);
  EXPECT_EQ(Tree(Out()), std::vector<std::string>{"small.xml"});
  // Too many entries refuse the whole package, unlike one entry that is too large.
  EXPECT_EQ(Open({{"a", "1"}, {"b", "2"}, {"c", "3"}}), E_FAIL);
  EXPECT_EQ(TakeErrorDescription(), u"The package holds more than 2 entries.");
  EXPECT_EQ(m_archive->SetLimits(0, 4, 100), E_INVALIDARG);
  EXPECT_EQ(m_archive->SetLimits(2, 4, 0), E_INVALIDARG);
}

// Filler ahead of the files wanted, as in a solid 7z package where reaching a file means
// unpacking everything before it.
std::vector<PackageEntry> SpreadOut(std::size_t fillerBytes) {
  const std::string zeros(fillerBytes, '\0');
  return {{"data/first.bin", zeros},
          {"manifest.xml", "<m/>"},
          {"data/second.bin", zeros},
          {"serviceconfiguration.json", "{}"}};
}

TEST_F(ArchiveTest, UnpacksInPackageOrderInOnePass) {
  constexpr std::size_t kFiller = 1 << 20;
  // Enough for one pass over the package, not for a second one.
  ASSERT_EQ(m_archive->SetLimits(100, platform::kMaxArchiveEntryBytes, 2 * kFiller + 100), S_OK);
  ASSERT_EQ(Open(SpreadOut(kFiller), PackageFormat::SevenZip), S_OK);
  EXPECT_EQ(Extract("manifest.xml"), S_OK);
  // This file lies behind the manifest, so the reader goes on from where it stopped and does not
  // unpack the first filler again.
  EXPECT_EQ(Extract("serviceconfiguration.json"), S_OK);
  EXPECT_EQ(ReadText(Out() / "manifest.xml"), "<m/>");
  EXPECT_EQ(ReadText(Out() / "serviceconfiguration.json"), "{}");
  // Going back starts over, and the budget is the package's, not the pass's.
  fs::remove(Out() / "manifest.xml");
  // Reaching the manifest again means unpacking the first filler once more, for which the 94 bytes
  // left are not enough. The earlier copy is removed first, since an existing file is refused with
  // E_ACCESSDENIED.
  EXPECT_EQ(Extract("manifest.xml"), E_FAIL);
  EXPECT_EQ(TakeErrorDescription(), u"Reading the package would unpack more than 2,097,252 bytes.");
  EXPECT_FALSE(fs::exists(Out() / "manifest.xml"));
}

TEST_F(ArchiveTest, StopsAtThePackageBudget) {
  ASSERT_EQ(m_archive->SetLimits(100, platform::kMaxArchiveEntryBytes, 1 << 20), S_OK);
  // Open succeeds although the first filler alone, 8,388,608 bytes, is far above the budget of
  // 1,048,576: the limit counts what is unpacked, not what is listed.
  ASSERT_EQ(Open(SpreadOut(8 << 20), PackageFormat::SevenZip), S_OK);
  EXPECT_EQ(Extract("manifest.xml"), E_FAIL);
  EXPECT_EQ(TakeErrorDescription(), u"Reading the package would unpack more than 1,048,576 bytes.");
  // A spent budget is not renewed by the next call, so a different entry fails as well.
  EXPECT_EQ(Extract("serviceconfiguration.json"), E_FAIL);
  EXPECT_TRUE(Tree(Out()).empty());
  // The root holds nothing new, so the stopped extraction left no partial file behind.
  EXPECT_EQ(Tree(m_root), (std::vector<std::string>{"out", "package.sd"}));
}

TEST_F(ArchiveTest, RefusesWhatIsNoPackage) {
  EXPECT_EQ(m_archive->Open(nullptr), E_INVALIDARG);
  EXPECT_EQ(m_archive->Open(Bstr::FromUtf8((m_root / "missing.sd").string()).Get()),
            STG_E_FILENOTFOUND);
  std::ofstream(Package()) << "not a package at all";
  // The file exists but cannot be read as a package, which gives E_FAIL, while a missing file has
  // its own code.
  EXPECT_EQ(m_archive->Open(Bstr::FromUtf8(Package().string()).Get()), E_FAIL);
}

}  // namespace
}  // namespace ltv::test
