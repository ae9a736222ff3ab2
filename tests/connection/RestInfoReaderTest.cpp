// A site's REST info answer read as it is parsed: the owning system URL and the current version
// count as a tree of the answer would give them, and an owning system URL longer than any URL is
// refused by its length without being held.
#include <gtest/gtest.h>

#include <string>

#include "connection/RestInfoReader.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "platform/com/ComApi.h"

namespace ltv::test {
namespace {

TEST(RestInfoReader, ReadsTheMembersAsTheTreeWould) {
  struct Case {
    const char* what;
    std::string json;
    bool named;
    std::u16string owning;
    bool hasVersion;
    double version;
  };
  const std::string longest(kMaxAnswerTextLength, 'u');
  const Case cases[] = {
      {"both", R"({"currentVersion":11.1,"owningSystemUrl":"https://p/x"})", true, u"https://p/x",
       true, 11.1},
      {"a version in a string is none", R"({"currentVersion":"11.1"})", false, u"", false, 0},
      {"an integer version", R"({"currentVersion":10})", false, u"", true, 10},
      {"the last of two counts",
       R"({"owningSystemUrl":"a","currentVersion":1,"owningSystemUrl":"b","currentVersion":2})",
       true, u"b", true, 2},
      {"a number as its text", R"({"owningSystemUrl":12,"currentVersion":1})", true, u"12", true,
       1},
      {"null, an object or an array names none",
       R"({"owningSystemUrl":"a","owningSystemUrl":null,"currentVersion":1})", false, u"", true, 1},
      {"an object", R"({"owningSystemUrl":{"x":"y"},"currentVersion":1})", false, u"", true, 1},
      {"members of inner objects do not count",
       R"({"a":{"owningSystemUrl":"x","currentVersion":3},"currentVersion":1})", false, u"", true,
       1},
      {"a long text elsewhere is not refused",
       R"({"about":")" + std::string(100000, 'a') + R"(","currentVersion":1})", false, u"", true,
       1},
      {"an owning system URL of the longest length",
       R"({"owningSystemUrl":")" + longest + R"(","currentVersion":1})", true,
       std::u16string(longest.begin(), longest.end()), true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestInfoReader reader;
    std::u16string error;
    ASSERT_EQ(platform::json::ParseEvents(c.json, reader, error), S_OK);
    bool named = false;
    Bstr owning;
    ASSERT_EQ(reader.OwningSystemUrl(named, owning), S_OK);
    EXPECT_EQ(named, c.named);
    EXPECT_EQ(std::u16string(owning.View()), c.owning);
    double version = 0;
    EXPECT_EQ(reader.CurrentVersion(version), c.hasVersion);
    if (c.hasVersion) {
      EXPECT_EQ(version, c.version);
    }
  }
}

TEST(RestInfoReader, RefusesAnOwningSystemUrlLongerThanAnyUrlByItsFullLength) {
  // Escapes and a character beyond the BMP count in UTF-16 units, as the URL would.
  const std::string json = R"({"owningSystemUrl":")" + std::string(kMaxAnswerTextLength, 'a') +
                           "\\u00e9\xF0\x9F\x98\x80\",\"currentVersion\":1}";
  RestInfoReader reader;
  std::u16string error;
  ASSERT_EQ(platform::json::ParseEvents(json, reader, error), S_OK);
  bool named = true;
  Bstr owning;
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(reader.OwningSystemUrl(named, owning), E_FAIL);
  EXPECT_FALSE(named);
  ComPtr<IErrorInfo> info;
  ASSERT_EQ(GetErrorInfo(0, info.Put()), S_OK);
  Bstr text;
  info->GetDescription(text.Put());
  EXPECT_EQ(std::u16string(text.View()),
            u"The site's owningSystemUrl holds 32771 characters; a URL the connection takes has "
            u"at most 32768.");
}

}  // namespace
}  // namespace ltv::test
