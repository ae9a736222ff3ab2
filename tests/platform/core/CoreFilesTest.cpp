// DelimitedList, FileSystemPath, File::DeleteDirectory, the temporary folder and files, and
// CExpiringCache.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/com/ComApi.h"
#include "platform/core/CExpiringCache.h"
#include "platform/core/DelimitedList.h"
#include "platform/core/File.h"
#include "platform/core/FileSystemPath.h"
#include "platform/core/LTVClientUtils.h"
#include "platform/core/QuorOSDir.h"

namespace {

namespace fs = std::filesystem;
using ltv::platform::String;

// Checks path and list parsing, temporary file creation, recursive deletion and cache expiry
// against literal texts, real folders on disk and a clock held in a local variable. Tokens copies
// a DelimitedList into a vector, so that a whole split compares at once. The file tests look at
// what was made with POSIX stat calls or std::filesystem, not with the library's own functions.
// The cache test is one long sequence: each step relies on the time and the entries that the
// earlier steps left behind.
std::vector<std::u16string> Tokens(const ltv::platform::DelimitedList& list) {
  std::vector<std::u16string> tokens;
  for (int i = 0; i < list.Count(); ++i) tokens.push_back(list.Get(i));
  return tokens;
}

TEST(DelimitedList, SplitsWithAndWithoutItsOptions) {
  const struct {
    const char16_t* text;
    bool trim;
    bool skip;
    std::vector<std::u16string> expected;
  } cases[] = {
      {u"https://host/inst/rest/", true, true, {u"https:", u"host", u"inst", u"rest"}},
      {u"a//b", false, false, {u"a", u"", u"b"}},
      {u" a ; b ;", true, true, {u"a", u"b"}},
      {u" a ; b ;", false, true, {u" a ", u" b "}},
      {u"", true, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ltv::platform::Utf16ToUtf8(c.text));
    EXPECT_EQ(Tokens(ltv::platform::DelimitedList(c.text, u"/;", c.trim, c.skip)), c.expected);
  }
  // An index past the end, here 5 in a list of two, reads as empty text.
  EXPECT_EQ(ltv::platform::DelimitedList(u"a,b", u",", true, true).Get(5), u"");
}

TEST(FileSystemPath, TakesPathsApart) {
  // The folder name holds a dot as well, so the extension has to come from the last component
  // alone.
  ltv::platform::FileSystemPath path(u"/x/dir.d/name.sd");
  EXPECT_EQ(path.GetFile(), u"name.sd");
  EXPECT_EQ(path.GetExtension(), u".sd");
  EXPECT_EQ(path.GetDirectory(), u"/x/dir.d");
  path.SetExtension(u".sddraft");
  EXPECT_EQ(path.Get(), u"/x/dir.d/name.sddraft");
  // A leading dot belongs to the name and starts no extension.
  EXPECT_EQ(ltv::platform::FileSystemPath(u"/x/dir.d/.hidden").GetExtension(), u"");
  // The folder already ends in a slash, and AppendFile must not add a second one.
  ltv::platform::FileSystemPath folder(u"/tmp/");
  folder.AppendFile(u"metadata.xml");
  EXPECT_EQ(folder.Get(), u"/tmp/metadata.xml");
}

TEST(TemporaryFiles, AreNewPrivateAndEndInTheExtension) {
  String folder;
  ASSERT_EQ(ltv::platform::QuorOSDir::GetTempPathW(folder), S_OK);
  struct stat info {};
  // lstat does not follow a link, so a symbolic link to a folder would fail the S_ISDIR check.
  ASSERT_EQ(::lstat(folder.ToUtf8().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  String first;
  String second;
  ASSERT_EQ(ltv::platform::LTVClientUtils::GenerateTempFile(u".png", first), S_OK);
  ASSERT_EQ(ltv::platform::LTVClientUtils::GenerateTempFile(u".png", second), S_OK);
  EXPECT_NE(first, second);
  EXPECT_TRUE(first.ends_with(u".png"));
  ASSERT_EQ(::stat(first.ToUtf8().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ::unlink(first.ToUtf8().c_str());
  ::unlink(second.ToUtf8().c_str());
  // The extension ends up in the file name, so one that carries path separators is refused.
  EXPECT_EQ(ltv::platform::LTVClientUtils::GenerateTempFile(u"/../x", first), E_INVALIDARG);

  String made;
  ASSERT_EQ(ltv::platform::LTVClientUtils::GenerateTempFolder(made), S_OK);
  ASSERT_EQ(::stat(made.ToUtf8().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ::rmdir(made.ToUtf8().c_str());
}

TEST(DeleteDirectory, RemovesTheTreeButNothingALinkPointsTo) {
  String made;
  ASSERT_EQ(ltv::platform::LTVClientUtils::GenerateTempFolder(made), S_OK);
  const fs::path root = made.ToUtf8();
  // A sibling of the tree, reached from inside it only through the two links; its file survives
  // only if deletion removes the links themselves.
  const fs::path outside = root.string() + "-outside";
  fs::create_directories(outside / "keep");
  std::ofstream(outside / "keep" / "precious.txt") << "data";
  fs::create_directories(root / "a" / "b");
  std::ofstream(root / "a" / "b" / "f.txt") << "x";
  fs::create_directory_symlink(outside, root / "a" / "link-to-folder");
  fs::create_symlink(outside / "keep" / "precious.txt", root / "link-to-file");

  EXPECT_TRUE(
      ltv::platform::File::DeleteDirectory(ltv::platform::Utf8ToUtf16(root.string()).c_str()));
  // symlink_status looks at the entry itself, so even a dangling link left in this place would
  // count as existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
  EXPECT_TRUE(fs::exists(outside / "keep" / "precious.txt"));

  // A folder given as a symbolic link is refused, and its target stays.
  const fs::path link = outside.string() + "-link";
  fs::create_directory_symlink(outside, link);
  EXPECT_FALSE(
      ltv::platform::File::DeleteDirectory(ltv::platform::Utf8ToUtf16(link.string()).c_str()));
  EXPECT_TRUE(fs::exists(outside / "keep" / "precious.txt"));
  fs::remove(link);
  fs::remove_all(outside);
}

TEST(CExpiringCache, ExpiresByTheInjectedClockAndReplacesByKey) {
  LONGLONG now = 1000;
  // The lambda captures now by reference, so each change to now moves the cache's clock. The cache
  // holds two entries at most.
  ltv::platform::CExpiringCache cache([&] { return now; }, 2);
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I4;
  value.lVal = 1;
  ASSERT_EQ(cache.AddItem(value, u"k"), S_OK);
  now += 10;
  value.lVal = 2;
  ASSERT_EQ(cache.AddItem(value, u"k"), S_OK);  // replaces, and restarts the age
  EXPECT_EQ(cache.Count(), 1u);

  // now is not reset between rows, so the ages since the second AddItem are 0, 5, 6 and 6. An
  // entry is found while its age is at most maxAge: 5 passes a limit of 5 and 6 fails. A limit of
  // -1 means none, and the last row also shows that the miss before it did not drop the entry.
  const struct {
    LONGLONG advance;
    LONG maxAge;
    bool found;
  } cases[] = {{0, 0, true}, {5, 5, true}, {1, 5, false}, {0, -1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxAge);
    now += c.advance;
    // Starts as the opposite of the expected answer, so a call that never sets it fails.
    bool found = !c.found;
    VARIANT got;
    ASSERT_EQ(cache.GetItem(u"k", &found, c.maxAge, &got), S_OK);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(got.vt, c.found ? VT_I4 : VT_EMPTY);
    if (c.found) {
      EXPECT_EQ(got.lVal, 2);
    }
    VariantClear(&got);
  }
  ASSERT_EQ(cache.AddItem(value, u"b"), S_OK);
  ASSERT_EQ(cache.AddItem(value, u"c"), S_OK);  // beyond the capacity the oldest goes
  bool found = true;
  VARIANT got;
  // With no age limit a miss can only mean that the entry was pushed out.
  ASSERT_EQ(cache.GetItem(u"k", &found, -1, &got), S_OK);
  EXPECT_FALSE(found);
}

}  // namespace
