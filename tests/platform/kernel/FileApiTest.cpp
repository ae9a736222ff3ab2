// The file services: private folders, copies that replace whole files and never follow links.
#include "platform/kernel/FileApi.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/String.h"
#include "platform/kernel/Kernel.h"

namespace {

namespace fs = std::filesystem;

// Runs the file calls on real files in a new folder under /tmp for each test, then compares their
// results with what std::filesystem sees. Paths pass through Wide to reach the UTF-16 calls, and
// ReadText shows whether a copy changed its target. The UNC check looks at text alone and needs no
// folder.
std::u16string Wide(const fs::path& path) { return ltv::platform::Utf8ToUtf16(path.string()); }

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class FileApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the real name in place of the X's; m_root takes it
    // only after that succeeded.
    char pattern[] = "/tmp/ltv-fileapi-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_root = pattern;
  }
  void TearDown() override { fs::remove_all(m_root); }
  fs::path m_root;
};

TEST_F(FileApiTest, CreateDirectoryMakesAPrivateFolderAndFailsWhenOneIsThere) {
  const fs::path folder = m_root / "new";
  EXPECT_TRUE(CreateDirectoryW(Wide(folder).c_str(), nullptr));
  // Exactly read, write and search for the owner, so a bit for group or others fails the test.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_FALSE(CreateDirectoryW(Wide(folder).c_str(), nullptr));
  EXPECT_EQ(GetLastError(), 183u);
  // The parent folder is missing too, and the call does not create it.
  EXPECT_FALSE(CreateDirectoryW(Wide(m_root / "no/such").c_str(), nullptr));
}

TEST_F(FileApiTest, CopyFileReplacesOrRefusesAndNeverFollowsALink) {
  std::ofstream(m_root / "a") << "new";
  std::ofstream(m_root / "b") << "old";
  // TRUE means fail if the target exists, so b must keep its old text; FALSE replaces it.
  EXPECT_FALSE(CopyFileW(Wide(m_root / "a").c_str(), Wide(m_root / "b").c_str(), TRUE));
  EXPECT_EQ(ReadText(m_root / "b"), "old");
  EXPECT_TRUE(CopyFileW(Wide(m_root / "a").c_str(), Wide(m_root / "b").c_str(), FALSE));
  EXPECT_EQ(ReadText(m_root / "b"), "new");
  EXPECT_TRUE(CopyFileW(Wide(m_root / "a").c_str(), Wide(m_root / "c").c_str(), TRUE));
  EXPECT_EQ(ReadText(m_root / "c"), "new");
  fs::create_symlink(m_root / "b", m_root / "link");
  // A link is refused as source and as target, and b, which it points to, stays unchanged.
  EXPECT_FALSE(CopyFileW(Wide(m_root / "link").c_str(), Wide(m_root / "d").c_str(), FALSE));
  EXPECT_FALSE(CopyFileW(Wide(m_root / "a").c_str(), Wide(m_root / "link").c_str(), FALSE));
  EXPECT_EQ(ReadText(m_root / "b"), "new");
  // Nothing half-written stays beside the targets.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(m_root)) names.push_back(entry.path().filename());
  // Directory iteration has no set order, so the names are sorted before comparing. The refused
  // copy to d must leave no file.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "link"}));
}

TEST_F(FileApiTest, AttributesAndDeletionTellFilesFoldersAndLinksApart) {
  std::ofstream(m_root / "file") << "x";
  fs::create_symlink(m_root / "file", m_root / "link");
  EXPECT_EQ(GetFileAttributesW(Wide(m_root / "file").c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributesW(Wide(m_root).c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesW(Wide(m_root / "link").c_str()), FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(GetFileAttributesW(Wide(m_root / "none").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(DeleteFileW(Wide(m_root).c_str()));
  // Deleting the link removes the link itself; the file it names must still be there.
  EXPECT_TRUE(DeleteFileW(Wide(m_root / "link").c_str()));
  EXPECT_TRUE(fs::exists(m_root / "file"));
  EXPECT_TRUE(DeleteFileW(Wide(m_root / "file").c_str()));
  EXPECT_FALSE(DeleteFileW(Wide(m_root / "file").c_str()));
}

// Either slash kind works, but a server name must follow the two slashes: two alone or three in a
// row do not count.
TEST(PathIsUNC, KnowsServerShares) {
  const std::pair<const char16_t*, BOOL> cases[] = {
      {u"\\\\server\\share", TRUE}, {u"//server/share", TRUE}, {u"\\\\", FALSE},
      {u"C:\\data", FALSE},         {u"/data", FALSE},         {u"\\\\\\x", FALSE}};
  for (const auto& [path, expected] : cases) {
    SCOPED_TRACE(ltv::platform::Utf16ToUtf8(path));
    EXPECT_EQ(PathIsUNCW(path), expected);
  }
  EXPECT_FALSE(PathIsUNCW(nullptr));
}

}  // namespace
