// JudgeAnswer: the verdict on one answer, from its status and its JSON "error" member.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/JsonDocument.h"
#include "platform/data/JsonEvents.h"
#include "platform/http/AnswerResult.h"
#include "platform/http/HttpResults.h"

namespace ltv::platform {
namespace {

// These tests check how an HTTP status and a JSON body together give one result, and that the
// event reading agrees with it. One table of cases feeds two parameterized tests: the first
// compares the verdict field by field, the second derives from the same expectations whether
// ReadAnswerEvents must read the body or return S_FALSE. Further tests compare the event parser
// with the tree parser and put an ill-formed byte at shifting offsets. EventRecorder is the
// listener for the event tests.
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
  // The call itself returns S_OK even when the answer is a failure or no JSON at all. What the
  // answer amounts to is found in the verdict.
  ASSERT_EQ(JudgeAnswer(c.status, c.body, false, true, &verdict), S_OK);
  EXPECT_EQ(verdict.hr, c.hr);
  if (!c.message.empty()) {
    EXPECT_EQ(verdict.message, c.message);
  }
  EXPECT_EQ(static_cast<bool>(verdict.json), c.json);
  EXPECT_EQ(verdict.tokenRejected, c.tokenRejected);
}
// Keeps the texts of the scalars it is handed, and counts the other events.
class EventRecorder final : public json::JsonEvents {
 public:
  // A null pointer stands for the JSON literal null and is recorded as the text "null", so the
  // recorder does not tell it from a string with that content.
  bool Scalar(std::string* text) override {
    texts.push_back(text ? *text : "null");
    return true;
  }
  // Keys are only counted, so {"a":"b"} leaves just "b" in the texts.
  bool Key(std::string&) override { return Count(); }
  bool StartObject() override { return Count(); }
  bool EndObject() override { return Count(); }
  bool StartArray() override { return Count(); }
  bool EndArray() override { return Count(); }

  std::vector<std::string> texts;
  int others = 0;

 private:
  bool Count() {
    ++others;
    return true;
  }
};

// The events read exactly the answers whose verdict succeeds with a JSON object; every other
// answer is left to the verdict.
TEST_P(JudgeAnswerCases, EventsReadTheAnswersThatSucceedAsAnObject) {
  const AnswerCase& c = GetParam();
  EventRecorder events;
  const HRESULT read = ReadAnswerEvents(c.status, c.body, events);
  // Both conditions are needed. ErrorObject hands out an object but has a failing result, so its
  // events are not read, while ErrorText has a succeeding result and an object, so they are.
  EXPECT_EQ(read, SUCCEEDED(c.hr) && c.json ? S_OK : S_FALSE);
}

TEST(ReadAnswerEvents, ReadsAsTheVerdictWould) {
  struct Case {
    const char* what;
    LONG status;
    std::string body;
    HRESULT read;
    std::vector<std::string> texts;
  };
  // In the first case the single byte FF comes out as EF BF BD, which is U+FFFD in UTF-8. The last
  // case nests 600 arrays inside an object and is left unread in spite of its status 200.
  const Case cases[] = {
      {"an ill-formed sequence, replaced", 200, "{\"m\":\"a\xFF\"}", S_OK, {"a\xEF\xBF\xBD"}},
      {"numbers and literals in their JSON text", 200, R"({"a":[1,-2,2.5,true,null]})", S_OK,
       {"1", "-2", "2.5", "true", "null"}},
      {"a redirection's object", 302, R"({"a":"b"})", S_OK, {"b"}},
      {"an array", 200, R"([{"a":"b"}])", S_FALSE, {}},
      {"a refusal", 404, R"({"a":"b"})", S_FALSE, {}},
      {"too deep", 200, "{\"a\":" + std::string(600, '[') + std::string(600, ']') + "}", S_FALSE,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EventRecorder events;
    EXPECT_EQ(ReadAnswerEvents(c.status, c.body, events), c.read);
    // Texts are compared for bodies that were read. For S_FALSE the test makes no claim about
    // events delivered before the refusal.
    if (c.read == S_OK) {
      EXPECT_EQ(events.texts, c.texts);
    }
  }
}

// The event parse fails as the tree's parse does, with the same result and text.
TEST(ParseEvents, FailsAsTheTreesParseDoes) {
  // Each text fails for its own reason: broken syntax, a number beyond the range of a double, too
  // deep nesting, a lone surrogate, no content, and characters after the end of the value.
  const std::string texts[] = {"{bad", R"({"a":1e999})", "[" + std::string(600, '[') + "]",
                               R"({"a":"\ud800"})", "", R"({"a":1} x)"};
  for (const std::string& text : texts) {
    // The nested text is 602 characters long, so the trace shows its beginning only.
    SCOPED_TRACE(text.substr(0, 40));
    json::Value tree;
    std::u16string treeError;
    const HRESULT parsed = json::Parse(text, tree, treeError);
    // This guards the comparison below, which would also hold if both parsers wrongly accepted the
    // text.
    ASSERT_TRUE(FAILED(parsed));
    EventRecorder events;
    std::u16string eventError;
    EXPECT_EQ(json::ParseEvents(text, events, eventError), parsed);
    EXPECT_EQ(eventError, treeError);
  }
}

// A top-level "error" that is an object can override the status: code 403 under status 200 gives
// the access denied result, and its message and non-empty details join to "No: a; b". Without a
// code the result is the general rejection, and a code of 7 leaves the status 500 to decide. An
// error that is a text, null or an array changes nothing, nor does one nested deeper. The names
// become parts of test names, so they have to be unique and free of spaces.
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
  // The text before the padding is 6 bytes long, so the ill-formed byte moves over the offsets 6
  // to 25 and meets each place in a group of eight. With a pad of 2 it is at offset 8 of 11 bytes,
  // in the rest after one full group.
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
    // The padding has to come back unchanged, with one replacement character for the one bad byte.
    EXPECT_EQ(text.Text(), std::u16string(pad, u'a') + u"\uFFFD");
  }
}

}  // namespace
}  // namespace ltv::platform
