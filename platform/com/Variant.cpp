// VARIANT lifetime (init, clear, deep copy) and the locale-independent type conversion.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "platform/com/ComApi.h"
#include "platform/com/VarTypes.h"
#include "platform/core/String.h"

namespace ltv::platform {

// VariantInit's work, for the calls inside this file.
static void ResetToEmpty(VARIANT& value) {
  // Nothing is released here, so a caller must already have freed or handed on whatever the
  // variant owned.
  value.vt = VT_EMPTY;
  value.wReserved1 = value.wReserved2 = value.wReserved3 = 0;
  // The two-pointer record member spans the value union, so no stale pointer stays behind the
  // empty type.
  value.brecVal = {nullptr, nullptr};
}

// Copies the value of `source` into `out` (uninitialised) so that `out` owns its own resources.
static HRESULT CopyValue(VARIANT& out, const VARIANT& source) {
  // The bitwise copy carries plain values and pointers alike; the cases below then replace or
  // count the pointers that would otherwise have two owners.
  out = source;
  // Tested before VT_ARRAY, since by-reference storage is not owned by the variant: both variants
  // then point at the same place, even for an array.
  if (source.vt & VT_BYREF) return S_OK;
  if (source.vt & VT_ARRAY) {
    // Cleared first so that `out` does not hold the source's array while the copy is made.
    out.parray = nullptr;
    const HRESULT hr = SafeArrayCopy(source.parray, &out.parray);
    if (FAILED(hr)) ResetToEmpty(out);
    return hr;
  }
  switch (source.vt) {
    case VT_BSTR:
      if (source.bstrVal) {
        // Copying by byte length keeps embedded zero characters and an odd last byte. A NULL
        // string stays NULL and still succeeds.
        out.bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(source.bstrVal),
                                            SysStringByteLen(source.bstrVal));
        if (!out.bstrVal) {
          ResetToEmpty(out);
          return E_OUTOFMEMORY;
        }
      }
      return S_OK;
    case VT_UNKNOWN:
      // Both variants share the object, and each must later release its own reference.
      if (source.punkVal) source.punkVal->AddRef();
      return S_OK;
    case VT_DISPATCH:
      if (source.pdispVal) source.pdispVal->AddRef();
      return S_OK;
    default:
      return S_OK;
  }
}

// A by-value view of `source` (by-reference values read through their pointer); the view
// borrows whatever the source points to.
static HRESULT ReadThrough(const VARIANT& source, VARIANT& out) {
  VariantInit(&out);
  if (!(source.vt & VT_BYREF)) {
    out = source;
    return S_OK;
  }
  if (!source.byref) return E_INVALIDARG;
  const VARTYPE type = source.vt & static_cast<VARTYPE>(~VT_BYREF);
  if (type == VT_VARIANT) {
    // Only one level is followed: a referenced variant that is itself by reference is refused.
    if (source.pvarVal->vt & VT_BYREF) return DISP_E_TYPEMISMATCH;
    out = *source.pvarVal;
    return S_OK;
  }
  out.vt = type;
  if (type & VT_ARRAY) {
    out.parray = *source.pparray;
    return S_OK;
  }
  // The width alone selects the copy, as `vt` already tells which union member the bits belong to.
  // A BSTR or interface pointer travels the same way, through the 4- or 8-byte case by pointer
  // size, and gains no reference.
  switch (ValueSize(type)) {
    case 1:
      out.bVal = *source.pbVal;
      return S_OK;
    case 2:
      out.iVal = *source.piVal;
      return S_OK;
    case 4:
      out.lVal = *source.plVal;
      return S_OK;
    case 8:
      out.llVal = *source.pllVal;
      return S_OK;
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

namespace {

// A conversion source reduced to one of a few kinds of value.
struct Scalar {
  // `s` serves Signed and Bool (1 or 0), `u` Unsigned, `d` Real and Date, and `text` Text; members
  // that do not belong to the kind keep their defaults.
  enum class Kind { Empty, Signed, Unsigned, Real, Bool, Text, Date } kind = Kind::Empty;
  std::int64_t s = 0;
  std::uint64_t u = 0;
  double d = 0;
  bool single = false;    // a VT_R4 source: its text is the shortest float form
  bool beyond64 = false;  // a whole-number text outside every 64-bit range
  // Borrowed from the source variant, so a Scalar must not outlive it. NULL reads as an empty
  // text.
  BSTR text = nullptr;
};

}  // namespace

// The brace lists fill Scalar by position, so the order of its members matters here. VT_NULL,
// VT_ERROR, VT_CY, arrays and interfaces give false, which Convert reports as DISP_E_TYPEMISMATCH.
static bool ToScalar(const VARIANT& v, Scalar& out) {
  using Kind = Scalar::Kind;
  switch (v.vt) {
    case VT_EMPTY:
      out.kind = Kind::Empty;
      return true;
    case VT_I1:
      out = {Kind::Signed, v.cVal};
      return true;
    case VT_I2:
      out = {Kind::Signed, v.iVal};
      return true;
    case VT_I4:
    case VT_INT:
      out = {Kind::Signed, v.lVal};
      return true;
    case VT_I8:
      out = {Kind::Signed, v.llVal};
      return true;
    case VT_UI1:
      out = {Kind::Unsigned, 0, v.bVal};
      return true;
    case VT_UI2:
      out = {Kind::Unsigned, 0, v.uiVal};
      return true;
    case VT_UI4:
    case VT_UINT:
      out = {Kind::Unsigned, 0, v.ulVal};
      return true;
    case VT_UI8:
      out = {Kind::Unsigned, 0, v.ullVal};
      return true;
    case VT_R4:
      out = {Kind::Real, 0, 0, v.fltVal, true};
      return true;
    case VT_R8:
      out = {Kind::Real, 0, 0, v.dblVal};
      return true;
    case VT_DATE:
      out = {Kind::Date, 0, 0, v.date};
      return true;
    case VT_BOOL:
      out = {Kind::Bool, v.boolVal != 0 ? 1 : 0};
      return true;
    case VT_BSTR:
      out.kind = Kind::Text;
      out.text = v.bstrVal;
      return true;
    default:
      return false;
  }
}

static bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The text without surrounding blanks, as ASCII; false when it holds any other character.
static bool TrimmedAscii(BSTR text, std::string& out) {
  // The length comes from the BSTR itself and not from a terminator, so an embedded zero reaches
  // the loop below and fails the text.
  std::u16string_view view(text ? text : u"", SysStringLen(text));
  while (!view.empty() && IsBlank(view.front())) view.remove_prefix(1);
  while (!view.empty() && IsBlank(view.back())) view.remove_suffix(1);
  out.clear();
  for (char16_t c : view) {
    if (c == 0 || c > 0x7F) return false;
    out.push_back(static_cast<char>(c));
  }
  return true;
}

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Parses a number text: an optional sign, digits with an optional '.' fraction and exponent.
// Whole numbers stay exact integers when they fit 64 bits. Gives DISP_E_TYPEMISMATCH for any
// other text and DISP_E_OVERFLOW beyond the double range.
static HRESULT ParseNumber(BSTR text, Scalar& out) {
  using Kind = Scalar::Kind;
  std::string s;
  if (!TrimmedAscii(text, s)) return DISP_E_TYPEMISMATCH;
  std::size_t i = 0;
  const bool negative = i < s.size() && s[i] == '-';
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  // Both from_chars calls start past the sign, because from_chars accepts no '+' and the integer
  // call reads into an unsigned type. The sign is put back afterwards.
  const std::size_t start = i;
  std::size_t intDigits = 0, fracDigits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++intDigits;
  const bool hasPoint = i < s.size() && s[i] == '.';
  if (hasPoint) {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++fracDigits;
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, while ".", "-" and a
  // blank text fail.
  if (intDigits + fracDigits == 0) return DISP_E_TYPEMISMATCH;
  bool hasExponent = false;
  std::int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    hasExponent = true;
    ++i;
    const bool expNegative = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    if (i >= s.size() || !IsDigit(s[i])) return DISP_E_TYPEMISMATCH;
    while (i < s.size() && IsDigit(s[i])) {
      // Further digits are skipped once the value reaches 100000, which keeps it below 1000000
      // however long the text is, so it cannot overflow.
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
      ++i;
    }
    if (expNegative) exponent = -exponent;
  }
  if (i != s.size()) return DISP_E_TYPEMISMATCH;

  // Only plain digits take the exact path; "1e3" and "5.0" become Real although they are whole.
  if (!hasPoint && !hasExponent) {
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(s.data() + start, s.data() + s.size(), magnitude);
    if (ec == std::errc() && end == s.data() + s.size()) {
      // The magnitude of INT64_MIN, one more than INT64_MAX. It cannot be reached by negating a
      // positive int64, so the code below picks INT64_MIN by name.
      constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
      if (!negative && magnitude <= static_cast<std::uint64_t>(INT64_MAX)) {
        out = {Kind::Signed, static_cast<std::int64_t>(magnitude)};
        return S_OK;
      }
      if (!negative) {
        out = {Kind::Unsigned, 0, magnitude};
        return S_OK;
      }
      if (magnitude <= kMinMagnitude) {
        out = {Kind::Signed,
               magnitude == kMinMagnitude ? INT64_MIN : -static_cast<std::int64_t>(magnitude)};
        return S_OK;
      }
    }
  }
  // Reached by fractions, exponents and whole numbers that fit neither 64-bit type.
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data() + start, s.data() + s.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Tiny values become zero; only a large magnitude overflows.
    std::size_t firstNonZero = start;
    while (firstNonZero < s.size() && (s[firstNonZero] == '0' || s[firstNonZero] == '.')) {
      ++firstNonZero;
    }
    // The distance from the first non-zero digit to the decimal point, plus the exponent, tells
    // large from tiny. "0.001e400" gives 1 - 4 + 400 = 397 and overflows; "1e-400" gives 1 - 0 -
    // 400 = -399 and becomes 0.
    const std::size_t pointAt = hasPoint ? s.find('.', start) : start + intDigits;
    const std::int64_t magnitude =
        static_cast<std::int64_t>(pointAt) - static_cast<std::int64_t>(firstNonZero) + exponent;
    if (magnitude > 0) return DISP_E_OVERFLOW;
    value = 0;
  } else if (ec != std::errc() || end != s.data() + s.size()) {
    return DISP_E_TYPEMISMATCH;
  }
  out = {Kind::Real, 0, 0, negative ? -value : value};
  out.beyond64 = !hasPoint && !hasExponent;
  return S_OK;
}

// DATE: days since 1899-12-30; the fraction, taken without sign, is the time of day.
constexpr std::int64_t kDateEpochDays = -25569;  // 1899-12-30 counted from 1970-01-01
constexpr double kMinDate = -657434.0;           // 0100-01-01
constexpr double kMaxDate = 2958466.0;           // 10000-01-01, excluded

// Counts days from 1970-01-01 in the Gregorian calendar. Years start in March here, so the leap
// day falls last and one formula covers the month lengths. For 1970-01-01, y becomes 1969, era 4,
// yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
static std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  // Integer division truncates toward zero, so a negative year is shifted first to get the floor,
  // which keeps yoe within 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, on the same March-based years. Day 0 gives era 4, doe 135080, yoe
// 369, doy 306 and mp 10, which is January; the last line then moves January and February on to
// the next year, here 1970.
static void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Taking out the leap days passed so far leaves years of 365 days. The last term acts only on
  // day 146096, the final day of the era, which would otherwise land in year 400 instead of 399.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

// Takes exactly `digits` digits and moves `i` past them. Callers ask for at most four, so `out`
// cannot overflow.
static bool ReadField(const std::string& s, std::size_t& i, std::size_t digits, unsigned& out) {
  out = 0;
  for (std::size_t k = 0; k < digits; ++k, ++i) {
    if (i >= s.size() || !IsDigit(s[i])) return false;
    out = out * 10 + static_cast<unsigned>(s[i] - '0');
  }
  return true;
}

static bool Expect(const std::string& s, std::size_t& i, char c) {
  if (i >= s.size() || s[i] != c) return false;
  ++i;
  return true;
}

// Reads "YYYY-MM-DD", optionally followed by ' ' or 'T' and "HH:MM" or "HH:MM:SS".
static HRESULT ParseDate(BSTR text, double& out) {
  std::string s;
  if (!TrimmedAscii(text, s)) return DISP_E_TYPEMISMATCH;
  std::size_t i = 0;
  unsigned year, month, day, hour = 0, minute = 0, second = 0;
  if (!ReadField(s, i, 4, year) || !Expect(s, i, '-') || !ReadField(s, i, 2, month) ||
      !Expect(s, i, '-') || !ReadField(s, i, 2, day)) {
    return DISP_E_TYPEMISMATCH;
  }
  // A bare date means midnight. Once a separator follows, hours and minutes are both required and
  // only the seconds may be left out.
  if (i < s.size()) {
    if (s[i] != ' ' && s[i] != 'T') return DISP_E_TYPEMISMATCH;
    ++i;
    if (!ReadField(s, i, 2, hour) || !Expect(s, i, ':') || !ReadField(s, i, 2, minute)) {
      return DISP_E_TYPEMISMATCH;
    }
    if (i < s.size() && (!Expect(s, i, ':') || !ReadField(s, i, 2, second))) {
      return DISP_E_TYPEMISMATCH;
    }
    if (i != s.size()) return DISP_E_TYPEMISMATCH;
  }
  // The day has no upper limit here because the round trip below catches it: 2023-02-30 comes back
  // as March 2.
  if (year < 100 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) {
    return DISP_E_TYPEMISMATCH;
  }
  const std::int64_t days = DaysFromCivil(year, month, day);
  std::int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  if (m != month || d != day) return DISP_E_TYPEMISMATCH;  // such as February 30
  const double dayNumber = static_cast<double>(days - kDateEpochDays);
  const double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  // The time moves the number away from zero on both sides. 1899-12-29 06:00 is day -1 plus a
  // quarter of a day, stored as -1.25 and not -0.75.
  out = dayNumber < 0 ? dayNumber - time : dayNumber + time;
  return S_OK;
}

// "YYYY-MM-DD", with " HH:MM:SS" when the time of day is not midnight.
static std::string FormatDate(double date) {
  // Truncating, not flooring, fits the sign rule of negative dates: -1.25 splits into day -1 and
  // 0.25, which prints as 1899-12-29 06:00:00.
  double whole = std::trunc(date);
  // Most times of day have no exact binary fraction, so the nearest second is taken; cutting off
  // could show one second too few.
  std::int64_t seconds = std::llround(std::fabs(date - whole) * 86400.0);
  if (seconds >= 86400) {
    seconds = 0;
    whole += date < 0 ? -1 : 1;
  }
  std::int64_t y;
  unsigned m, d;
  CivilFromDays(static_cast<std::int64_t>(whole) + kDateEpochDays, y, m, d);
  std::string text = std::to_string(y);
  // Pads the year to four digits, as ParseDate requires: 100 becomes "0100".
  text.insert(0, text.size() < 4 ? 4 - text.size() : 0, '0');
  auto two = [&text](std::int64_t v) {
    text.push_back(static_cast<char>('0' + v / 10));
    text.push_back(static_cast<char>('0' + v % 10));
  };
  text.push_back('-');
  two(m);
  text.push_back('-');
  two(d);
  if (seconds != 0) {
    text.push_back(' ');
    two(seconds / 3600);
    text.push_back(':');
    two(seconds / 60 % 60);
    text.push_back(':');
    two(seconds % 60);
  }
  return text;
}

// The numeric value of a source for a numeric target (text parsed, booleans as -1 and 0).
static HRESULT ToNumber(const Scalar& in, Scalar& out) {
  using Kind = Scalar::Kind;
  switch (in.kind) {
    case Kind::Empty:
      out = {Kind::Signed, 0};
      return S_OK;
    case Kind::Bool:
      out = {Kind::Signed, in.s ? -1 : 0};
      return S_OK;
    case Kind::Date:
      out = {Kind::Real, 0, 0, in.d};
      return S_OK;
    case Kind::Text:
      // The only case that can fail. A NULL or blank text has no digits and is a type mismatch,
      // unlike VT_EMPTY, which counts as 0.
      return ParseNumber(in.text, out);
    default:
      out = in;
      return S_OK;
  }
}

namespace {

struct IntegerTarget {
  VARTYPE type;
  int bits;
  bool isSigned;
};

}  // namespace

// NULL means that `type` is no integer type, which sends Convert on to its other targets. The
// result points into a static table.
static const IntegerTarget* FindIntegerTarget(VARTYPE type) {
  static constexpr IntegerTarget kTargets[] = {
      {VT_I1, 8, true},     {VT_I2, 16, true},   {VT_I4, 32, true},   {VT_INT, 32, true},
      {VT_I8, 64, true},    {VT_UI1, 8, false},  {VT_UI2, 16, false}, {VT_UI4, 32, false},
      {VT_UINT, 32, false}, {VT_UI8, 64, false},
  };
  for (const IntegerTarget& target : kTargets) {
    if (target.type == type) return &target;
  }
  return nullptr;
}

static HRESULT ToInteger(const Scalar& in, const IntegerTarget& target, VARIANT& out) {
  using Kind = Scalar::Kind;
  Scalar number;
  const HRESULT hr = ToNumber(in, number);
  if (FAILED(hr)) return hr;
  // A true boolean is all bits set, also in an unsigned target.
  const bool allOnes = in.kind == Kind::Bool && in.s != 0 && !target.isSigned;
  // For 8 bits the limits are -128 to 127 signed and 0 to 255 unsigned. The 64-bit limits are
  // spelled out because shifting a 64-bit value by 64 is undefined.
  const std::int64_t minimum = !target.isSigned    ? 0
                               : target.bits == 64 ? INT64_MIN
                                                   : -(std::int64_t{1} << (target.bits - 1));
  const std::uint64_t maximum =
      target.bits == 64 ? (target.isSigned ? static_cast<std::uint64_t>(INT64_MAX) : UINT64_MAX)
                        : (std::uint64_t{1} << (target.bits - (target.isSigned ? 1 : 0))) - 1;
  std::uint64_t bits = 0;
  if (allOnes) {
    bits = maximum;
  } else if (number.kind == Kind::Signed) {
    // The sign is tested before the cast, which would turn a negative value into a huge unsigned
    // one.
    if (number.s < minimum || (number.s > 0 && static_cast<std::uint64_t>(number.s) > maximum)) {
      return DISP_E_OVERFLOW;
    }
    bits = static_cast<std::uint64_t>(number.s);
  } else if (number.kind == Kind::Unsigned) {
    if (number.u > maximum) return DISP_E_OVERFLOW;
    bits = number.u;
  } else if (number.beyond64) {
    return DISP_E_OVERFLOW;  // its double could round onto a limit
  } else {
    // Halves round to the even neighbour (the default rounding mode).
    const double rounded = std::nearbyint(number.d);
    // Both bounds are exact as doubles, while INT64_MAX and UINT64_MAX are not, hence the
    // exclusive upper bound. For VT_I1, 126.5 rounds to 126 and passes; 127.5 rounds to 128 and
    // overflows.
    const double low = static_cast<double>(minimum);
    const double highExclusive = std::ldexp(1.0, target.bits - (target.isSigned ? 1 : 0));
    // Written as a negation so that NaN, which fails both comparisons, is refused as well.
    if (!(rounded >= low && rounded < highExclusive)) return DISP_E_OVERFLOW;
    // Converting a double of -1 or less straight to an unsigned type is undefined, so negative
    // values go through int64.
    bits = rounded < 0 ? static_cast<std::uint64_t>(static_cast<std::int64_t>(rounded))
                       : static_cast<std::uint64_t>(rounded);
  }
  out.vt = target.type;
  // The narrower cases below write only part of these eight bytes.
  out.ullVal = 0;
  switch (target.bits) {
    // The unsigned members serve signed targets too: -1 for VT_I1 is stored as 0xFF and reads back
    // as -1 through cVal.
    case 8:
      out.bVal = static_cast<BYTE>(bits);
      break;
    case 16:
      out.uiVal = static_cast<USHORT>(bits);
      break;
    case 32:
      out.ulVal = static_cast<ULONG>(bits);
      break;
    default:
      out.ullVal = bits;
      break;
  }
  return S_OK;
}

static HRESULT ToDouble(const Scalar& in, double& out) {
  using Kind = Scalar::Kind;
  Scalar number;
  const HRESULT hr = ToNumber(in, number);
  if (FAILED(hr)) return hr;
  switch (number.kind) {
    case Kind::Signed:
      out = static_cast<double>(number.s);
      return S_OK;
    case Kind::Unsigned:
      out = static_cast<double>(number.u);
      return S_OK;
    default:
      out = number.d;
      return S_OK;
  }
}

static HRESULT ToBool(const Scalar& in, VARIANT& out) {
  using Kind = Scalar::Kind;
  bool value = false;
  // The two words are tried first, in any ASCII case; other text must parse as a number. So "0.0"
  // is false, "2" is true and "yes" is a mismatch.
  if (in.kind == Kind::Text) {
    std::string s;
    if (!TrimmedAscii(in.text, s)) return DISP_E_TYPEMISMATCH;
    for (char& c : s) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (s == "true" || s == "false") {
      value = s == "true";
    } else {
      double number = 0;
      const HRESULT hr = ToDouble(in, number);
      if (FAILED(hr)) return hr;
      value = number != 0;
    }
  } else if (in.kind == Kind::Bool) {
    value = in.s != 0;
  } else {
    double number = 0;
    const HRESULT hr = ToDouble(in, number);
    if (FAILED(hr)) return hr;
    value = number != 0;
  }
  out.vt = VT_BOOL;
  out.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

static HRESULT AsciiBstr(std::string_view text, VARIANT& out) {
  std::u16string wide(text.begin(), text.end());
  // `vt` is set only after the allocation succeeds, so on failure `out` stays VT_EMPTY with
  // nothing to free.
  out.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  if (!out.bstrVal) return E_OUTOFMEMORY;
  out.vt = VT_BSTR;
  return S_OK;
}

template <class T>
static std::string ShortestText(T value) {
  // to_chars ignores the locale and gives the shortest text that parses back to the same value,
  // which fits this buffer for the floats, doubles and 64-bit integers passed here.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

static HRESULT ToText(const Scalar& in, USHORT flags, VARIANT& out) {
  using Kind = Scalar::Kind;
  switch (in.kind) {
    case Kind::Empty:
      return AsciiBstr("", out);
    case Kind::Signed:
      return AsciiBstr(ShortestText(in.s), out);
    case Kind::Unsigned:
      return AsciiBstr(ShortestText(in.u), out);
    case Kind::Real:
      // A VT_R4 value goes back to float before printing: 0.1f gives "0.1", while its widened
      // double would give "0.10000000149011612".
      return AsciiBstr(in.single ? ShortestText(static_cast<float>(in.d)) : ShortestText(in.d),
                       out);
    case Kind::Bool:
      if (flags & VARIANT_ALPHABOOL) return AsciiBstr(in.s ? "True" : "False", out);
      return AsciiBstr(in.s ? "-1" : "0", out);
    case Kind::Date:
      if (!(in.d >= kMinDate && in.d < kMaxDate)) return DISP_E_OVERFLOW;
      return AsciiBstr(FormatDate(in.d), out);
    case Kind::Text:
      break;
  }
  return DISP_E_TYPEMISMATCH;
}

static HRESULT ConvertInterface(const VARIANT& in, VARTYPE type, VARIANT& out) {
  IUnknown* object = in.vt == VT_DISPATCH ? in.pdispVal : in.punkVal;
  out.vt = type;
  out.punkVal = nullptr;
  // A NULL pointer becomes a NULL pointer of the new type, with success.
  if (!object) return S_OK;
  void* result = nullptr;
  // QueryInterface returns a counted reference, which `out` then owns; the source keeps its own.
  const HRESULT hr =
      object->QueryInterface(type == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &result);
  if (FAILED(hr)) {
    out.vt = VT_EMPTY;
    return hr == E_NOINTERFACE ? DISP_E_TYPEMISMATCH : hr;
  }
  if (type == VT_DISPATCH) {
    out.pdispVal = static_cast<IDispatch*>(result);
  } else {
    out.punkVal = static_cast<IUnknown*>(result);
  }
  return S_OK;
}

// Converts a by-value source of another type into `out` (VT_EMPTY on entry).
static HRESULT Convert(const VARIANT& in, USHORT flags, VARTYPE type, VARIANT& out) {
  // Any source may become VT_EMPTY; its value is simply not carried over.
  if (type == VT_EMPTY) return S_OK;
  if (type == VT_NULL) {
    if (in.vt != VT_EMPTY) return DISP_E_TYPEMISMATCH;
    out.vt = VT_NULL;
    return S_OK;
  }
  const bool interfaces = type == VT_UNKNOWN || type == VT_DISPATCH;
  if (interfaces && (in.vt == VT_UNKNOWN || in.vt == VT_DISPATCH)) {
    return ConvertInterface(in, type, out);
  }
  Scalar scalar;
  // An interface target accepts only the interface sources handled above, never a scalar.
  if (interfaces || !ToScalar(in, scalar)) return DISP_E_TYPEMISMATCH;
  if (const IntegerTarget* target = FindIntegerTarget(type)) return ToInteger(scalar, *target, out);
  double number = 0;
  switch (type) {
    case VT_BOOL:
      return ToBool(scalar, out);
    case VT_BSTR:
      return ToText(scalar, flags, out);
    case VT_R4: {
      const HRESULT hr = ToDouble(scalar, number);
      if (FAILED(hr)) return hr;
      const auto single = static_cast<float>(number);
      // A finite double too large for a float, such as 1e300, overflows, while a source that is
      // already infinite passes.
      if (std::isinf(single) && !std::isinf(number)) return DISP_E_OVERFLOW;
      out.vt = VT_R4;
      out.fltVal = single;
      return S_OK;
    }
    case VT_R8: {
      const HRESULT hr = ToDouble(scalar, number);
      if (FAILED(hr)) return hr;
      out.vt = VT_R8;
      out.dblVal = number;
      return S_OK;
    }
    case VT_DATE: {
      // Text must have the date form, so "2.5" is a mismatch, while the number 2.5 is taken as
      // 1900-01-01 12:00.
      const HRESULT hr = scalar.kind == Scalar::Kind::Text ? ParseDate(scalar.text, number)
                                                           : ToDouble(scalar, number);
      if (FAILED(hr)) return hr;
      if (!(number >= kMinDate && number < kMaxDate)) return DISP_E_OVERFLOW;
      out.vt = VT_DATE;
      out.date = number;
      return S_OK;
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

}  // namespace ltv::platform

using namespace ltv::platform;

extern "C" {

// Meant for uninitialised memory: it overwrites without releasing, so a variant that owns
// something needs VariantClear instead.
void VariantInit(VARIANT* value) {
  if (value) ResetToEmpty(*value);
}

HRESULT VariantClear(VARIANT* value) {
  if (!value) return E_INVALIDARG;
  // The common plain types first; everything else is checked in full.
  switch (value->vt) {
    case VT_EMPTY:
    case VT_I4:
    case VT_BOOL:
      break;
    case VT_BSTR:
      SysFreeString(value->bstrVal);
      break;
    case VT_UNKNOWN:
      if (value->punkVal) value->punkVal->Release();
      break;
    case VT_DISPATCH:
      if (value->pdispVal) value->pdispVal->Release();
      break;
    default:
      if (!IsValidVariantType(value->vt)) return DISP_E_BADVARTYPE;
      // Only an array held by value is destroyed; with VT_BYREF set, the storage belongs to
      // someone else and is left alone.
      if ((value->vt & (VT_ARRAY | VT_BYREF)) == VT_ARRAY) {
        const HRESULT hr = SafeArrayDestroy(value->parray);
        // Returning before the reset leaves the variant still holding its array.
        if (FAILED(hr)) return hr;
      }
      break;
  }
  ResetToEmpty(*value);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* destination, const VARIANT* source) {
  if (!destination || !source) return E_INVALIDARG;
  if (destination == source) return S_OK;
  if (!IsValidVariantType(source->vt)) return DISP_E_BADVARTYPE;
  VARIANT copy;
  // The copy is complete before the destination is touched, so a failure here leaves the
  // destination as it was.
  HRESULT hr = CopyValue(copy, *source);
  if (FAILED(hr)) return hr;
  hr = VariantClear(destination);
  if (FAILED(hr)) {
    // The copy already owns its resources, which would leak if it were just dropped.
    VariantClear(&copy);
    return hr;
  }
  *destination = copy;
  return S_OK;
}

HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, USHORT flags, VARTYPE type) {
  if (!destination || !source) return E_INVALIDARG;
  if (!IsValidVariantType(source->vt) || !IsValidVariantType(type)) return DISP_E_BADVARTYPE;
  if (type & VT_BYREF) return DISP_E_TYPEMISMATCH;
  // This view borrows from the source and is deliberately not cleared; clearing it would free
  // strings or release objects the source still owns.
  VARIANT value;
  HRESULT hr = ReadThrough(*source, value);
  if (FAILED(hr)) return hr;
  VARIANT result;
  VariantInit(&result);
  // Equal types are copied, which also covers types Convert has no case for, such as VT_CY or an
  // array of the same element type.
  hr = value.vt == type ? CopyValue(result, value) : Convert(value, flags, type, result);
  // A failed conversion leaves `result` owning nothing, and the destination is still untouched.
  if (FAILED(hr)) return hr;
  // The result owns its own copy, so clearing the destination is safe even when it is the source.
  hr = VariantClear(destination);
  if (FAILED(hr)) {
    VariantClear(&result);
    return hr;
  }
  *destination = result;
  return S_OK;
}

}  // extern "C"
