// The core library's 16-bit String, the wide-string helpers and the wide formatter.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ltv::platform {

// Length in code units of a NUL-terminated wide text; 0 for NULL.
LTV_PLATFORM_API std::size_t WideLength(const char16_t* text);
// Code-unit comparison (<0, 0, >0); NULL sorts as the empty text.
LTV_PLATFORM_API int WideCompare(const char16_t* a, const char16_t* b);
// Comparison without regard to letter case (simple case folding of the BMP).
LTV_PLATFORM_API int WideCompareNoCase(const char16_t* a, const char16_t* b);
LTV_PLATFORM_API int WideCompareNoCaseN(const char16_t* a, const char16_t* b, std::size_t count);
// The folded form of one code unit that the comparisons above compare; ASCII is folded inline.
// This and WideHashNoCase serve the platform library itself and are not exported.
char16_t WideFoldNonAscii(char16_t c);
inline char16_t WideFoldCase(char16_t c) {
  if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
  return WideFoldNonAscii(c);
}
// A hash of a text that texts equal under WideCompareNoCase share.
std::uint64_t WideHashNoCase(std::u16string_view text);
// Its steps, which the compile-time hash of key names takes too: each word of four folded
// units (the first in the low bits) is mixed in with one multiplication, and the result gets a
// final avalanche, so the low bits that index a table depend on every unit.
constexpr std::uint64_t WideHashMix(std::uint64_t hash, std::uint64_t word) {
  hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
  return hash ^ (hash >> 29);
}
constexpr std::uint64_t WideHashFinish(std::uint64_t hash, std::size_t length) {
  hash ^= length;
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDull;
  hash ^= hash >> 33;
  hash *= 0xC4CEB9FE1A85EC53ull;
  return hash ^ (hash >> 33);
}
// Copies at most bufferLength - 1 units and terminates; returns the units copied.
LTV_PLATFORM_API std::size_t WideCopy(char16_t* buffer, std::size_t bufferLength,
                                      const char16_t* text);
LTV_PLATFORM_API char16_t WideToUpper(char16_t c);
LTV_PLATFORM_API char16_t WideToLower(char16_t c);
// Parses like _wtoi64: leading white space, an optional sign, decimal digits; stops at the first
// other character; 0 when there are no digits; saturates at the 64-bit limits.
LTV_PLATFORM_API std::int64_t WideToInt64(const char16_t* text);
LTV_PLATFORM_API std::int32_t WideToInt32(const char16_t* text);

// UTF-16 <-> UTF-8. Unpaired surrogates and invalid bytes become U+FFFD.
LTV_PLATFORM_API std::string Utf16ToUtf8(std::u16string_view text);
LTV_PLATFORM_API std::u16string Utf8ToUtf16(std::string_view text);
// The length in UTF-16 units of well-formed UTF-8 text (which Utf8ToUtf16 and Utf16ToUtf8 carry
// there and back unchanged); nullopt when the text holds an invalid sequence. Not exported.
std::optional<std::size_t> Utf16LengthOfUtf8(std::string_view text);
// The narrow text in the C runtime's current locale (wcstombs); characters without a narrow
// form become '?'.
LTV_PLATFORM_API std::string WideToNarrow(std::u16string_view text);

// One argument of the wide formatter.
class FormatArg {
 public:
  enum class Kind { Signed, Unsigned, Double, Wide, Narrow, Pointer };
  FormatArg(int v) : m_kind(Kind::Signed), m_signed(v) {}
  FormatArg(long v) : m_kind(Kind::Signed), m_signed(v) {}
  FormatArg(long long v) : m_kind(Kind::Signed), m_signed(v) {}
  FormatArg(unsigned v) : m_kind(Kind::Unsigned), m_unsigned(v) {}
  FormatArg(unsigned long v) : m_kind(Kind::Unsigned), m_unsigned(v) {}
  FormatArg(unsigned long long v) : m_kind(Kind::Unsigned), m_unsigned(v) {}
  FormatArg(short v) : m_kind(Kind::Signed), m_signed(v) {}
  FormatArg(unsigned short v) : m_kind(Kind::Unsigned), m_unsigned(v) {}
  FormatArg(unsigned char v) : m_kind(Kind::Unsigned), m_unsigned(v) {}
  FormatArg(bool v) : m_kind(Kind::Signed), m_signed(v ? 1 : 0) {}
  FormatArg(double v) : m_kind(Kind::Double), m_double(v) {}
  FormatArg(const char16_t* v) : m_kind(Kind::Wide), m_wide(v) {}
  FormatArg(char16_t* v) : m_kind(Kind::Wide), m_wide(v) {}
  FormatArg(const std::u16string& v) : m_kind(Kind::Wide), m_wide(v.c_str()) {}
  FormatArg(const char* v) : m_kind(Kind::Narrow), m_narrow(v) {}
  FormatArg(const void* v) : m_kind(Kind::Pointer), m_pointer(v) {}

  Kind kind() const { return m_kind; }
  long long AsSigned() const;
  unsigned long long AsUnsigned() const;
  double AsDouble() const;
  const char16_t* AsWide() const { return m_kind == Kind::Wide ? m_wide : nullptr; }
  const char* AsNarrow() const { return m_kind == Kind::Narrow ? m_narrow : nullptr; }
  const void* AsPointer() const { return m_kind == Kind::Pointer ? m_pointer : nullptr; }

 private:
  Kind m_kind;
  union {
    long long m_signed;
    unsigned long long m_unsigned;
    double m_double;
    const char16_t* m_wide;
    const char* m_narrow;
    const void* m_pointer;
  };
};

// printf-style formatting of a wide format text: %s and %ls take a wide text (NULL prints
// "(null)"), %hs a narrow one, %c a character code; %d %i %u %x %X %o with flags, width,
// precision and the length modifiers h l ll I64; %f %e %g %E %G; %p; %%. The arguments are
// type-checked at run time, never read through C varargs.
LTV_PLATFORM_API std::u16string FormatWideV(const char16_t* format, const FormatArg* args,
                                            std::size_t count);
template <class... Args>
std::u16string FormatWide(const char16_t* format, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
  return FormatWideV(format, list, sizeof...(Args));
}

// The core library's string hash (FNV-1a over the 16-bit code units).
LTV_PLATFORM_API std::uint32_t HashProc(const char16_t* text);

// The core library's wide string: a std::u16string with the helpers the library uses.
class LTV_PLATFORM_API String : public std::u16string {
 public:
  using std::u16string::u16string;
  String() = default;
  String(const std::u16string& other) : std::u16string(other) {}
  String(std::u16string&& other) : std::u16string(std::move(other)) {}
  // NULL gives the empty string.
  String(const char16_t* text) : std::u16string(text ? text : u"") {}

  static String FromUtf8(std::string_view text) { return String(Utf8ToUtf16(text)); }
  std::string ToUtf8() const { return Utf16ToUtf8(*this); }
  // A new BSTR copy; the caller frees it.
  BSTR MakeBSTR() const;
  // Loads string resource `id` of the module; false (and an empty string) when there is none.
  bool LoadStringW(HINSTANCE module, UINT id);

  template <class... Args>
  static String Format(const char16_t* format, const Args&... args) {
    return String(FormatWide(format, args...));
  }
};

// The core library's growable array of strings.
class LTV_PLATFORM_API StringArray {
 public:
  int Size() const { return static_cast<int>(m_items.size()); }
  // Inserts before `index`; a negative index appends.
  void Insert(const char16_t* text, int index = -1);
  // The string at `index`, or an empty string when out of range.
  String Get(int index) const;
  void RemoveAll() { m_items.clear(); }

 private:
  std::vector<String> m_items;
};

}  // namespace ltv::platform
