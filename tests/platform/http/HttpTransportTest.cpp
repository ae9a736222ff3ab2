// The answer-head reader: status lines and header lines as the transport hands them over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/http/BodySink.h"
#include "platform/http/HttpTransport.h"

namespace ltv::platform {
namespace {

// The status code is read as atoi reads the three characters after the first space, for every
// mix of blanks, signs, digits, other characters and an early end.
TEST(ReadAnswerHeadLine, ReadsTheStatusAsAtoiReadsItsThreeCharacters) {
  const std::string alphabet(" \t\v+-0159x\0", 11);
  std::vector<std::string> codes{""};
  for (int length = 1; length <= 3; ++length) {
    std::vector<std::string> longer;
    for (const std::string& code : codes) {
      if (code.size() != static_cast<std::size_t>(length - 1)) continue;
      for (const char c : alphabet) longer.push_back(code + c);
    }
    codes.insert(codes.end(), longer.begin(), longer.end());
  }
  for (const std::string& code : codes) {
    for (const std::string& tail : {std::string(), std::string("7 OK\r\n")}) {
      const std::string line = "HTTP/1.1 " + code + tail;
      SCOPED_TRACE(testing::PrintToString(line));
      HttpResponseHead head;
      MemorySink sink;
      ASSERT_EQ(ReadAnswerHeadLine(line, head, sink), S_OK);
      EXPECT_EQ(head.status, std::atoi(line.substr(9, 3).c_str()));
    }
  }
  HttpResponseHead head;
  MemorySink sink;
  head.status = 5;
  ASSERT_EQ(ReadAnswerHeadLine("HTTP/2", head, sink), S_OK);  // no space: no status
  EXPECT_EQ(head.status, 0);
  ASSERT_EQ(ReadAnswerHeadLine("HTTP/1.1 404 Not Found\r\n", head, sink), S_OK);
  EXPECT_EQ(head.status, 404);
  ASSERT_EQ(ReadAnswerHeadLine("Content-Type:  text/plain \r\n", head, sink), S_OK);
  ASSERT_EQ(head.headers.size(), 1u);
  EXPECT_EQ(head.headers[0].name, "Content-Type");
  EXPECT_EQ(head.headers[0].value, "text/plain");
}

}  // namespace
}  // namespace ltv::platform
