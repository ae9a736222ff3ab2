// JudgeAnswer: the verdict on one answer, from its status and its JSON "error" member.
#include <gtest/gtest.h>

#include <string>

#include "platform/http/AnswerResult.h"
#include "platform/http/HttpResults.h"

namespace ltv::platform {
namespace {

struct AnswerCase {
  const char* name;
  LONG status;
  std::string body;
  HRESULT hr;
  std::u16string message;  // empty: the result's own text (not compared)
  bool json;               // a parsed object is handed out
  bool tokenRejected;
};
class JudgeAnswerCases : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(JudgeAnswerCases, GivesTheVerdictOfTheStatusAndTheErrorMember) {
  const AnswerCase& c = GetParam();
  AnswerVerdict verdict;
  ASSERT_EQ(JudgeAnswer(c.status, c.body, false, true, &verdict), S_OK);
  EXPECT_EQ(verdict.hr, c.hr);
  if (!c.message.empty()) {
    EXPECT_EQ(verdict.message, c.message);
  }
  EXPECT_EQ(static_cast<bool>(verdict.json), c.json);
  EXPECT_EQ(verdict.tokenRejected, c.tokenRejected);
}
INSTANTIATE_TEST_SUITE_P(
    Answers, JudgeAnswerCases,
    ::testing::Values(
        AnswerCase{"Plain", 200, R"({"a":1})", S_OK, u"", true, false},
        AnswerCase{"ErrorObject", 200,
                   R"({"error":{"code":403,"message":"No","details":["a","","b"]}})",
                   E_HTTP_ACCESS_DENIED, u"No: a; b", true, false},
        AnswerCase{"ErrorAfterOtherMembers", 200, R"({"x":[{"error":{}}],"error":{"message":"m"}})",
                   E_HTTP_REQUEST_REJECTED, u"m", true, false},
        AnswerCase{"ErrorTokenCode", 200, R"({"error":{"code":498,"message":"Invalid token."}})",
                   E_UNAUTHORIZED, u"Invalid token.", true, true},
        AnswerCase{"ErrorCodeOutOfRangeKeepsTheStatus", 500, R"({"error":{"code":7}})",
                   E_HTTP_SERVER_ERROR, u"", true, false},
        AnswerCase{"ErrorText", 200, R"({"error":"text"})", S_OK, u"", true, false},
        AnswerCase{"ErrorNull", 200, R"({"error":null})", S_OK, u"", true, false},
        AnswerCase{"ErrorArray", 200, R"({"error":[{"code":403}]})", S_OK, u"", true, false},
        AnswerCase{"NestedErrorOnly", 200, R"({"a":{"error":{"code":403}}})", S_OK, u"", true,
                   false},
        AnswerCase{"DuplicateErrorLastWins", 200, R"({"error":{"code":403},"error":"no"})", S_OK,
                   u"", true, false},
        AnswerCase{"NonAsciiMessage", 200, "{\"error\":{\"code\":401,\"message\":\"caf\xC3\xA9\"}}",
                   E_UNAUTHORIZED, u"caf\u00E9", true, true},
        AnswerCase{"IllFormedUtf8", 200, "{\"error\":{\"code\":404,\"message\":\"a\xFF\"}}",
                   E_HTTP_NOT_FOUND, u"a\uFFFD", true, false},
        AnswerCase{"NotJson", 200, "{bad", E_HTTP_ENDPOINT_UNSUPPORTED, u"", false, false},
        AnswerCase{"NotAnObjectStatus", 404, "{bad", E_HTTP_NOT_FOUND, u"", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A body with one byte beyond ASCII anywhere, in the bytes read eight at a time or in the rest,
// goes through the conversion, which replaces an ill-formed sequence.
TEST(JudgeAnswer, ReadsABodyWithOneByteBeyondAsciiAtAnyPlace) {
  for (std::size_t pad = 0; pad < 20; ++pad) {
    const std::string body = "{\"m\":\"" + std::string(pad, 'a') + "\xFF\"}";
    SCOPED_TRACE(body);
    AnswerVerdict verdict;
    ASSERT_EQ(JudgeAnswer(200, body, false, true, &verdict), S_OK);
    EXPECT_EQ(verdict.hr, S_OK);
    ASSERT_TRUE(verdict.json);
    http::BstrHolder name(u"m");
    http::BstrHolder text;
    VARIANT_BOOL found = VARIANT_FALSE;
    ASSERT_EQ(verdict.json->GetString(name.Get(), text.Put(), &found), S_OK);
    EXPECT_EQ(text.Text(), std::u16string(pad, u'a') + u"\uFFFD");
  }
}

}  // namespace
}  // namespace ltv::platform
