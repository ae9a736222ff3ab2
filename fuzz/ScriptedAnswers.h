// A transport for fuzz targets that answers each exchange from the fuzz input instead of a
// network: the answers come in the order the component asks for them, separated by a line
// "#next"; each is a head as a server sends it ("HTTP/1.1 200 OK", header lines, an empty
// line) followed by the body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>

#include "platform/http/HttpResults.h"
#include "platform/http/HttpTransport.h"

namespace ltv::fuzz {

inline std::deque<std::string_view>& ScriptedAnswers() {
  static std::deque<std::string_view> s_answers;
  return s_answers;
}

// Splits `text` into the answers the transport gives next.
inline void SetScriptedAnswers(std::string_view text) {
  std::deque<std::string_view>& answers = ScriptedAnswers();
  answers.clear();
  for (;;) {
    const std::size_t separator = text.find("\n#next\n");
    answers.push_back(text.substr(0, separator == std::string_view::npos ? text.size()
                                                                           : separator + 1));
    if (separator == std::string_view::npos) break;
    text.remove_prefix(separator + 7);
  }
}

// Takes an input of a flag byte followed by the scripted answers; false for one to skip (empty
// or larger than 64 KiB).
inline bool TakeFlagsAndAnswers(const std::uint8_t* data, std::size_t size,
                                std::uint8_t& outFlags) {
  if (size < 1 || size > (1u << 16)) return false;
  outFlags = data[0];
  SetScriptedAnswers(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  return true;
}

// Answers each exchange with the next answer, line by line as a server would.
class ScriptedTransport final : public platform::HttpTransport {
 public:
  HRESULT Send(const platform::HttpRequest& request, platform::BodySink& sink,
               platform::HttpResponseHead& outHead) override {
    if (request.body) {
      char buffer[512];
      std::size_t got = 0;
      while (SUCCEEDED(request.body->Read(buffer, sizeof buffer, &got)) && got) {
      }
    }
    outHead = platform::HttpResponseHead();
    std::deque<std::string_view>& answers = ScriptedAnswers();
    if (answers.empty()) return platform::E_HTTP_CONNECTION_LOST;
    std::string_view answer = answers.front();
    answers.pop_front();
    // Head lines up to an empty line; an interim (1xx) head is followed by another one.
    for (;;) {
      const std::size_t end = answer.find('\n');
      if (end == std::string_view::npos) return platform::E_HTTP_BAD_ANSWER;
      const std::string_view line = answer.substr(0, end + 1);
      answer.remove_prefix(end + 1);
      if (const HRESULT hr = platform::ReadAnswerHeadLine(line, outHead, sink); FAILED(hr)) {
        return hr;
      }
      const bool headEnded = line == "\n" || line == "\r\n";
      if (headEnded && (outHead.status < 100 || outHead.status >= 200)) break;
    }
    if (!answer.empty()) return sink.Write(answer.data(), answer.size());
    return S_OK;
  }
};

// Makes every request component of the process answer from the scripted answers.
inline void UseScriptedTransport() {
  static const bool s_installed = [] {
    platform::SetTransportMaker(
        []() -> std::unique_ptr<platform::HttpTransport> {
          return std::make_unique<ScriptedTransport>();
        });
    return true;
  }();
  static_cast<void>(s_installed);
}

}  // namespace ltv::fuzz
