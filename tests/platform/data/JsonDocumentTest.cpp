// The JSON tree's parsing: the plain reader that Parse tries first agrees with the JSON
// library's reader on every text, plain or not, valid or not.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "platform/data/JsonDocument.h"
#include "platform/data/JsonErrors.h"
#include "tests/platform/data/JsonTreeCompare.h"

namespace ltv::test {
namespace {

// Nested(2, "1") is [[1]]. With an empty `inner` the innermost pair is an empty array, so the
// depth always equals the number of brackets opened.
std::string Nested(int depth, const std::string& inner) {
  return std::string(static_cast<std::size_t>(depth), '[') + inner +
         std::string(static_cast<std::size_t>(depth), ']');
}

// No expected outcome is written down here. Each text goes through the same comparison, so the
// groups below only order the list, and a new text can be added without working out its result.
TEST(JsonDocument, ParseAgreesWithTheLibraryReader) {
  using namespace std::string_literals;
  // Many entries come in pairs around a limit: 18 digits against 19, nesting of 64 against 65 and
  // 512 against 513, and integers on both sides of the signed and unsigned 64-bit ranges. Texts
  // with a NUL inside need the s suffix, since a std::string made from a plain literal would stop
  // at that NUL.
  const std::string texts[] = {
      // plain texts the reader takes itself
      R"({"currentVersion":11.1,"fullVersion":"11.1.0","authInfo":{"isTokenBasedSecurity":true}})",
      R"([1,-0,-0.0,0.5,1.5e3,2E-2,1e+2,-12,true,false,null,{},[],"",[[]]])",
      " \t\r\n{ \"a\" : [ 1 , 2 ] , \"b\" : { } }\n ",
      R"("a\"b\\c\/d\be\ff\ng\rh\ti")",
      R"({"a":1,"b":2,"a":3,"c":{"x":1,"x":[2]}})",
      "123456789012345678",
      "-123456789012345678",
      "1",
      "0",
      "\"x\"",
      "true",
      "null",
      "4.9e-324",
      "2.2250738585072014e-308",
      "1.7976931348623157e308",
      "0.1",
      "1e-300",
      Nested(64, "1"),
      "\"caf\xC3\xA9\"",
      "{\"\xE2\x82\xAC\":\"\xF0\x9F\x98\x80\"}",
      "\"\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF\xE0\xA0\x80\xF0\x90\x80\x80\"",
      // texts it hands on: valid ones
      "1234567890123456789",
      "9223372036854775807",
      "9223372036854775808",
      "-9223372036854775808",
      "-9223372036854775809",
      "18446744073709551615",
      "18446744073709551616",
      "1e-400",
      "-1e-400",
      "\"\\u00e9\\ud83d\\ude00\"",
      "\xEF\xBB\xBF{}",
      Nested(65, "1"),
      Nested(512, ""),
      // and invalid ones
      "",
      " ",
      "{",
      "}",
      "{]",
      "[1,]",
      "{\"a\":1,}",
      "{\"a\" 1}",
      "{\"a\":}",
      "{1:2}",
      "[1 2]",
      "1 2",
      "01",
      "-01",
      "-",
      "1.",
      ".5",
      "+1",
      "1e",
      "1e+",
      "--1",
      "0x10",
      "tru",
      "truex",
      "nul",
      "nulll",
      "True",
      "\"\x01\"",
      "\"\\x\"",
      "\"\\",
      "\"abc",
      "\"\xC3\"",
      "\"\xFF\"",
      "\"\xC0\xAF\"",
      "\"\xC1\xBF\"",
      "\"\xE0\x9F\xBF\"",
      "\"\xED\xA0\x80\"",
      "\"\xF0\x8F\xBF\xBF\"",
      "\"\xF4\x90\x80\x80\"",
      "\"\xF5\x80\x80\x80\"",
      "\"\xE2\x82\"",
      "\"\xE2\x82",
      "\"\xF0\x9F\x98\"",
      "\"\xC3\xA9\x80\"",
      "\"\xE2\x28\xA1\"",
      "{\"a\":1}\xC3\xA9",
      "\xC3\xA9",
      "{}garbage",
      "{}\0"s,
      "[1]\0"s,
      "\"a\0b\""s,
      "1e309",
      "-1e309",
      Nested(513, ""),
      "[\"\x7F\"]",
      "{\"\":\"\"}",
      "/* c */ {}",
      "{} // c",
  };
  for (const std::string& text : texts) {
    // Nested(513, "") alone is 1026 characters, so the trace shows only the first 80 of a long
    // text.
    SCOPED_TRACE(text.size() > 80 ? text.substr(0, 80) + "..." : text);
    EXPECT_TRUE(ParsersAgree(text));
  }
}

// The reader's own results, so that agreement is not agreement on a wrong tree.
TEST(JsonDocument, PlainTextsGiveTheirValues) {
  platform::json::Value value;
  std::u16string error;
  // An assertion, because everything below reads the tree that this call fills.
  ASSERT_EQ(platform::json::Parse(R"({"n":-0,"d":-0.0,"s":"a\nb","a":1,"a":2})", value, error),
            S_OK);
  // std::get throws when the variant holds another type, so each read below checks the kind of a
  // value as well as the value.
  auto& members = std::get<std::shared_ptr<platform::json::ObjectNode>>(value)->Members();
  // The text names five members, but the two called "a" become one.
  ASSERT_EQ(members.size(), 4u);
  // -0 has no fraction or exponent, so it is read as an integer, which has no negative zero. -0.0
  // stays a double and keeps its sign.
  EXPECT_EQ(std::get<std::int64_t>(members[0].value), 0);
  // -0.0 == 0.0 is true, so only the sign bit can tell them apart.
  EXPECT_TRUE(std::signbit(std::get<double>(members[1].value)));
  EXPECT_EQ(std::get<std::string>(members[2].value), "a\nb");
  EXPECT_EQ(members[3].name, "a");
  EXPECT_EQ(std::get<std::int64_t>(members[3].value), 2);
  // `value` and `error` are used again on purpose: a failure after a success must still fill in
  // the error.
  EXPECT_EQ(platform::json::Parse("[1,]", value, error), E_JSON_SYNTAX);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace ltv::test
