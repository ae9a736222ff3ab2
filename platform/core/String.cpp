// Wide-string helpers, UTF-8 conversion, the string hash, String and StringArray.
#include "platform/core/String.h"

#include <climits>
#include <cstring>
#include <cuchar>
#include <cwchar>
#include <limits>
#include <optional>

#include "platform/com/ComApi.h"
#include "platform/resources/Resources.h"

namespace ltv::platform {

namespace {

// Letters whose other case lies at a fixed distance: [first, last] are capitals, +delta small.
struct OffsetRange {
  char16_t first;
  char16_t last;
  char16_t delta;
};

}  // namespace

static constexpr OffsetRange kOffsetRanges[] = {
    {0x0041, 0x005A, 32}, {0x00C0, 0x00D6, 32}, {0x00D8, 0x00DE, 32},   {0x0388, 0x038A, 37},
    {0x038E, 0x038F, 63}, {0x0391, 0x03A1, 32}, {0x03A3, 0x03AB, 32},   {0x0400, 0x040F, 80},
    {0x0410, 0x042F, 32}, {0x0531, 0x0556, 48}, {0x10A0, 0x10C5, 7264}, {0x2160, 0x216F, 16},
    {0x24B6, 0x24CF, 26}, {0xFF21, 0xFF3A, 32},
};

namespace {

// Blocks where capital and small letters alternate, starting with a capital.
struct PairRange {
  char16_t first;
  char16_t last;
};

}  // namespace

static constexpr PairRange kPairRanges[] = {
    {0x0100, 0x012F}, {0x0132, 0x0137}, {0x0139, 0x0148}, {0x014A, 0x0177}, {0x0179, 0x017E},
    {0x01CD, 0x01DC}, {0x01DE, 0x01EF}, {0x01F8, 0x021F}, {0x0222, 0x0233}, {0x03D8, 0x03EF},
    {0x0460, 0x0481}, {0x048A, 0x04BF}, {0x04C1, 0x04CE}, {0x04D0, 0x052F}, {0x1E00, 0x1E95},
    {0x1EA0, 0x1EFF}, {0x2C80, 0x2CE3}, {0xA640, 0xA66D}, {0xA680, 0xA69B}, {0xA722, 0xA72F},
    {0xA732, 0xA76F},
};

// Single capital/small pairs outside the ranges above.
static constexpr char16_t kSinglePairs[][2] = {
    {0x0178, 0x00FF}, {0x0386, 0x03AC}, {0x038C, 0x03CC}, {0x04C0, 0x04CF}};

char16_t WideFoldNonAscii(char16_t c) {
  if (c == 0x03C2) return 0x03C3;  // final sigma compares equal to sigma
  return WideToLower(c);
}

// Four code units below 0x80 with their capitals folded, each 16-bit lane at once: a lane
// gets bit 7 from the first sum when it is 'A' or above and from the second when it is above
// 'Z'; no sum carries into the next lane.
static std::uint64_t FoldAsciiWord(std::uint64_t word) {
  constexpr std::uint64_t kLanes = 0x0001000100010001ull;
  const std::uint64_t fromA = word + (0x80 - u'A') * kLanes;
  const std::uint64_t afterZ = word + (0x80 - u'Z' - 1) * kLanes;
  const std::uint64_t capitals = fromA & ~afterZ & (0x80 * kLanes);
  return word | (capitals >> 2);
}

std::uint64_t WideHashNoCase(std::u16string_view name) {
  constexpr std::uint64_t kNonAscii = 0xFF80FF80FF80FF80ull;
  const char16_t* const text = name.data();
  const std::size_t length = name.size();
  std::uint64_t hash = 0;
  std::size_t i = 0;
  const auto foldUnits = [text](std::size_t from, std::size_t count) {
    std::uint64_t word = 0;
    for (std::size_t k = 0; k < count; ++k) {
      word |= std::uint64_t{WideFoldCase(text[from + k])} << (16 * k);
    }
    return word;
  };
  // Whole blocks are loaded at once; the last few units are gathered one by one.
  for (; i + 4 <= length; i += 4) {
    std::uint64_t word;
    std::memcpy(&word, text + i, sizeof(word));
    hash = WideHashMix(hash, (word & kNonAscii) ? foldUnits(i, 4) : FoldAsciiWord(word));
  }
  if (i < length) hash = WideHashMix(hash, foldUnits(i, length - i));
  return WideHashFinish(hash, length);
}

static int CompareUnits(const char16_t* a, const char16_t* b, std::size_t count, bool foldCase) {
  if (!a) a = u"";
  if (!b) b = u"";
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t x = foldCase ? WideFoldCase(a[i]) : a[i];
    const char16_t y = foldCase ? WideFoldCase(b[i]) : b[i];
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}

static bool IsWideSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

constexpr char32_t kReplacement = 0xFFFD;

static bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
static bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// True when the four units from `units` on are all below 0x80.
static bool FourAsciiUnits(const char16_t* units) {
  std::uint64_t word;
  std::memcpy(&word, units, sizeof(word));
  return (word & 0xFF80FF80FF80FF80ull) == 0;
}

// True when the eight bytes from `bytes` on are all below 0x80.
static bool EightAsciiBytes(const unsigned char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof(word));
  return (word & 0x8080808080808080ull) == 0;
}

// Writes the UTF-8 form of a code point; returns the position after it.
static char* PutUtf8(char* out, char32_t code) {
  if (code < 0x80) {
    *out++ = static_cast<char>(code);
  } else if (code < 0x800) {
    *out++ = static_cast<char>(0xC0 | (code >> 6));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (code >> 12));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (code >> 18));
    *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// The UTF-8 length of UTF-16 text as Utf16ToUtf8 writes it: a pair takes four bytes, an
// unpaired surrogate the three of U+FFFD.
static std::size_t Utf8Length(std::u16string_view text) {
  const char16_t* units = text.data();
  const std::size_t count = text.size();
  std::size_t bytes = 0;
  std::size_t i = 0;
  while (i < count) {
    if (i + 4 <= count && FourAsciiUnits(units + i)) {
      bytes += 4;
      i += 4;
      continue;
    }
    const char16_t unit = units[i++];
    if (unit < 0x80) {
      bytes += 1;
    } else if (unit < 0x800) {
      bytes += 2;
    } else if (IsHighSurrogate(unit) && i < count && IsLowSurrogate(units[i])) {
      bytes += 4;
      ++i;
    } else {
      bytes += 3;
    }
  }
  return bytes;
}

// The code points of UTF-16 text; an unpaired surrogate gives U+FFFD.
template <class Visit>
static void ForEachCodePoint(std::u16string_view text, Visit visit) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      visit(0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      visit(kReplacement);
    } else {
      visit(char32_t{unit});
    }
  }
}

std::size_t WideLength(const char16_t* text) {
  if (!text) return 0;
  // Four units a round, each read only once the one before it was not the end: one test and
  // branch a unit instead of three instructions.
  const char16_t* p = text;
  for (;; p += 4) {
    if (!p[0]) return static_cast<std::size_t>(p - text);
    if (!p[1]) return static_cast<std::size_t>(p - text) + 1;
    if (!p[2]) return static_cast<std::size_t>(p - text) + 2;
    if (!p[3]) return static_cast<std::size_t>(p - text) + 3;
  }
}

int WideCompare(const char16_t* a, const char16_t* b) {
  return CompareUnits(a, b, std::numeric_limits<std::size_t>::max(), false);
}

int WideCompareNoCase(const char16_t* a, const char16_t* b) {
  return CompareUnits(a, b, std::numeric_limits<std::size_t>::max(), true);
}

int WideCompareNoCaseN(const char16_t* a, const char16_t* b, std::size_t count) {
  return CompareUnits(a, b, count, true);
}

std::size_t WideCopy(char16_t* buffer, std::size_t bufferLength, const char16_t* text) {
  if (!buffer || bufferLength == 0) return 0;
  std::size_t n = 0;
  if (text) {
    while (n + 1 < bufferLength && text[n]) {
      buffer[n] = text[n];
      ++n;
    }
  }
  buffer[n] = 0;
  return n;
}

char16_t WideToLower(char16_t c) {
  if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
  for (const OffsetRange& r : kOffsetRanges) {
    if (c >= r.first && c <= r.last) return static_cast<char16_t>(c + r.delta);
  }
  for (const PairRange& r : kPairRanges) {
    if (c >= r.first && c <= r.last)
      return (c - r.first) % 2 == 0 ? static_cast<char16_t>(c + 1) : c;
  }
  for (const auto& pair : kSinglePairs) {
    if (c == pair[0]) return pair[1];
  }
  return c;
}

char16_t WideToUpper(char16_t c) {
  if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
  for (const OffsetRange& r : kOffsetRanges) {
    if (c >= r.first + r.delta && c <= r.last + r.delta) return static_cast<char16_t>(c - r.delta);
  }
  for (const PairRange& r : kPairRanges) {
    if (c >= r.first && c <= r.last)
      return (c - r.first) % 2 == 1 ? static_cast<char16_t>(c - 1) : c;
  }
  for (const auto& pair : kSinglePairs) {
    if (c == pair[1]) return pair[0];
  }
  return c;
}

std::int64_t WideToInt64(const char16_t* text) {
  if (!text) return 0;
  while (IsWideSpace(*text)) ++text;
  const bool negative = *text == u'-';
  if (*text == u'-' || *text == u'+') ++text;
  // The magnitude saturates; every digit is still read.
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
  std::uint64_t magnitude = 0;
  for (; *text >= u'0' && *text <= u'9'; ++text) {
    const auto digit = static_cast<std::uint64_t>(*text - u'0');
    magnitude = magnitude > (kMax - digit) / 10 ? kMax : magnitude * 10 + digit;
  }
  if (negative) {
    return magnitude >= kLimit ? std::numeric_limits<std::int64_t>::min()
                               : -static_cast<std::int64_t>(magnitude);
  }
  return magnitude >= kLimit ? std::numeric_limits<std::int64_t>::max()
                             : static_cast<std::int64_t>(magnitude);
}

std::int32_t WideToInt32(const char16_t* text) {
  const std::int64_t value = WideToInt64(text);
  if (value > std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// Marks a broken sequence in DecodeSequence's result.
constexpr char32_t kBroken = 0xFFFFFFFF;

// Decodes the sequence that starts with the non-ASCII byte bytes[0] (of `count` bytes left):
// `code` gets its code point, or kBroken when the sequence is not well formed; returns the
// bytes used, for a broken sequence its maximal subpart (at least one byte).
static std::size_t DecodeSequence(const unsigned char* bytes, std::size_t count, char32_t& code) {
  const unsigned char lead = bytes[0];
  // The well-formed ranges of the first continuation byte exclude overlong forms,
  // surrogates and values above U+10FFFF.
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  if (length == 0) {
    code = kBroken;
    return 1;
  }
  std::size_t used = 1;
  for (; used < length; ++used) {
    if (used >= count || bytes[used] < low || bytes[used] > high) {
      code = kBroken;
      return used;
    }
    code = (code << 6) | (bytes[used] & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return used;
}

std::optional<std::size_t> Utf16LengthOfUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t count = text.size();
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < count) {
    if (i + 8 <= count && EightAsciiBytes(bytes + i)) {
      units += 8;
      i += 8;
    } else if (bytes[i] < 0x80) {
      ++units;
      ++i;
    } else {
      char32_t code = 0;
      i += DecodeSequence(bytes + i, count - i, code);
      if (code == kBroken) return std::nullopt;
      units += code < 0x10000 ? 1 : 2;
    }
  }
  return units;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  // The exact length first, then one pass that copies ASCII four units at a time.
  std::string out(Utf8Length(text), '\0');
  char* next = out.data();
  const char16_t* units = text.data();
  const std::size_t count = text.size();
  std::size_t i = 0;
  while (i < count) {
    if (i + 4 <= count && FourAsciiUnits(units + i)) {
      for (std::size_t k = 0; k < 4; ++k) next[k] = static_cast<char>(units[i + k]);
      next += 4;
      i += 4;
      continue;
    }
    const char16_t unit = units[i++];
    if (unit < 0x80) {
      *next++ = static_cast<char>(unit);
    } else if (IsHighSurrogate(unit) && i < count && IsLowSurrogate(units[i])) {
      next = PutUtf8(next, 0x10000 + ((char32_t{unit} - 0xD800) << 10) +
                               (char32_t{units[i]} - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      next = PutUtf8(next, kReplacement);
    } else {
      next = PutUtf8(next, unit);
    }
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t count = text.size();
  std::size_t i = 0;
  while (i + 8 <= count && EightAsciiBytes(bytes + i)) i += 8;
  while (i < count && bytes[i] < 0x80) ++i;
  if (i == count) return std::u16string(bytes, bytes + count);
  // Every byte gives at most one unit (a four-byte sequence gives two), so the text is written
  // into room for `count` units and cut to what was written.
  std::u16string out(count, u'\0');
  char16_t* next = out.data();
  for (std::size_t k = 0; k < i; ++k) next[k] = bytes[k];
  next += i;
  while (i < count) {
    if (i + 8 <= count && EightAsciiBytes(bytes + i)) {
      for (std::size_t k = 0; k < 8; ++k) next[k] = bytes[i + k];
      next += 8;
      i += 8;
      continue;
    }
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      *next++ = lead;
      ++i;
      continue;
    }
    char32_t code = 0;
    const std::size_t used = DecodeSequence(bytes + i, count - i, code);
    // A broken sequence gives one U+FFFD for its longest valid start (its maximal subpart).
    if (code == kBroken) {
      *next++ = static_cast<char16_t>(kReplacement);
    } else if (code < 0x10000) {
      *next++ = static_cast<char16_t>(code);
    } else {
      code -= 0x10000;
      *next++ = static_cast<char16_t>(0xD800 | (code >> 10));
      *next++ = static_cast<char16_t>(0xDC00 | (code & 0x3FF));
    }
    i += used;
  }
  out.resize(static_cast<std::size_t>(next - out.data()));
  return out;
}

std::string WideToNarrow(std::u16string_view text) {
  std::string out;
  std::mbstate_t state{};
  char buffer[MB_LEN_MAX];
  ForEachCodePoint(text, [&](char32_t code) {
    const std::size_t n = std::c32rtomb(buffer, code, &state);
    if (n == static_cast<std::size_t>(-1)) {
      state = std::mbstate_t{};
      out.push_back('?');
    } else {
      out.append(buffer, n);
    }
  });
  return out;
}

std::uint32_t HashProc(const char16_t* text) {
  std::uint32_t hash = 2166136261u;
  if (text) {
    for (; *text; ++text) {
      hash ^= *text;
      hash *= 16777619u;
    }
  }
  return hash;
}

BSTR String::MakeBSTR() const { return SysAllocStringLen(data(), static_cast<UINT>(size())); }

bool String::LoadStringW(HINSTANCE module, UINT id) {
  const char16_t* text = nullptr;
  // With a zero buffer size the resource text is lent, not copied.
  const INT length = ::LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || !text) {
    clear();
    return false;
  }
  assign(text, static_cast<std::size_t>(length));
  return true;
}

void StringArray::Insert(const char16_t* text, int index) {
  if (index < 0 || static_cast<std::size_t>(index) > m_items.size()) {
    m_items.emplace_back(text);
  } else {
    m_items.emplace(m_items.begin() + index, text);
  }
}

String StringArray::Get(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_items.size()) return String();
  return m_items[static_cast<std::size_t>(index)];
}

}  // namespace ltv::platform
