// The data store checks: id texts and folder containment on canonical paths.
#include <gtest/gtest.h>

#include "servicedef/DataStorePaths.h"

namespace ltv::test {
namespace {

// An id is built from letters, digits, hyphens and underscores. The empty text fails, and so do
// the characters that could open another part of a connection string, such as ';' and '='.
TEST(DataStorePaths, IdTextsHoldOnlyIdCharacters) {
  const std::pair<const char16_t*, bool> cases[] = {
      {u"a1b2c3d4-e5f6_07", true},
      {u"", false},
      {u"x;PASSWORD=y", false},
      {u"id=1", false},
      {u"id 1", false},
      {u"{GUID}", false},
  };
  for (const auto& [id, expected] : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(id));
    EXPECT_EQ(detail::IsDataStoreIdText(id), expected);
  }
  // The 65 characters are allowed ones, so length alone decides here.
  EXPECT_FALSE(detail::IsDataStoreIdText(std::u16string(65, u'a')));
}

TEST(DataStorePaths, ContainmentIsDecidedOnCanonicalPieces) {
  struct Case {
    const char16_t* folder;
    const char16_t* registered;
    bool within;
  };
  // \\srv\database starts with the text \\srv\data yet is a different folder, so whole pieces must
  // be compared, not a text prefix.
  const Case cases[] = {
      {u"\\\\srv\\data\\sub", u"\\\\srv\\data\\", true},
      {u"\\\\srv\\database", u"\\\\srv\\data", false},
      {u"//SRV/Data/sub/", u"\\\\srv\\data", true},
      {u"C:\\gis\\a", u"c:/GIS", true},
      {u"C:\\gis\\..\\other", u"C:\\gis", false},
      {u"C:\\gis\\.\\a\\..\\b", u"C:\\gis\\", true},
      {u"C:\\gisdata", u"C:\\gis", false},
      {u"D:\\gis\\a", u"C:\\gis", false},
      {u"C:\\..\\gis", u"C:\\", false},
      {u"gis\\a", u"gis", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.folder));
    EXPECT_EQ(detail::IsFolderWithin(c.folder, c.registered), c.within);
  }
  EXPECT_EQ(detail::CanonicalFolder(u"//srv/data/./a//b/../c/"), u"\\\\srv\\data\\a\\c");
  // The first ".." takes back "a"; the second has nothing left to remove, which gives the empty
  // text.
  EXPECT_EQ(detail::CanonicalFolder(u"C:/a/../.."), u"");
}

}  // namespace
}  // namespace ltv::test
