// The request component's text helpers: the UTF-8 form of a BSTR.
#include <gtest/gtest.h>

#include <string>

#include "platform/http/HttpHolders.h"

namespace ltv::platform {
namespace {

// The name becomes the test's name through the generator at the end of the table, so each must be
// unique and hold only letters, digits or underscores.
struct Utf8Case {
  const char* name;
  std::u16string text;
  std::string expected;
};
class HttpHoldersUtf8Of : public ::testing::TestWithParam<Utf8Case> {};

// Both forms carry their length, so the comparison covers what follows an embedded NUL: three
// UTF-16 units must come back as three bytes.
TEST_P(HttpHoldersUtf8Of, GivesTheUtf8OfTheWholeText) {
  const http::BstrHolder text(GetParam().text);
  EXPECT_EQ(http::Utf8Of(text.Get()), GetParam().expected);
}
// U+1F600 is one surrogate pair and becomes four bytes, not two groups of three; a surrogate
// without its partner becomes EF BF BD, the UTF-8 of U+FFFD. The literals are split before "b"
// because a hex escape would take it as a further digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, HttpHoldersUtf8Of,
    ::testing::Values(Utf8Case{"Empty", u"", ""},
                      Utf8Case{"Ascii", u"http://h.example/x?f=json", "http://h.example/x?f=json"},
                      Utf8Case{"LastAscii", u"a\u007F", "a\x7F"},
                      Utf8Case{"FirstBeyondAscii", u"a\u0080", "a\xC2\x80"},
                      Utf8Case{"NonAsciiAtTheEnd", u"caf\u00E9", "caf\xC3\xA9"},
                      Utf8Case{"NonAsciiFirst", u"\u00E9t\u00E9", "\xC3\xA9t\xC3\xA9"},
                      Utf8Case{"ThreeBytes", u"x\u20ACy", "x\xE2\x82\xACy"},
                      Utf8Case{"SurrogatePair", u"a\U0001F600b",
                               "a\xF0\x9F\x98\x80"
                               "b"},
                      Utf8Case{"LoneHighSurrogate", std::u16string(u"a") + char16_t(0xD800) + u"b",
                               "a\xEF\xBF\xBD"
                               "b"},
                      Utf8Case{"LoneLowSurrogate", std::u16string(u"a") + char16_t(0xDC00),
                               "a\xEF\xBF\xBD"},
                      Utf8Case{"EmbeddedNul", std::u16string(u"a\0b", 3), std::string("a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

// Tested apart from the table because a std::u16string cannot stand for a null BSTR.
TEST(HttpHoldersUtf8Of, NullIsEmpty) { EXPECT_EQ(http::Utf8Of(nullptr), ""); }

}  // namespace
}  // namespace ltv::platform
