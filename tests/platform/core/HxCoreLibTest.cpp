// HxCoreLib::ParseConnectString: pairs split at ";" and at each pair's first "=".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/HxCoreLib.h"
#include "platform/core/String.h"

namespace {

using ltv::platform::ConnectStrToken;
using ltv::platform::HxCoreLib;

// Runs ParseConnectString over connection texts and compares its count and tokens with the
// expected pairs, in order. Empty values and spaces are kept, but a part without "=" or with an
// empty key is dropped and not counted: ";;A=1;;noequals;=v;B=2;" returns 2.
struct SplitCase {
  const char16_t* text;
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
};

TEST(HxCoreLib, SplitsPairsInOrder) {
  const SplitCase cases[] = {
      {u"", {}},
      {u"A=1", {{u"A", u"1"}}},
      {u"A=1;B=2", {{u"A", u"1"}, {u"B", u"2"}}},
      {u"P=abc==;U=x=y", {{u"P", u"abc=="}, {u"U", u"x=y"}}},
      {u"A=;B=2", {{u"A", u""}, {u"B", u"2"}}},
      {u";;A=1;;noequals;=v;B=2;", {{u"A", u"1"}, {u"B", u"2"}}},
      {u" A = 1 ", {{u" A ", u" 1 "}}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(ltv::platform::Utf16ToUtf8(c.text));
    // A named string that stays alive until the tokens have been read.
    std::u16string copy = c.text;
    std::vector<ConnectStrToken> tokens;
    EXPECT_EQ(HxCoreLib::ParseConnectString(copy, tokens), static_cast<LONG>(c.pairs.size()));
    // Stops here on a mismatch, because the loop uses the token index on c.pairs as well.
    ASSERT_EQ(tokens.size(), c.pairs.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      EXPECT_EQ(std::u16string(tokens[i].key), c.pairs[i].first);
      EXPECT_EQ(std::u16string(tokens[i].value), c.pairs[i].second);
    }
  }
}

}  // namespace
