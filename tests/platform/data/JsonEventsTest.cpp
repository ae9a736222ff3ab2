// The event parse for a handler that bounds its strings: a longer string is cut while it is
// lexed, its full length told first, and the parse goes on after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/JsonDocument.h"
#include "platform/data/JsonEvents.h"

namespace ltv::platform::json {
namespace {

// Writes every event as a line: "key:<name>", "text:<text>", "number:<value>", "long:<units>",
// "{", "}", "[", "]".
class BoundedRecorder final : public JsonEvents {
 public:
  // The limit counts UTF-16 units, not bytes: with a limit of 4, "ab" and one emoji fit, although
  // they take six bytes of UTF-8.
  explicit BoundedRecorder(std::size_t longest) : m_longest(longest) {}

  // A missing text is recorded as "null", and the literal true arrives here as the text "true".
  bool Scalar(std::string* text) override { return Add("text:" + (text ? *text : "null")); }
  // Both forms are recorded, the value cut to a whole number and then its text, so 1 gives
  // "number:1/1".
  bool Number(double value, std::string* text) override {
    return Add("number:" + std::to_string(static_cast<int>(value)) + "/" + *text);
  }
  bool Key(std::string& name) override { return Add("key:" + name); }
  bool StartObject() override { return Add("{"); }
  bool EndObject() override { return Add("}"); }
  bool StartArray() override { return Add("["); }
  bool EndArray() override { return Add("]"); }
  std::size_t LongestString() const override { return m_longest; }
  // This becomes a line of its own, so the recorded order proves that the full length is told
  // before the cut text.
  bool LongString(std::size_t units) override { return Add("long:" + std::to_string(units)); }

  std::vector<std::string> events;

 private:
  // Each event is answered with true, so the recorder itself never asks for the parse to stop.
  bool Add(std::string event) {
    events.push_back(std::move(event));
    return true;
  }
  std::size_t m_longest;
};

TEST(ParseEventsWithALimit, CutsAStringLongerThanTheLimitAndCountsItWhole) {
  struct Case {
    const char* what;
    std::string json;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"a string of the limit stays whole", R"(["abcd"])", {"[", "text:abcd", "]"}},
      {"a longer one is cut, the parse going on",
       R"(["abcdefg",1])",
       {"[", "long:7", "text:abcd", "number:1/1", "]"}},
      {"an escape counts once and is never split",
       R"(["ab\"\u00e9\\x"])",
       {"[", "long:6", "text:ab\"\xC3\xA9", "]"}},
      {"a cut before an escape keeps no half of it",
       R"(["abc\u00e9\n"])",
       {"[", "long:5", "text:abc\xC3\xA9", "]"}},
      {"a character beyond the BMP counts two units, whole or not at all",
       "[\"ab\xF0\x9F\x98\x80x\"]",
       {"[", "long:5", "text:ab\xF0\x9F\x98\x80", "]"}},
      {"an escaped surrogate pair counts two",
       R"(["abc\ud83d\ude00"])",
       {"[", "long:5", "text:abc", "]"}},
      {"a quote inside a cut string does not end it",
       R"(["abcde\"f",{"k":2}])",
       {"[", "long:7", "text:abcd", "{", "key:k", "number:2/2", "}", "]"}},
      {"a key is cut as a string",
       R"({"abcdef":true})",
       {"{", "long:6", "key:abcd", "text:true", "}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new recorder for each case, since the events pile up in its list.
    BoundedRecorder events(4);
    std::u16string error;
    EXPECT_EQ(ParseEvents(c.json, events, error), S_OK);
    EXPECT_EQ(events.events, c.events);
  }
}

TEST(ParseEventsWithALimit, FailsAsTheTreesParseDoesAroundACutString) {
  // Each text holds an eight-character string that passes the limit of 4, followed by a different
  // break: an unclosed array, a missing comma and an unclosed object.
  const std::string texts[] = {R"(["abcdefgh)", R"(["abcdefgh" 1])", R"({"a":"abcdefgh")"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    Value tree;
    std::u16string treeError;
    // The tree's parse is pinned first, so the event parse is held to the same error code and not
    // just to some failure.
    ASSERT_EQ(Parse(text, tree, treeError), E_JSON_SYNTAX);
    BoundedRecorder events(4);
    std::u16string error;
    EXPECT_EQ(ParseEvents(text, events, error), E_JSON_SYNTAX);
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace ltv::platform::json
