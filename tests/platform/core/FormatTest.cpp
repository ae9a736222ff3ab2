// The wide printf-style formatter.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/core/String.h"

namespace {

using ltv::platform::FormatWide;
using ltv::platform::String;
using ltv::platform::Utf16ToUtf8;

// Runs FormatWide over tables of format strings and arguments and compares each result with a
// literal. The formatting happens while a table is initialised, so a FormatCase holds finished
// text, and ExpectAll then walks the table and converts both sides to UTF-8 to keep failures
// readable. The tables also pair directives with arguments of another type or width, since the
// formatter gives those a fixed result too.
struct FormatCase {
  std::u16string actual;
  const char16_t* expected;
};

void ExpectAll(const FormatCase* cases, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(testing::Message() << "case " << i << ": " << Utf16ToUtf8(cases[i].expected));
    EXPECT_EQ(Utf16ToUtf8(cases[i].actual), Utf16ToUtf8(cases[i].expected));
  }
}

TEST(FormatWideTest, FormatsTheLibrarysOwnPatterns) {
  // The leading zeros of Data1 show the padding: 0xABCD under %08lX gives 0000ABCD. Likewise the
  // byte 0x08 stays "08" under %02X.
  const GUID g = {0x0000ABCD, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
  const FormatCase kCases[] = {
      {FormatWide(u"{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
                  g.Data4[6], g.Data4[7]),
       u"{0000ABCD-547D-101B-8E65-08002B2BD119}"},
      {FormatWide(u"%s.%s.%ld", u"quorOrbClient", String(u"Uploader"), LONG{3}),
       u"quorOrbClient.Uploader.3"},
      {FormatWide(u"%s/services/%s.%s/start/", u"https://h", u"folder", u"name"),
       u"https://h/services/folder.name/start/"},
      {FormatWide(u"CLSID\\%s", u"{X}"), u"CLSID\\{X}"},
      {FormatWide(u"%I64d", std::int64_t{-9000000000}), u"-9000000000"},
  };
  ExpectAll(kCases, std::size(kCases));
}

// A narrow modifier cuts the value: 70000 under %hd is 70000 - 65536 = 4464. A 32-bit argument is
// reread with the sign of the directive, so 4294967295u under %d is -1. A floating-point argument
// loses its fraction: 2.7 gives 2.
TEST(FormatWideTest, FormatsIntegers) {
  // The width counts the sign, so %05d of -42 is "-0042", five characters in all. The minus flag
  // overrides the zero flag, and %-05d pads with blanks on the right. Precision is the least
  // number of digits, apart from the width: %6.3d of -7 makes 007, adds the sign and then two
  // blanks. %.0d of zero prints nothing, and %#x leaves zero without a prefix.
  const FormatCase kCases[] = {
      {FormatWide(u"%d", -5), u"-5"},
      {FormatWide(u"%i", 12), u"12"},
      {FormatWide(u"[%5d]", 42), u"[   42]"},
      {FormatWide(u"[%-5d]", 42), u"[42   ]"},
      {FormatWide(u"%05d", -42), u"-0042"},
      {FormatWide(u"%-05d|", 7), u"7    |"},
      {FormatWide(u"%+d %+d", 5, -5), u"+5 -5"},
      {FormatWide(u"% d", 5), u" 5"},
      {FormatWide(u"%.3d", 7), u"007"},
      {FormatWide(u"%6.3d", -7), u"  -007"},
      {FormatWide(u"%.0d", 0), u""},
      {FormatWide(u"%u", 4000000000u), u"4000000000"},
      {FormatWide(u"%x %X", 255, 255), u"ff FF"},
      {FormatWide(u"%#x %#X %#x", 255, 255, 0), u"0xff 0XFF 0"},
      {FormatWide(u"%o %#o", 8, 8), u"10 010"},
      {FormatWide(u"%X", -1), u"FFFFFFFF"},
      {FormatWide(u"%u", -1), u"4294967295"},
      {FormatWide(u"%lu", ULONG{4294967295u}), u"4294967295"},
      {FormatWide(u"%d", 4294967295u), u"-1"},
      {FormatWide(u"%llX", -1LL), u"FFFFFFFFFFFFFFFF"},
      {FormatWide(u"%I64u", std::numeric_limits<std::uint64_t>::max()), u"18446744073709551615"},
      {FormatWide(u"%lld", std::numeric_limits<long long>::min()), u"-9223372036854775808"},
      {FormatWide(u"%hd", 70000), u"4464"},
      {FormatWide(u"%hu", -1), u"65535"},
      {FormatWide(u"%d", 5000000000LL), u"5000000000"},  // wider than the modifier: whole value
      {FormatWide(u"%d", 2.7), u"2"},
      {FormatWide(u"%d", true), u"1"},
  };
  ExpectAll(kCases, std::size(kCases));
}

TEST(FormatWideTest, FormatsTextAndCharacters) {
  // The null pointers are typed, because a bare nullptr does not say which kind of text it stands
  // for.
  const char16_t* nullWide = nullptr;
  const char* nullNarrow = nullptr;
  // %hs and %S read narrow text as UTF-8, so the bytes C3 A9 become one character. %c takes a code
  // point: 0x1F600 lies above U+FFFF and comes out as a surrogate pair. A precision cuts text, as
  // %.2s does with "abc".
  const FormatCase kCases[] = {
      {FormatWide(u"%s|%ls|%ws", u"a", u"b", u"c"), u"a|b|c"},
      {FormatWide(u"%hs|%S", "narrow", "caf\xC3\xA9"), u"narrow|caf\u00E9"},
      {FormatWide(u"%s %hs", nullWide, nullNarrow), u"(null) (null)"},
      {FormatWide(u"[%5s][%-5s]", u"ab", u"ab"), u"[   ab][ab   ]"},
      {FormatWide(u"%.2s", u"abc"), u"ab"},
      {FormatWide(u"%c%c", 'A', 0x263A), u"A\u263A"},
      {FormatWide(u"%c", 0x1F600), u"\U0001F600"},
      {FormatWide(u"[%3c]", 'x'), u"[  x]"},
  };
  ExpectAll(kCases, std::size(kCases));
}

TEST(FormatWideTest, FormatsFloatingPoint) {
  // Exact ties go to the even digit: 2.5 gives 2, 3.5 gives 4 and 2.25 gives 2.2. The double
  // nearest to 2.345 lies slightly above it, so it is no tie and gives 2.35. %g turns to exponent
  // form below an exponent of -4 or from the precision upwards, judged after rounding: 9.9996 at
  // three digits is 10.0, and dropping the trailing zero leaves 10. The # flag keeps such zeros.
  const FormatCase kCases[] = {
      {FormatWide(u"%f", 3.14159), u"3.141590"},
      {FormatWide(u"%.2f", 2.345), u"2.35"},
      {FormatWide(u"%.0f %.0f", 2.5, 3.5), u"2 4"},
      {FormatWide(u"%#.0f", 2.0), u"2."},
      {FormatWide(u"[%10.3f]", 3.14159), u"[     3.142]"},
      {FormatWide(u"[%-8.1f]", 2.25), u"[2.2     ]"},
      {FormatWide(u"%+.1f", 1.0), u"+1.0"},
      {FormatWide(u"%08.2f", -1.5), u"-0001.50"},
      {FormatWide(u"%e", 12345.678), u"1.234568e+04"},
      {FormatWide(u"%E", 0.000123), u"1.230000E-04"},
      {FormatWide(u"%.0e", 5.0), u"5e+00"},
      {FormatWide(u"%g %g %g", 0.0001, 0.00001, 100.0), u"0.0001 1e-05 100"},
      {FormatWide(u"%g", 123456789.0), u"1.23457e+08"},
      {FormatWide(u"%G", 1e-10), u"1E-10"},
      {FormatWide(u"%g", 0.0), u"0"},
      {FormatWide(u"%.3g", 9.9996), u"10"},
      {FormatWide(u"%#g", 1.0), u"1.00000"},
      {FormatWide(u"%f", 2), u"2.000000"},
      {FormatWide(u"%f %F", std::numeric_limits<double>::infinity(),
                  -std::numeric_limits<double>::infinity()),
       u"inf -INF"},
  };
  ExpectAll(kCases, std::size(kCases));
}

TEST(FormatWideTest, HandlesOddDirectivesSafely) {
  // A directive without an argument, or with one of the wrong kind, prints nothing, while the text
  // round it stays. An unknown letter is copied as written and uses up no argument, so in "%y %d"
  // the 3 goes to %d. A directive cut off by the end of the text is copied too. A star takes its
  // width from the arguments first: 4, then the value 7.
  const FormatCase kCases[] = {
      {FormatWide(u"100%%"), u"100%"},
      {FormatWide(u"%d and %d", 1), u"1 and "},
      {FormatWide(u"%s"), u""},
      {FormatWide(u"%y %d", 3), u"%y 3"},
      {FormatWide(u"trailing %"), u"trailing %"},
      {FormatWide(u"%5"), u"%5"},
      {FormatWide(u"[%s]", 42), u"[]"},
      {FormatWide(u"[%d]", u"text"), u"[]"},
      {FormatWide(u"[%*d]", 4, 7), u"[   7]"},
      {FormatWide(u"%p", static_cast<const void*>(reinterpret_cast<void*>(0x1234))),
       u"0000000000001234"},
  };
  ExpectAll(kCases, std::size(kCases));
  EXPECT_EQ(ltv::platform::FormatWideV(nullptr, nullptr, 0), u"");
  // The value is a single digit, so the other 4095 characters are padding.
  EXPECT_EQ(FormatWide(u"%999999999d", 1).size(), 4096u);  // widths are bounded
}

}  // namespace
