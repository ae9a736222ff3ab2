// The text rules of the XML form: names, escaping, numbers and base64.
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/core/String.h"
#include "platform/xml/XmlNode.h"

namespace ltv::platform::xml {

// Spells names, text, numbers and bytes as XML and reads numbers and base64 back. Nothing is kept
// between calls, so the functions can be used in any order, with one rule: AppendEscaped does no
// checking, so IsXmlName or IsXmlText has to pass on the input first, as XmlWriter does. The
// number parsers share TrimmedAscii, which accepts white space around a value and refuses
// non-ASCII characters. Malformed input is answered with false or an empty optional, not with an
// exception.
const std::u16string& XmlNode::Namespace() const {
  static const std::u16string s_none;
  return namespaceUri ? *namespaceUri : s_none;
}

const std::u16string* XmlNode::Attribute(std::u16string_view attributeName) const {
  for (const auto& [key, value] : attributes) {
    if (key == attributeName) return &value;
  }
  return nullptr;
}

// A known name keeps its place in the list and gets the new value; a new one goes to the end.
// Names therefore stay unique and in first-set order as long as attributes are added through here.
void XmlNode::SetAttribute(std::u16string_view attributeName, std::u16string value) {
  for (auto& [key, existing] : attributes) {
    if (key == attributeName) {
      existing = std::move(value);
      return;
    }
  }
  attributes.emplace_back(std::u16string(attributeName), std::move(value));
}

static bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
static bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
static bool IsXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Surrogates count only as a pair: D83D DE00 passes, while D83D at the end or before a letter, or
// DE00 on its own, gives false. Empty text passes.
bool IsXmlText(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') return false;
    if (c == 0xFFFE || c == 0xFFFF) return false;
    if (IsLowSurrogate(c)) return false;
    if (IsHighSurrogate(c)) {
      if (i + 1 >= text.size() || !IsLowSurrogate(text[i + 1])) return false;
      // Steps over the low half just checked; the next turn would otherwise refuse it as a lone
      // low surrogate.
      ++i;
    }
  }
  return true;
}

// Judges single UTF-16 units, so a name with a surrogate pair is refused. The colon is not in the
// set either, so a prefixed name such as "a:b" fails.
static bool IsNameStart(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' ||
         (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c != 0x37E && !(c >= 0x2000 && c <= 0x206F) &&
          !(c >= 0xD800 && c <= 0xDFFF) && c < 0xFFFE);
}

bool IsXmlName(std::u16string_view name) {
  // The empty test has to come first, since name[0] is read right after it. Digits, "-" and "."
  // may follow but not lead: "a-1" passes and "1a" does not.
  if (name.empty() || !IsNameStart(name[0])) return false;
  for (char16_t c : name.substr(1)) {
    const bool other = (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == 0xB7;
    if (!IsNameStart(c) && !other) return false;
  }
  return true;
}

// `start` marks the first unit not yet written, and unescaped runs are copied whole. For "a<b",
// flush(1) writes "a", the entity follows, start becomes 2 and the last flush writes "b". Runs are
// cut only at ASCII characters, so a surrogate pair reaches Utf16ToUtf8 in one piece.
void AppendEscaped(std::string& out, std::u16string_view text, bool attribute) {
  std::u16string_view::size_type start = 0;
  auto flush = [&](std::size_t end) {
    if (end > start) out += Utf16ToUtf8(text.substr(start, end - start));
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* entity = nullptr;
    switch (text[i]) {
      case u'&':
        entity = "&amp;";
        break;
      case u'<':
        entity = "&lt;";
        break;
      case u'>':
        entity = "&gt;";
        break;
      // An XML parser turns a raw carriage return into a line feed, so it is written as a
      // reference in text and attributes alike.
      case u'\r':
        entity = "&#13;";
        break;
      case u'"':
        entity = attribute ? "&quot;" : nullptr;
        break;
      // Attribute values have raw tabs and line feeds normalized to spaces on reading; the
      // references keep them. In element text they survive as they are.
      case u'\t':
        entity = attribute ? "&#9;" : nullptr;
        break;
      case u'\n':
        entity = attribute ? "&#10;" : nullptr;
        break;
      default:
        break;
    }
    if (!entity) continue;
    flush(i);
    out += entity;
    start = i + 1;
  }
  flush(text.size());
}

// The text without surrounding XML white space, as ASCII; nullopt when it holds anything else.
static std::optional<std::string> TrimmedAscii(std::u16string_view text) {
  // Text of white space alone ends with begin == end and gives an empty string, not nullopt, so
  // the parsers test for both.
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsXmlSpace(text[begin])) ++begin;
  while (end > begin && IsXmlSpace(text[end - 1])) --end;
  std::string ascii;
  ascii.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    // Tested before the narrowing cast, which could fold a wide character into ASCII: U+0131 would
    // become "1".
    if (text[i] >= 0x80) return std::nullopt;
    ascii.push_back(static_cast<char>(text[i]));
  }
  return ascii;
}

static std::u16string AsciiToWide(const char* begin, const char* end) {
  return std::u16string(begin, end);
}

std::u16string FormatInt64(std::int64_t value) {
  // The longest 64-bit decimal has 20 characters, so to_chars cannot run out of room and its error
  // code needs no test.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return AsciiToWide(buffer, result.ptr);
}

std::u16string FormatUInt64(std::uint64_t value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return AsciiToWide(buffer, result.ptr);
}

std::optional<std::uint64_t> ParseUInt64(std::u16string_view text) {
  auto ascii = TrimmedAscii(text);
  if (!ascii || ascii->empty()) return std::nullopt;
  const char* begin = ascii->data();
  const char* end = begin + ascii->size();
  // One leading "+" is skipped because from_chars refuses it. A minus is refused too for an
  // unsigned type, so "-1" gives nullopt, and so does "+" alone.
  if (*begin == '+') ++begin;
  std::uint64_t value = 0;
  const auto result = std::from_chars(begin, end, value);
  // The error code catches overflow, such as 18446744073709551616; the pointer test catches
  // leftovers, as in "12x".
  if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

template <class T>
static std::u16string FormatFloating(T value) {
  // Handled before to_chars, which would write "nan" and "inf" instead of the XML Schema
  // spellings.
  if (std::isnan(value)) return u"NaN";
  if (std::isinf(value)) return value > 0 ? u"INF" : u"-INF";
  char buffer[64];
  // Without a precision this gives the shortest text that reads back as the same T. The type
  // matters: 0.1f gives "0.1", but widened to double it would give "0.10000000149011612".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return AsciiToWide(buffer, result.ptr);
}

std::u16string FormatDouble(double value) { return FormatFloating(value); }
std::u16string FormatFloat(float value) { return FormatFloating(value); }

std::optional<std::int64_t> ParseInt64(std::u16string_view text) {
  auto ascii = TrimmedAscii(text);
  if (!ascii || ascii->empty()) return std::nullopt;
  const char* begin = ascii->data();
  const char* end = begin + ascii->size();
  if (*begin == '+') ++begin;  // from_chars takes only '-'
  // After a skipped plus, from_chars would still take a minus and read "+-5" as -5, so a minus
  // counts only as the first character.
  if (begin == end || (*begin == '-' && begin != ascii->data())) return std::nullopt;
  std::int64_t value = 0;
  const auto result = std::from_chars(begin, end, value);
  if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

template <class T>
static std::optional<T> ParseFloating(std::u16string_view text) {
  auto ascii = TrimmedAscii(text);
  if (!ascii || ascii->empty()) return std::nullopt;
  // The special names are matched by exact case, and before the character check below, which would
  // refuse their letters.
  if (*ascii == "NaN") return std::numeric_limits<T>::quiet_NaN();
  if (*ascii == "INF" || *ascii == "+INF") return std::numeric_limits<T>::infinity();
  if (*ascii == "-INF") return -std::numeric_limits<T>::infinity();
  const char* begin = ascii->data();
  const char* end = begin + ascii->size();
  if (*begin == '+') ++begin;
  // Only plain decimal forms: no hexadecimal floats and no spelled-out specials.
  for (const char* p = begin; p != end; ++p) {
    const char c = *p;
    const bool allowed =
        (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+';
    if (!allowed) return std::nullopt;
  }
  T value{};
  const auto result = std::from_chars(begin, end, value, std::chars_format::general);
  // A magnitude out of range, such as "1e999", gives nullopt and not infinity. "1e" fails as well,
  // because parsing stops before the "e".
  if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

std::optional<double> ParseDouble(std::u16string_view text) { return ParseFloating<double>(text); }
std::optional<float> ParseFloat(std::u16string_view text) { return ParseFloating<float>(text); }

static constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::u16string EncodeBase64(const std::uint8_t* bytes, std::size_t count) {
  std::u16string out;
  // Rounds up to whole groups of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((count + 2) / 3 * 4);
  for (std::size_t i = 0; i < count; i += 3) {
    // Bytes past the end count as zero bits and are not read. The single byte 4D makes the chunk
    // 4D0000, whose first two digits are 19 and 16, so the result is "TQ==".
    const std::uint32_t chunk = (std::uint32_t{bytes[i]} << 16) |
                                (i + 1 < count ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                (i + 2 < count ? std::uint32_t{bytes[i + 2]} : 0);
    out.push_back(static_cast<char16_t>(kBase64Alphabet[(chunk >> 18) & 63]));
    out.push_back(static_cast<char16_t>(kBase64Alphabet[(chunk >> 12) & 63]));
    out.push_back(i + 1 < count ? static_cast<char16_t>(kBase64Alphabet[(chunk >> 6) & 63]) : u'=');
    out.push_back(i + 2 < count ? static_cast<char16_t>(kBase64Alphabet[chunk & 63]) : u'=');
  }
  return out;
}

static int Base64Value(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c - u'A';
  if (c >= u'a' && c <= u'z') return c - u'a' + 26;
  if (c >= u'0' && c <= u'9') return c - u'0' + 52;
  if (c == u'+') return 62;
  if (c == u'/') return 63;
  return -1;
}

std::optional<std::vector<std::uint8_t>> DecodeBase64(std::u16string_view text) {
  std::u16string digits;
  digits.reserve(text.size());
  for (char16_t c : text) {
    // White space is dropped wherever it stands, so wrapped lines decode. The length test below
    // counts only what is left, and empty text gives an empty vector.
    if (!IsXmlSpace(c)) digits.push_back(c);
  }
  if (digits.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(digits.size() / 4 * 3);
  for (std::size_t i = 0; i < digits.size(); i += 4) {
    const bool last = i + 4 == digits.size();
    // A "=" in third place counts only when the fourth is one too. "TQ=A" therefore has padding 0,
    // and its "=" is refused by Base64Value.
    const int padding = (digits[i + 3] == u'=') + (digits[i + 2] == u'=' && digits[i + 3] == u'=');
    if (padding && !last) return std::nullopt;
    std::uint32_t chunk = 0;
    for (int k = 0; k < 4; ++k) {
      // Padding places are read as 0, which keeps the chunk 24 bits wide: "TQ==" gives 4D0000, and
      // with padding 2 only the top byte 4D is stored.
      const int value = k >= 4 - padding ? 0 : Base64Value(digits[i + k]);
      if (value < 0) return std::nullopt;
      chunk = (chunk << 6) | static_cast<std::uint32_t>(value);
    }
    bytes.push_back(static_cast<std::uint8_t>(chunk >> 16));
    if (padding < 2) bytes.push_back(static_cast<std::uint8_t>(chunk >> 8));
    if (padding < 1) bytes.push_back(static_cast<std::uint8_t>(chunk));
  }
  return bytes;
}

}  // namespace ltv::platform::xml
