// The wide-string helpers, UTF-8 conversion, the string hash, String and StringArray.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/com/ComApi.h"
#include "platform/core/String.h"
#include "platform/kernel/Kernel.h"
#include "platform/resources/Resources.h"

namespace {

using namespace ltv::platform;

constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();

TEST(WideToInt64Test, ParsesLikeTheRuntime) {
  const struct {
    const char16_t* text;
    std::int64_t value;
  } kCases[] = {
      {u"  -12abc", -12},
      {u"", 0},
      {nullptr, 0},
      {u"abc", 0},
      {u"+7", 7},
      {u"\t\n\r 42", 42},
      {u"- 5", 0},
      {u"--5", 0},
      {u"007", 7},
      {u"9223372036854775807", kMax64},
      {u"9223372036854775808", kMax64},
      {u"99999999999999999999999", kMax64},
      {u"-9223372036854775808", kMin64},
      {u"-9223372036854775809", kMin64},
      {u"-99999999999999999999999", kMin64},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text ? Utf16ToUtf8(c.text) : "NULL");
    EXPECT_EQ(WideToInt64(c.text), c.value);
  }
}

TEST(WideToInt64Test, Int32FormSaturatesAtItsOwnLimits) {
  EXPECT_EQ(WideToInt32(u" 123x"), 123);
  EXPECT_EQ(WideToInt32(u"3000000000"), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(WideToInt32(u"-3000000000"), std::numeric_limits<std::int32_t>::min());
}

TEST(Utf8Test, RoundTripsEveryPlane) {
  const std::u16string kTexts[] = {
      u"",
      u"plain",
      u"caf\u00E9",
      u"\u20AC 100",
      u"\u4E2D\u6587",
      u"\U0001F600 smile",
      u"\U0010FFFF",
      std::u16string(u"nul\0inside", 10),
  };
  for (const std::u16string& text : kTexts) {
    SCOPED_TRACE(Utf16ToUtf8(text));
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  }
  EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16ToUtf8(u"\u00E9"), "\xC3\xA9");
}

TEST(Utf8Test, UnpairedSurrogatesBecomeReplacementCharacters) {
  const std::u16string lone[] = {std::u16string(1, 0xD800) + u"x", u"x" + std::u16string(1, 0xDC00),
                                 std::u16string{0xDC00, 0xD800}};
  EXPECT_EQ(Utf16ToUtf8(lone[0]), "\xEF\xBF\xBDx");
  EXPECT_EQ(Utf16ToUtf8(lone[1]), "x\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(lone[2]), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8Test, InvalidBytesBecomeOneReplacementPerMaximalPart) {
  const struct {
    std::string bytes;
    std::u16string text;
  } kCases[] = {
      {"a\xFF"
       "b",
       u"a\uFFFDb"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},  // overlong '/'
      {"\xE2\x82", u"\uFFFD"},        // cut short
      {"\xE2\x82x", u"\uFFFDx"},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\x80", u"\uFFFD"},
      {"\xF0\x9F\x98", u"\uFFFD"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(Utf8ToUtf16(c.bytes), c.text);
  }
}

TEST(WideToNarrowTest, FollowsTheCLocale) {
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  EXPECT_EQ(WideToNarrow(u"ab\u00E9"), "ab?");
  if (std::setlocale(LC_CTYPE, "C.UTF-8")) {
    EXPECT_EQ(WideToNarrow(u"ab\u00E9"), "ab\xC3\xA9");
  }
  std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(HashProcTest, IsFnv1aOverCodeUnits) {
  EXPECT_EQ(HashProc(u""), 0x811C9DC5u);
  EXPECT_EQ(HashProc(nullptr), 0x811C9DC5u);
  EXPECT_EQ(HashProc(u"a"), 0xE40C292Cu);
  EXPECT_EQ(HashProc(u"foobar"), 0xBF9CF968u);
  EXPECT_EQ(HashProc(u"\u0100"), 0x050ACA1Fu);  // the whole unit, not its bytes
}

TEST(WideCompareTest, ComparesCodeUnitsAndTreatsNullAsEmpty) {
  EXPECT_EQ(WideCompare(nullptr, u""), 0);
  EXPECT_LT(WideCompare(nullptr, u"a"), 0);
  EXPECT_LT(WideCompare(u"a", u"\uFFFF"), 0);
  EXPECT_GT(WideCompare(u"ab", u"a"), 0);
  EXPECT_LT(WideCompare(u"B", u"a"), 0);
}

TEST(WideCompareTest, NoCaseFoldsLettersOfSeveralScripts) {
  const struct {
    const char16_t* a;
    const char16_t* b;
    int sign;
  } kCases[] = {
      {u"Apartment", u"aPARTMENT", 0},
      {u"\u00C4rger", u"\u00E4RGER", 0},
      {u"\u0178", u"\u00FF", 0},
      {u"\u03A3\u03A9", u"\u03C3\u03C9", 0},
      {u"\u041F\u0440\u0438\u0432\u0435\u0442", u"\u043F\u0420\u0418\u0412\u0415\u0422", 0},
      {u"\u0100", u"\u0101", 0},
      {u"\uFF21", u"\uFF41", 0},
      {u"abc", u"ABD", -1},
      {u"b", u"A", 1},
      {nullptr, u"", 0},
      {u"a", nullptr, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Utf16ToUtf8(c.a ? c.a : u"NULL") + " / " + Utf16ToUtf8(c.b ? c.b : u"NULL"));
    const int result = WideCompareNoCase(c.a, c.b);
    EXPECT_EQ((result > 0) - (result < 0), c.sign);
  }
  EXPECT_EQ(WideCompareNoCaseN(u"abcX", u"ABCy", 3), 0);
  EXPECT_NE(WideCompareNoCaseN(u"abcX", u"ABCy", 4), 0);
  EXPECT_EQ(WideCompareNoCaseN(u"ab", u"AB", 10), 0);
}

TEST(WideCompareTest, CaseMappingGoesBothWays) {
  EXPECT_EQ(WideToUpper(u'a'), u'A');
  EXPECT_EQ(WideToLower(u'Z'), u'z');
  EXPECT_EQ(WideToUpper(u'\u00FF'), u'\u0178');
  EXPECT_EQ(WideToUpper(u'\u0451'), u'\u0401');
  EXPECT_EQ(WideToLower(u'\u00D7'), u'\u00D7');  // the multiplication sign has no case
  EXPECT_EQ(WideToUpper(u'1'), u'1');
}

TEST(WideCopyTest, CutsToTheBufferAndTerminates) {
  char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(WideCopy(buffer, 4, u"abcdef"), 3u);
  EXPECT_EQ(std::u16string(buffer), u"abc");
  EXPECT_EQ(WideCopy(buffer, 4, nullptr), 0u);
  EXPECT_EQ(buffer[0], u'\0');
  EXPECT_EQ(WideCopy(buffer, 0, u"abc"), 0u);
  EXPECT_EQ(WideLength(u"abc"), 3u);
  EXPECT_EQ(WideLength(nullptr), 0u);
}

TEST(StringTest, MakesBstrWithTheWholeText) {
  const String text(std::u16string(u"a\0b", 3));
  BSTR copy = text.MakeBSTR();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(SysStringLen(copy), 3u);
  EXPECT_EQ(std::u16string(copy, 3), text);
  SysFreeString(copy);
  EXPECT_EQ(String(static_cast<const char16_t*>(nullptr)), u"");
  EXPECT_EQ(String::FromUtf8("caf\xC3\xA9").ToUtf8(), "caf\xC3\xA9");
}

TEST(StringTest, LoadsStringResourcesOfAModule) {
  const HMODULE module = ModuleFromAddress(reinterpret_cast<const void*>(&HashProc));
  ASSERT_NE(module, nullptr);
  ASSERT_TRUE(SetModuleResources(module, "STRING 7101 \"Loaded text\"\n"));
  String text(u"old");
  EXPECT_TRUE(text.LoadStringW(module, 7101));
  EXPECT_EQ(text, u"Loaded text");
  EXPECT_FALSE(text.LoadStringW(module, 7102));
  EXPECT_TRUE(text.empty());
}

TEST(StringArrayTest, InsertsAndReadsSafely) {
  StringArray array;
  array.Insert(u"b");
  array.Insert(u"a", 0);
  array.Insert(u"c", -1);
  array.Insert(u"d", 99);
  array.Insert(nullptr, 1);
  ASSERT_EQ(array.Size(), 5);
  EXPECT_EQ(array.Get(0), u"a");
  EXPECT_EQ(array.Get(1), u"");
  EXPECT_EQ(array.Get(2), u"b");
  EXPECT_EQ(array.Get(4), u"d");
  EXPECT_EQ(array.Get(5), u"");
  EXPECT_EQ(array.Get(-1), u"");
  array.RemoveAll();
  EXPECT_EQ(array.Size(), 0);
}

}  // namespace
