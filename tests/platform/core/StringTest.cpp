// The wide-string helpers, UTF-8 conversion, the string hash, String and StringArray.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/com/ComApi.h"
#include "platform/core/String.h"
#include "platform/kernel/Kernel.h"
#include "platform/resources/Resources.h"

namespace {

using namespace ltv::platform;

// Checks number parsing, UTF-8 conversion, hashing, comparison, case mapping, copying and length
// on UTF-16 text, then the String and StringArray classes. Most tests pair inputs with literal
// results. The conversion tests go further: they set the same inputs among ASCII runs and sweep a
// wide range of code points, so that a converter has to give one answer wherever a character sits.
// Null pointers appear beside empty texts because the helpers tested with both treat them alike.
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();

TEST(WideToInt64Test, ParsesLikeTheRuntime) {
  // Leading blanks are skipped, one sign may follow, and digits count up to the first other
  // character. The sign must touch the digits, so "- 5" and "--5" give 0. Past the range the
  // result stays at the limit; the rows go one past it and also far past it, where an unchecked
  // sum would wrap.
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
    // A null text must not reach the conversion here, so the trace gets a word in its place.
    SCOPED_TRACE(c.text ? Utf16ToUtf8(c.text) : "NULL");
    EXPECT_EQ(WideToInt64(c.text), c.value);
  }
}

TEST(WideToInt64Test, Int32FormSaturatesAtItsOwnLimits) {
  EXPECT_EQ(WideToInt32(u" 123x"), 123);
  // 3000000000 fits in 64 bits but not in 32. Just cutting the 64-bit result down would give
  // -1294967296, so the limit has to be applied to the 32-bit form itself.
  EXPECT_EQ(WideToInt32(u"3000000000"), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(WideToInt32(u"-3000000000"), std::numeric_limits<std::int32_t>::min());
}

TEST(Utf8Test, RoundTripsEveryPlane) {
  // The texts cover all UTF-8 lengths from one byte to four. The last one states its length of 10,
  // as a plain literal would end at the inner zero.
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
  // A round trip would also pass if both directions made matching mistakes, so the bytes
  // themselves are checked too.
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
  // A maximal part is the longest run that could still begin a valid sequence. E2 82 could, so it
  // gives one U+FFFD and the x after it survives. ED A0 could not, since ED allows only 80 to 9F
  // next, so each of the three bytes is replaced alone. The first literal is split because the b
  // would otherwise join the hex escape.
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

// Each case converts the same wherever it sits among ASCII runs, so the bulk paths of the
// converters (several units at a time) meet it at every alignment and at the text's ends.
TEST(Utf8Test, CasesConvertTheSameInsideAsciiRunsOfEveryLength) {
  // The rows sit on the edges of the valid ranges: DF BF is the last two-byte form, E0 A0 80 the
  // first of three bytes, F4 8F BF BF the last of four. Beside them stand sequences just over an
  // edge, such as the overlong E0 9F BF. U+FFFE and U+FFFF are valid code points and must pass
  // unchanged.
  const struct {
    std::string bytes;
    std::u16string text;
  } kToUtf16[] = {
      {"\xC3\xA9", u"\u00E9"},
      {"\xDF\xBF", u"\u07FF"},
      {"\xE0\xA0\x80", u"\u0800"},
      {"\xEF\xBF\xBF", u"\uFFFF"},
      {"\xEF\xBF\xBE", u"\uFFFE"},
      {"\xF0\x90\x80\x80", u"\U00010000"},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {std::string("\0", 1), std::u16string(1, u'\0')},
      {"\x7F", u"\x7F"},
      {"\x80", u"\uFFFD"},
      {"\xBF\x80", u"\uFFFD\uFFFD"},
      {"\xC0\x80", u"\uFFFD\uFFFD"},
      {"\xC1\xBF", u"\uFFFD\uFFFD"},
      {"\xC2", u"\uFFFD"},
      {"\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD"},
      {"\xE0\xA0", u"\uFFFD"},
      {"\xED\x9F\xBF", u"\uD7FF"},
      {"\xED\xBF\xBF", u"\uFFFD\uFFFD\uFFFD"},
      {"\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xF0\x90\x80", u"\uFFFD"},
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xF5\x80", u"\uFFFD\uFFFD"},
      {"\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xFE\xFF", u"\uFFFD\uFFFD"},
      {"\xE2\x82\xAC\xE2\x82", u"\u20AC\uFFFD"},
      {"\xF0\x9F\x98\x80\xC3\xA9\xE4\xB8\xAD", u"\U0001F600\u00E9\u4E2D"},
  };
  // Seventeen letters, so that before runs from 0 to 17 and moves the case through each offset of
  // an eight- or sixteen-unit block.
  const std::string kAscii = "abcdefghijklmnopq";
  const std::u16string kWideAscii = u"abcdefghijklmnopq";
  for (const auto& c : kToUtf16) {
    for (std::size_t before = 0; before <= kAscii.size(); ++before) {
      const std::size_t after = kAscii.size() - before;
      SCOPED_TRACE(testing::PrintToString(c.bytes) + " after " + std::to_string(before));
      const std::u16string expected =
          kWideAscii.substr(0, before) + c.text + kWideAscii.substr(0, after);
      EXPECT_EQ(Utf8ToUtf16(kAscii.substr(0, before) + c.bytes + kAscii.substr(0, after)),
                expected);
      // Here the case ends the text, so a sequence cut short meets the end of the input instead of
      // a letter.
      EXPECT_EQ(Utf8ToUtf16(kAscii.substr(0, before) + c.bytes), kWideAscii.substr(0, before) + c.text);
    }
  }
  // Pairing goes from left to right. In D800 D800 DC00 the first unit is alone and the other two
  // form U+10000; in D83D DE00 DC00 the pair comes first and the last unit is left over. A letter
  // between two halves keeps them apart.
  const struct {
    std::u16string text;
    std::string bytes;
  } kToUtf8[] = {
      {u"\u0080", "\xC2\x80"},
      {u"\u07FF", "\xDF\xBF"},
      {u"\u0800", "\xE0\xA0\x80"},
      {u"\uD7FF", "\xED\x9F\xBF"},
      {u"\uE000", "\xEE\x80\x80"},
      {u"\uFFFF", "\xEF\xBF\xBF"},
      {std::u16string(1, u'\0'), std::string("\0", 1)},
      {u"\U00010000", "\xF0\x90\x80\x80"},
      {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
      {std::u16string(1, 0xD800), "\xEF\xBF\xBD"},
      {std::u16string(1, 0xDBFF), "\xEF\xBF\xBD"},
      {std::u16string(1, 0xDC00), "\xEF\xBF\xBD"},
      {std::u16string(1, 0xDFFF), "\xEF\xBF\xBD"},
      {std::u16string{0xDC00, 0xD800}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {std::u16string{0xD800, 0xD800, 0xDC00}, "\xEF\xBF\xBD\xF0\x90\x80\x80"},
      {std::u16string{0xD83D, 0xDE00, 0xDC00}, "\xF0\x9F\x98\x80\xEF\xBF\xBD"},
      {std::u16string{0xD800, u'x', 0xDC00}, "\xEF\xBF\xBDx\xEF\xBF\xBD"},
      {u"\u00E9\u4E2D\U0001F600", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
  };
  for (const auto& c : kToUtf8) {
    for (std::size_t before = 0; before <= kAscii.size(); ++before) {
      const std::size_t after = kAscii.size() - before;
      SCOPED_TRACE(testing::PrintToString(c.bytes) + " after " + std::to_string(before));
      const std::string expected = kAscii.substr(0, before) + c.bytes + kAscii.substr(0, after);
      EXPECT_EQ(Utf16ToUtf8(kWideAscii.substr(0, before) + c.text + kWideAscii.substr(0, after)),
                expected);
      EXPECT_EQ(Utf16ToUtf8(kWideAscii.substr(0, before) + c.text), kAscii.substr(0, before) + c.bytes);
    }
  }
}

// Every code point of the planes that matter, one after another, goes there and back; every
// single unit (surrogates included) converts the same alone as in the middle of a run.
TEST(Utf8Test, EveryUnitAndManyCodePointsRoundTrip) {
  std::u16string all;
  // Takes each code point below 0x3000 and each seventh above, which keeps the text short while
  // still reaching the planes beyond U+FFFF.
  for (char32_t code = 0; code < 0x30000; code += (code < 0x3000 ? 1 : 7)) {
    // Surrogates are no characters of their own and would come back as U+FFFD.
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    if (code < 0x10000) {
      all.push_back(static_cast<char16_t>(code));
    } else {
      // The high half carries the upper ten bits of code - 0x10000 and the low half the lower ten.
      // U+1F600 leaves 0xF600, which gives D83D and DE00.
      all.push_back(static_cast<char16_t>(0xD800 | ((code - 0x10000) >> 10)));
      all.push_back(static_cast<char16_t>(0xDC00 | ((code - 0x10000) & 0x3FF)));
    }
  }
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(all)), all);
  // The counter is wider than a unit on purpose: a char16_t could never exceed 0xFFFF, and the
  // loop would not end.
  for (char32_t unit = 0x80; unit <= 0xFFFF; ++unit) {
    const std::u16string alone(1, static_cast<char16_t>(unit));
    const std::string bytes = Utf16ToUtf8(alone);
    // Seven digits before and eight characters after make sixteen units, with the tested one in
    // eighth place.
    ASSERT_EQ(Utf16ToUtf8(u"0123456" + alone + u"89abcdef"), "0123456" + bytes + "89abcdef");
    const bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
    ASSERT_EQ(Utf8ToUtf16(bytes), surrogate ? u"\uFFFD" : alone);
  }
}

TEST(WideToNarrowTest, FollowsTheCLocale) {
  // Copied into a string, because a later setlocale call may overwrite the text behind the
  // returned pointer.
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  EXPECT_EQ(WideToNarrow(u"ab\u00E9"), "ab?");
  // Not every system has this locale, so the check runs only where it can be set.
  if (std::setlocale(LC_CTYPE, "C.UTF-8")) {
    EXPECT_EQ(WideToNarrow(u"ab\u00E9"), "ab\xC3\xA9");
  }
  std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(HashProcTest, IsFnv1aOverCodeUnits) {
  // With no units to mix in, the FNV offset basis itself is the result.
  EXPECT_EQ(HashProc(u""), 0x811C9DC5u);
  EXPECT_EQ(HashProc(nullptr), 0x811C9DC5u);
  // Each unit is xored in before the multiplication by the FNV prime. For units below 0x100 this
  // equals the usual hash over bytes, so the published FNV-1a values apply.
  EXPECT_EQ(HashProc(u"a"), 0xE40C292Cu);
  EXPECT_EQ(HashProc(u"foobar"), 0xBF9CF968u);
  EXPECT_EQ(HashProc(u"\u0100"), 0x050ACA1Fu);  // the whole unit, not its bytes
}

TEST(WideCompareTest, ComparesCodeUnitsAndTreatsNullAsEmpty) {
  EXPECT_EQ(WideCompare(nullptr, u""), 0);
  EXPECT_LT(WideCompare(nullptr, u"a"), 0);
  // Units compare as unsigned: 0xFFFF read as a signed 16-bit value would be -1 and sort before
  // the letter.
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
    // Only the sign of a comparison counts, so the result is reduced to -1, 0 or 1.
    EXPECT_EQ((result > 0) - (result < 0), c.sign);
  }
  EXPECT_EQ(WideCompareNoCaseN(u"abcX", u"ABCy", 3), 0);
  EXPECT_NE(WideCompareNoCaseN(u"abcX", u"ABCy", 4), 0);
  // A count beyond both texts stops at their terminators.
  EXPECT_EQ(WideCompareNoCaseN(u"ab", u"AB", 10), 0);
}

TEST(WideCompareTest, CaseMappingGoesBothWays) {
  EXPECT_EQ(WideToUpper(u'a'), u'A');
  EXPECT_EQ(WideToLower(u'Z'), u'z');
  // The capital is not at the usual distance of 0x20: subtracting that from U+00FF would give
  // U+00DF, another letter.
  EXPECT_EQ(WideToUpper(u'\u00FF'), u'\u0178');
  EXPECT_EQ(WideToUpper(u'\u0451'), u'\u0401');
  EXPECT_EQ(WideToLower(u'\u00D7'), u'\u00D7');  // the multiplication sign has no case
  EXPECT_EQ(WideToUpper(u'1'), u'1');
}

TEST(WideCopyTest, CutsToTheBufferAndTerminates) {
  char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
  // The size includes the terminator, so four units hold three characters, and the return value
  // counts only those three.
  EXPECT_EQ(WideCopy(buffer, 4, u"abcdef"), 3u);
  EXPECT_EQ(std::u16string(buffer), u"abc");
  EXPECT_EQ(WideCopy(buffer, 4, nullptr), 0u);
  EXPECT_EQ(buffer[0], u'\0');
  EXPECT_EQ(WideCopy(buffer, 0, u"abc"), 0u);
  EXPECT_EQ(WideLength(u"abc"), 3u);
  EXPECT_EQ(WideLength(nullptr), 0u);
}

// Every length across the four-unit rounds, in a buffer that ends right at the terminator (so
// that a read past it shows under the address sanitizer), beyond ASCII too.
TEST(WideLengthTest, CountsUpToTheFirstNulAtEveryLength) {
  for (std::size_t length = 0; length <= 13; ++length) {
    SCOPED_TRACE(length);
    std::vector<char16_t> text(length + 1, u'\u00e9');
    text[length] = u'\0';
    EXPECT_EQ(WideLength(text.data()), length);
    if (length > 0) {
      // Puts a second zero in the middle while the last one stays; for length 9 the answer must
      // then be 4.
      text[length / 2] = u'\0';
      EXPECT_EQ(WideLength(text.data()), length / 2);
    }
  }
  // The length counts units, so the emoji adds two.
  EXPECT_EQ(WideLength(u"\U0001F600x"), 3u);
}

TEST(StringTest, MakesBstrWithTheWholeText) {
  const String text(std::u16string(u"a\0b", 3));
  // The caller owns the BSTR and frees it below. Its stored length covers the inner zero, where a
  // search for the terminator would stop at 1.
  BSTR copy = text.MakeBSTR();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(SysStringLen(copy), 3u);
  EXPECT_EQ(std::u16string(copy, 3), text);
  SysFreeString(copy);
  EXPECT_EQ(String(static_cast<const char16_t*>(nullptr)), u"");
  EXPECT_EQ(String::FromUtf8("caf\xC3\xA9").ToUtf8(), "caf\xC3\xA9");
}

TEST(StringTest, LoadsStringResourcesOfAModule) {
  // The address of any function in the library finds its module; HashProc serves only as such an
  // address.
  const HMODULE module = ModuleFromAddress(reinterpret_cast<const void*>(&HashProc));
  ASSERT_NE(module, nullptr);
  ASSERT_TRUE(SetModuleResources(module, "STRING 7101 \"Loaded text\"\n"));
  String text(u"old");
  EXPECT_TRUE(text.LoadStringW(module, 7101));
  EXPECT_EQ(text, u"Loaded text");
  // A missing id also clears the text, so the string loaded before cannot be mistaken for a
  // result.
  EXPECT_FALSE(text.LoadStringW(module, 7102));
  EXPECT_TRUE(text.empty());
}

TEST(StringArrayTest, InsertsAndReadsSafely) {
  StringArray array;
  // Index 0 puts "a" in front, while -1 and 99 both append. The null text goes in at 1 as an empty
  // entry, which leaves a, empty, b, c, d.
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
  // Reading outside the array, on either side, gives empty text.
  EXPECT_EQ(array.Get(5), u"");
  EXPECT_EQ(array.Get(-1), u"");
  array.RemoveAll();
  EXPECT_EQ(array.Size(), 0);
}

}  // namespace
