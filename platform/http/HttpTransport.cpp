// Helpers of the transport's value types, the answer-head reader and the transport maker.
#include "platform/http/HttpTransport.h"

#include "platform/http/CurlTransport.h"

#include <atomic>
#include <charconv>
#include <cstdint>

#include <strings.h>

namespace ltv::platform {

// Reads the head of an HTTP answer line by line, finds headers by name without regard to case,
// tests text for control characters and makes transport objects. ReadAnswerHeadLine expects the
// lines in the order received, with the same head each time: a status line resets it, header lines
// add to it, and the blank line starts the sink. The one piece of shared state is the atomic maker
// pointer, which SetTransportMaker replaces and MakeTransport calls.
const HttpHeader* FindHeader(const std::vector<HttpHeader>& headers, std::string_view name) {
  for (const HttpHeader& header : headers) {
    if (header.name.size() == name.size() &&
        strncasecmp(header.name.data(), name.data(), name.size()) == 0) {
      return &header;
    }
  }
  return nullptr;
}

bool HoldsControlCharacter(std::string_view text) {
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass as control
    // characters without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return true;
  }
  return false;
}

static std::string_view Trim(std::string_view text) {
  std::size_t start = 0;
  std::size_t end = text.size();
  while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
  // Line ends are cut at the back because header lines arrive with their CR LF.
  while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' ||
                         text[end - 1] == '\n')) {
    --end;
  }
  return text.substr(start, end - start);
}

// The status code as atoi reads its (at most three) characters, without a copy: blanks, a sign,
// then the digits up to the first other character.
static LONG StatusOf(std::string_view code) {
  std::size_t i = 0;
  while (i < code.size() && (code[i] == ' ' || (code[i] >= '\t' && code[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < code.size() && (code[i] == '+' || code[i] == '-')) negative = code[i++] == '-';
  // Cannot overflow, as the caller passes at most three characters. "200" goes 2, 20, 200; "20x"
  // gives 20, and no digits give 0.
  LONG value = 0;
  for (; i < code.size() && code[i] >= '0' && code[i] <= '9'; ++i) {
    value = value * 10 + (code[i] - '0');
  }
  return negative ? -value : value;
}

HRESULT ReadAnswerHeadLine(std::string_view line, HttpResponseHead& head, BodySink& sink) {
  if (line.rfind("HTTP/", 0) == 0) {
    const std::size_t space = line.find(' ');
    head.status = space == std::string_view::npos ? 0 : StatusOf(line.substr(space + 1, 3));
    // When several heads follow one another, the headers of the last one remain.
    head.headers.clear();
    // Room for the headers of a usual answer at once.
    head.headers.reserve(16);
  } else if (line == "\r\n" || line == "\n") {
    // The sink must be started before it is told a length; if Start fails, its code goes back to
    // the caller.
    const HRESULT hr = sink.Start(head.status);
    if (SUCCEEDED(hr)) {
      const HttpHeader* length = FindHeader(head.headers, "Content-Length");
      std::uint64_t expected = 0;
      // Leading digits are enough, so "12x" gives 12. A value without digits or too large for 64
      // bits announces no length.
      if (length && std::from_chars(length->value.data(),
                                    length->value.data() + length->value.size(), expected)
                            .ec == std::errc()) {
        sink.ExpectLength(expected);
      }
    }
    return hr;
  } else {
    // Splits at the first colon, so a value may hold more of them. A line without a colon is
    // skipped.
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
      head.headers.push_back(
          {std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1)))});
    }
  }
  return S_OK;
}

static std::unique_ptr<HttpTransport> MakeCurlTransport() {
  return std::make_unique<CurlTransport>();
}
// Never null: SetTransportMaker puts the curl maker back when given null, so MakeTransport can
// call it unchecked.
static std::atomic<TransportMaker> s_transportMaker{&MakeCurlTransport};

void SetTransportMaker(TransportMaker maker) {
  s_transportMaker = maker ? maker : &MakeCurlTransport;
}

std::unique_ptr<HttpTransport> MakeTransport() { return s_transportMaker.load()(); }

}  // namespace ltv::platform
