// The wide printf-style formatter and its run-time typed arguments.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/core/String.h"

namespace ltv::platform {

// Formats UTF-16 text from a printf-style format and an array of arguments that carry their own
// kind, so a directive that disagrees with its argument either converts it or prints nothing.
// FormatWideV scans the format, gathers flags, width, precision and integer size into a Directive,
// and hands it with the next argument to the Append function for the conversion. Those build a
// body, with a sign or prefix as its head where needed, and AppendField pads both into the output.
// Arguments are taken strictly in order, '*' counts included.
long long FormatArg::AsSigned() const {
  switch (m_kind) {
    case Kind::Signed:
      return m_signed;
    case Kind::Unsigned:
      return static_cast<long long>(m_unsigned);
    case Kind::Double: {
      constexpr double kTwo63 = 9223372036854775808.0;
      // Casting a NaN or an out-of-range double to an integer is undefined in C++, so NaN gives 0
      // and the rest is clamped. -2^63 itself is representable and passes to the cast.
      if (std::isnan(m_double)) return 0;
      if (m_double >= kTwo63) return std::numeric_limits<long long>::max();
      if (m_double < -kTwo63) return std::numeric_limits<long long>::min();
      return static_cast<long long>(m_double);
    }
    case Kind::Pointer:
      return static_cast<long long>(reinterpret_cast<std::uintptr_t>(m_pointer));
    default:
      return 0;
  }
}

unsigned long long FormatArg::AsUnsigned() const {
  switch (m_kind) {
    case Kind::Unsigned:
      return m_unsigned;
    case Kind::Double:
      if (m_double >= 18446744073709551616.0) return std::numeric_limits<unsigned long long>::max();
      if (m_double >= 0) return static_cast<unsigned long long>(m_double);
      // Reached by negative values and NaN, for which both comparisons fail: -1.0 becomes -1 and
      // then 2^64 - 1, while NaN becomes 0.
      return static_cast<unsigned long long>(AsSigned());
    case Kind::Pointer:
      return reinterpret_cast<std::uintptr_t>(m_pointer);
    default:
      return static_cast<unsigned long long>(AsSigned());
  }
}

double FormatArg::AsDouble() const {
  switch (m_kind) {
    case Kind::Signed:
      return static_cast<double>(m_signed);
    case Kind::Unsigned:
      return static_cast<double>(m_unsigned);
    case Kind::Double:
      return m_double;
    default:
      return 0;
  }
}

// Bounds on width and precision, so that a bad format cannot ask for unbounded output.
constexpr int kMaxWidth = 4096;
// Also sizes the buffers of GeneralForm and AppendFloat. The largest double has 309 integer
// digits, so the longest fixed form takes 309 + 1 + 512 = 822 characters of the 912 available;
// raising this limit keeps that margin, since the buffers grow with it.
constexpr int kMaxPrecision = 512;

namespace {

struct Directive {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alternate = false;
  bool zero = false;
  int width = 0;
  int precision = -1;  // none
  int bits = 32;       // integer size from the length modifier
  // Set by h and hh only: the value is then cut to `bits` even when it does not fit.
  bool explicitShort = false;
  char16_t conversion = 0;
};

}  // namespace

static std::u16string Widen(std::string_view ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

// Pads `body` (after its sign or prefix `head`) to the field width.
static void AppendField(std::u16string& out, const Directive& directive, std::u16string_view head,
                        std::u16string_view body, bool zeroPad) {
  const std::size_t length = head.size() + body.size();
  const auto width = static_cast<std::size_t>(directive.width);
  const std::size_t pad = width > length ? width - length : 0;
  if (directive.left) {
    out.append(head).append(body).append(pad, u' ');
  } else if (zeroPad) {
    // Zeros go between head and body, so "-" and "42" in a width of 6 give "-00042".
    out.append(head).append(pad, u'0').append(body);
  } else {
    out.append(pad, u' ').append(head).append(body);
  }
}

static void AppendText(std::u16string& out, const Directive& directive, const FormatArg& arg) {
  // Owns the converted text that `text` views, so it has to live until AppendField has copied it.
  std::u16string narrow;
  std::u16string_view text;
  if (arg.kind() == FormatArg::Kind::Wide) {
    text = arg.AsWide() ? std::u16string_view(arg.AsWide()) : u"(null)";
  } else if (arg.kind() == FormatArg::Kind::Narrow) {
    narrow = arg.AsNarrow() ? Utf8ToUtf16(arg.AsNarrow()) : u"(null)";
    text = narrow;
  } else {
    return;  // not a text: print nothing rather than guess
  }
  // Precision counts UTF-16 units and is applied after the whole text was measured or converted,
  // so the argument must be NUL-terminated even when a precision is given.
  if (directive.precision >= 0) text = text.substr(0, static_cast<std::size_t>(directive.precision));
  AppendField(out, directive, {}, text, false);
}

static void AppendCharacter(std::u16string& out, const Directive& directive, const FormatArg& arg) {
  if (arg.kind() != FormatArg::Kind::Signed && arg.kind() != FormatArg::Kind::Unsigned) return;
  // A negative argument turns into a huge unsigned value here and ends as U+FFFD below.
  const unsigned long long code = arg.AsUnsigned();
  std::u16string unit;
  if (code < 0x10000) {
    unit.push_back(static_cast<char16_t>(code));
  } else if (code <= 0x10FFFF) {
    // Code points above 0xFFFF become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose
    // upper bits 0x3D give 0xD83D and whose low ten bits 0x200 give 0xDE00.
    unit.push_back(static_cast<char16_t>(0xD800 | ((code - 0x10000) >> 10)));
    unit.push_back(static_cast<char16_t>(0xDC00 | ((code - 0x10000) & 0x3FF)));
  } else {
    unit.push_back(u'\xFFFD');
  }
  AppendField(out, directive, {}, unit, false);
}

// An integer argument for a conversion of `directive.bits`: a value that fits is cut to that size as
// C would; a wider value than the modifier says is printed whole instead of being truncated.
static void IntegerValue(const Directive& directive, const FormatArg& arg, bool signedConversion,
                         bool& outNegative, unsigned long long& outMagnitude) {
  const bool argSigned = arg.kind() == FormatArg::Kind::Signed;
  const long long s = arg.AsSigned();
  const unsigned long long u = arg.AsUnsigned();
  outNegative = false;
  if (arg.kind() != FormatArg::Kind::Double && directive.bits < 64) {
    const unsigned long long mask = (1ull << directive.bits) - 1;
    // The range spans both readings of the size: for 32 bits, -2147483648 to 4294967295. So
    // 4294967295 with %d is cut and prints -1, while 5000000000 does not fit and prints whole.
    const bool fits = argSigned ? (s >= -static_cast<long long>(1ull << (directive.bits - 1)) &&
                                   (s < 0 || static_cast<unsigned long long>(s) <= mask))
                                : u <= mask;
    // With %hd, 70000 does not fit but is cut all the same: 70000 & 0xFFFF prints 4464.
    if (fits || directive.explicitShort) {
      const unsigned long long pattern = u & mask;
      const unsigned long long signBit = 1ull << (directive.bits - 1);
      if (signedConversion && (pattern & signBit)) {
        outNegative = true;
        // Two's complement negation within the size: the 32-bit pattern 0xFFFFFFFF gives 0 + 1 =
        // 1, printed as -1.
        outMagnitude = (mask - pattern) + 1;
      } else {
        outMagnitude = pattern;
      }
      return;
    }
  }
  if (signedConversion && (argSigned || arg.kind() == FormatArg::Kind::Double) && s < 0) {
    outNegative = true;
    // Negating as unsigned also works for the smallest long long, whose positive counterpart does
    // not fit in a long long.
    outMagnitude = 0ull - static_cast<unsigned long long>(s);
  } else {
    // A double goes through its truncated signed value for %d, so 3.9 prints 3. An unsigned or
    // pointer argument that gets here keeps its full magnitude and never turns negative.
    outMagnitude = signedConversion && arg.kind() == FormatArg::Kind::Double
                       ? static_cast<unsigned long long>(s)
                       : u;
  }
}

static void AppendInteger(std::u16string& out, const Directive& directive, const FormatArg& arg) {
  if (arg.kind() == FormatArg::Kind::Wide || arg.kind() == FormatArg::Kind::Narrow) return;
  const char16_t c = directive.conversion;
  const bool signedConversion = c == u'd' || c == u'i';
  const int base = (c == u'x' || c == u'X') ? 16 : c == u'o' ? 8 : 10;
  bool negative = false;
  unsigned long long magnitude = 0;
  IntegerValue(directive, arg, signedConversion, negative, magnitude);

  char digits[64];
  std::size_t count = 0;
  // As in C, zero with an explicit precision of 0 has no digits; the field may still hold a sign
  // or padding.
  if (!(magnitude == 0 && directive.precision == 0)) {
    const auto result = std::to_chars(digits, digits + sizeof(digits), magnitude, base);
    count = static_cast<std::size_t>(result.ptr - digits);
  }
  std::u16string body = Widen(std::string_view(digits, count));
  if (c == u'X') {
    for (char16_t& d : body) {
      if (d >= u'a' && d <= u'f') d = static_cast<char16_t>(d - u'a' + u'A');
    }
  }
  // For integers the precision is a minimum digit count: %.5d of 42 gives 00042.
  if (directive.precision > 0 && body.size() < static_cast<std::size_t>(directive.precision)) {
    body.insert(0, directive.precision - body.size(), u'0');
  }
  std::u16string head;
  if (signedConversion) {
    if (negative) {
      head = u"-";
    } else if (directive.plus) {
      head = u"+";
    } else if (directive.space) {
      head = u" ";
    }
  }
  if (directive.alternate) {
    // The prefix may replace `head` because hexadecimal conversions are unsigned and have no sign
    // there. Zero gets no prefix.
    if (base == 16 && magnitude != 0) head = c == u'X' ? u"0X" : u"0x";
    // Octal adds a zero only when the digits do not already start with one: 8 gives "010", and
    // "%#.0o" of 0 gives "0".
    if (base == 8 && (body.empty() || body[0] != u'0')) body.insert(0, 1, u'0');
  }
  // An explicit precision switches zero padding off, so "%06.3d" of 7 is padded with spaces to "
  // 007".
  AppendField(out, directive, head, body, directive.zero && !directive.left && directive.precision < 0);
}

static void AppendPointer(std::u16string& out, const Directive& directive, const FormatArg& arg) {
  const void* pointer = arg.AsPointer();
  // %p accepts text arguments too and prints their address, not their characters.
  if (arg.kind() == FormatArg::Kind::Wide) pointer = arg.AsWide();
  if (arg.kind() == FormatArg::Kind::Narrow) pointer = arg.AsNarrow();
  const unsigned long long value =
      pointer ? reinterpret_cast<std::uintptr_t>(pointer) : arg.AsUnsigned();
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof(digits), value, 16);
  std::u16string body = Widen(std::string_view(digits, result.ptr));
  for (char16_t& d : body) {
    if (d >= u'a' && d <= u'f') d = static_cast<char16_t>(d - u'a' + u'A');
  }
  // Pads to the full pointer size, 16 digits where pointers have 8 bytes, without "0x"; the field
  // width applies on top of that.
  body.insert(0, body.size() < 2 * sizeof(void*) ? 2 * sizeof(void*) - body.size() : 0, u'0');
  AppendField(out, directive, {}, body, false);
}

// %g: the shorter of fixed and scientific form with `precision` significant digits.
static std::string GeneralForm(double value, int precision, bool keepZeros) {
  const int p = precision == 0 ? 1 : precision;
  char buffer[kMaxPrecision + 400];
  // The scientific form is made first because its exponent is the one after rounding: 999999.5
  // with 6 digits becomes 1.00000e+06, so it must stay scientific although the value itself is
  // below 10^6.
  auto result =
      std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific, p - 1);
  std::string text(buffer, result.ptr);
  const std::size_t e = text.find('e');
  const int exponent = std::stoi(text.substr(e + 1));
  if (exponent >= -4 && exponent < p) {
    // Keeps p significant digits in fixed form: 1234.5 with p = 6 has exponent 3 and so 2
    // decimals, "1234.50", which the trimming below turns into "1234.5".
    result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed,
                           p - 1 - exponent);
    text.assign(buffer, result.ptr);
  }
  if (keepZeros) {
    if (text.find('.') == std::string::npos) {
      text.insert(text.find('e') == std::string::npos ? text.size() : text.find('e'), 1, '.');
    }
    return text;
  }
  const std::size_t point = text.find('.');
  if (point == std::string::npos) return text;
  const std::size_t mantissaEnd = std::min(text.find('e'), text.size());
  std::size_t last = mantissaEnd;
  while (last > point + 1 && text[last - 1] == '0') --last;
  // No decimals are left, so the point goes as well: "1.00000e+06" ends as "1e+06".
  if (last == point + 1) last = point;
  text.erase(last, mantissaEnd - last);
  return text;
}

static void AppendFloat(std::u16string& out, const Directive& directive, const FormatArg& arg) {
  if (arg.kind() == FormatArg::Kind::Wide || arg.kind() == FormatArg::Kind::Narrow ||
      arg.kind() == FormatArg::Kind::Pointer) {
    return;
  }
  const double value = arg.AsDouble();
  const char16_t c = directive.conversion;
  const bool upper = c == u'E' || c == u'G' || c == u'F';
  const int precision = directive.precision < 0 ? 6 : directive.precision;
  // The sign is handled apart from the digits so that zero padding can go between them. It is read
  // with signbit below, which makes -0.0 print as "-0.000000".
  const double magnitude = std::fabs(value);
  std::string text;
  if (std::isnan(value)) {
    text = "nan";
  } else if (std::isinf(value)) {
    text = "inf";
  } else if (c == u'g' || c == u'G') {
    text = GeneralForm(magnitude, precision, directive.alternate);
  } else {
    char buffer[kMaxPrecision + 400];
    const bool scientific = c == u'e' || c == u'E';
    const auto result = std::to_chars(
        buffer, buffer + sizeof(buffer), magnitude,
        scientific ? std::chars_format::scientific : std::chars_format::fixed, precision);
    text.assign(buffer, result.ptr);
    if (directive.alternate && precision == 0) {
      text.insert(scientific ? text.find('e') : text.size(), 1, '.');
    }
  }
  if (upper) {
    for (char& ch : text) {
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
  }
  const std::u16string head = std::signbit(value) ? u"-"
                              : directive.plus         ? u"+"
                              : directive.space        ? u" "
                                                  : u"";
  // Infinity and NaN are padded with spaces even under the '0' flag.
  AppendField(out, directive, head, Widen(text), directive.zero && !directive.left && std::isfinite(value));
}

// Reads a width or precision: digits, or '*' taking the next argument.
static int ReadCount(const char16_t*& p, const FormatArg* args, std::size_t count,
                     std::size_t& next, int limit) {
  if (*p == u'*') {
    ++p;
    if (next >= count) return 0;
    // Clamped before the cast, so a huge argument cannot overflow int. A negative result is passed
    // on for the caller to interpret.
    const long long v = args[next++].AsSigned();
    return static_cast<int>(v < -limit ? -limit : v > limit ? limit : v);
  }
  // No digits means 0, so "%.f" has precision 0. The cap at each step keeps the multiplication
  // from overflowing on long digit runs.
  int value = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    value = std::min(limit, value * 10 + (*p - u'0'));
  }
  return value;
}

static void ReadLength(const char16_t*& p, Directive& directive) {
  auto take = [&p](std::u16string_view s) {
    if (std::u16string_view(p).substr(0, s.size()) != s) return false;
    p += s.size();
    return true;
  };
  // hh has to be tried before h, or "%hhd" would leave an h as the conversion letter. The size
  // only affects integers: texts and floats go by the argument's kind, so %ls and %hs print alike.
  if (take(u"hh")) {
    directive.bits = 8;
    directive.explicitShort = true;
  } else if (take(u"h")) {
    directive.bits = 16;
    directive.explicitShort = true;
  } else if (take(u"ll") || take(u"I64") || take(u"L") || take(u"j") || take(u"z") || take(u"t") ||
             take(u"I")) {
    directive.bits = 64;
  } else if (take(u"l") || take(u"I32") || take(u"w")) {
    directive.bits = 32;  // LONG is 32-bit
  }
}

std::u16string FormatWideV(const char16_t* format, const FormatArg* args, std::size_t count) {
  std::u16string out;
  if (!format) return out;
  std::size_t next = 0;
  for (const char16_t* p = format; *p;) {
    if (*p != u'%') {
      out.push_back(*p++);
      continue;
    }
    const char16_t* start = p++;
    if (*p == u'%') {
      out.push_back(u'%');
      ++p;
      continue;
    }
    Directive directive;
    // Flags may come in any order and repeat. A leading 0 is taken here and not as part of the
    // width, so "%08d" means zero padding and width 8.
    for (;; ++p) {
      if (*p == u'-') {
        directive.left = true;
      } else if (*p == u'+') {
        directive.plus = true;
      } else if (*p == u' ') {
        directive.space = true;
      } else if (*p == u'#') {
        directive.alternate = true;
      } else if (*p == u'0') {
        directive.zero = true;
      } else {
        break;
      }
    }
    directive.width = ReadCount(p, args, count, next, kMaxWidth);
    // Only a '*' argument can be negative: a width of -8 means left-aligned in 8, and a negative
    // precision below counts as none.
    if (directive.width < 0) {
      directive.left = true;
      directive.width = -directive.width;
    }
    if (*p == u'.') {
      ++p;
      directive.precision = ReadCount(p, args, count, next, kMaxPrecision);
      if (directive.precision < 0) directive.precision = -1;
    }
    ReadLength(p, directive);
    directive.conversion = *p;
    if (directive.conversion == 0) {
      out.append(start, p);  // an unfinished directive prints as written
      // `p` is on the terminator, so going on to the increment below would step past the end of
      // the format.
      break;
    }
    ++p;
    const bool known =
        std::u16string_view(u"sScdiuxXoeEfFgGp").find(directive.conversion) != std::u16string_view::npos;
    if (!known) {
      // An unknown conversion is copied as written and takes no value argument, though any '*'
      // before it has already taken its own.
      out.append(start, p);
      continue;
    }
    if (next >= count) continue;  // a missing argument prints nothing
    // The argument is used up even if its kind does not suit the conversion and nothing is
    // printed, so later directives stay matched to theirs.
    const FormatArg& arg = args[next++];
    switch (directive.conversion) {
      case u's':
      case u'S':
        AppendText(out, directive, arg);
        break;
      case u'c':
        AppendCharacter(out, directive, arg);
        break;
      case u'p':
        AppendPointer(out, directive, arg);
        break;
      case u'e':
      case u'E':
      case u'f':
      case u'F':
      case u'g':
      case u'G':
        AppendFloat(out, directive, arg);
        break;
      default:
        AppendInteger(out, directive, arg);
        break;
    }
  }
  return out;
}

}  // namespace ltv::platform
