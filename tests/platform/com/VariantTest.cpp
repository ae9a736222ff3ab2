// VARIANT ownership (clear, copy) and VariantChangeType.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "platform/com/ComApi.h"
#include "tests/platform/com/CountingUnknown.h"

namespace {

using ltv::test::CountingUnknown;

// Uses the stored length, not the terminator, so embedded nulls count too. A null BSTR reads as
// empty text: SysStringLen gives 0 for it, and the literal supplies a valid pointer. The view
// borrows the string and is valid only until the VARIANT is cleared or changed.
std::u16string_view TextOf(const VARIANT& v) {
  return std::u16string_view(v.bstrVal ? v.bstrVal : u"", SysStringLen(v.bstrVal));
}

// The caller owns the new string and has to release it with VariantClear.
VARIANT TextVariant(const char16_t* text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(text);
  return v;
}

// Puts a new reference to `object` into a VARIANT of type `type`.
VARIANT InterfaceVariant(VARTYPE type, CountingUnknown& object) {
  VARIANT v;
  VariantInit(&v);
  v.vt = type;
  // Clearing the VARIANT releases one reference, so it needs one of its own besides the test's. An
  // object passed here therefore goes from 1 to 2.
  object.AddRef();
  // Assigning through the matching member lets the compiler convert the object to the right
  // interface pointer.
  if (type == VT_DISPATCH) {
    v.pdispVal = &object;
  } else {
    v.punkVal = &object;
  }
  return v;
}

TEST(VariantTest, InitGivesEmpty) {
  VARIANT v;
  // Set to another type first, so that VT_EMPTY below cannot be a leftover of uninitialised
  // memory.
  v.vt = VT_I4;
  VariantInit(&v);
  EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(VariantTest, CopyOfTextIsDeepAndKeepsByteLength) {
  VARIANT source;
  VariantInit(&source);
  source.vt = VT_BSTR;
  // Three bytes are one and a half char16_t units. A copy made by character count would keep 3 / 2
  // = 1 character and lose the last byte.
  source.bstrVal = SysAllocStringByteLen("abc", 3);
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
  EXPECT_EQ(copy.vt, VT_BSTR);
  EXPECT_NE(copy.bstrVal, source.bstrVal);
  EXPECT_EQ(SysStringByteLen(copy.bstrVal), 3u);
  EXPECT_EQ(std::memcmp(copy.bstrVal, "abc", 3), 0);
  // The source is freed first; the copy must then still have its own string to free.
  EXPECT_EQ(VariantClear(&source), S_OK);
  EXPECT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(copy.vt, VT_EMPTY);
}

// The test's own reference makes 1, `source` makes 2 and `copy` makes 3; each VariantClear takes
// one off again.
TEST(VariantTest, InterfaceReferencesBalanceOverCopyAndClear) {
  for (VARTYPE type : {VT_UNKNOWN, VT_DISPATCH}) {
    SCOPED_TRACE(type);
    CountingUnknown object;
    VARIANT source = InterfaceVariant(type, object);
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    EXPECT_EQ(object.Count(), 3u);
    EXPECT_EQ(VariantClear(&copy), S_OK);
    EXPECT_EQ(object.Count(), 2u);
    EXPECT_EQ(VariantClear(&source), S_OK);
    EXPECT_EQ(object.Count(), 1u);
  }
}

TEST(VariantTest, CopyReleasesWhatTheDestinationHeld) {
  CountingUnknown old;
  CountingUnknown fresh;
  VARIANT destination = InterfaceVariant(VT_UNKNOWN, old);
  VARIANT source = InterfaceVariant(VT_UNKNOWN, fresh);
  // The old content must be released, not just overwritten: `old` goes from 2 to 1 and `fresh`
  // from 2 to 3.
  ASSERT_EQ(VariantCopy(&destination, &source), S_OK);
  EXPECT_EQ(old.Count(), 1u);
  EXPECT_EQ(fresh.Count(), 3u);
  VARIANT text = TextVariant(u"replaced");
  ASSERT_EQ(VariantCopy(&text, &source), S_OK);  // the BSTR is freed (the leak check sees it)
  EXPECT_EQ(fresh.Count(), 4u);
  // Three VARIANTs hold `fresh` at this point, so the three clears take it from 4 to 1.
  VariantClear(&text);
  VariantClear(&destination);
  VariantClear(&source);
  EXPECT_EQ(fresh.Count(), 1u);
}

// A copy that clears the destination first would free the string it is about to read. The
// unchanged pointer shows that the string was not even reallocated.
TEST(VariantTest, CopyOntoItselfChangesNothing) {
  VARIANT v = TextVariant(u"same");
  const BSTR before = v.bstrVal;
  EXPECT_EQ(VariantCopy(&v, &v), S_OK);
  EXPECT_EQ(v.bstrVal, before);
  EXPECT_EQ(TextOf(v), u"same");
  VariantClear(&v);
}

// A by-reference VARIANT owns nothing: copying duplicates just the pointer, and clearing leaves
// the target alone. That is why `source` needs no clear here.
TEST(VariantTest, ByReferenceValuesAreCopiedShallow) {
  LONG target = 5;
  VARIANT source;
  VariantInit(&source);
  source.vt = VT_BYREF | VT_I4;
  source.plVal = &target;
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
  EXPECT_EQ(copy.vt, VT_BYREF | VT_I4);
  EXPECT_EQ(copy.plVal, &target);
  EXPECT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(target, 5);
}

TEST(VariantTest, ArraysAreCopiedDeep) {
  VARIANT source;
  VariantInit(&source);
  source.vt = VT_ARRAY | VT_BSTR;
  source.parray = SafeArrayCreateVector(VT_BSTR, 0, 1);
  LONG index = 0;
  BSTR element = SysAllocString(u"item");
  ASSERT_EQ(SafeArrayPutElement(source.parray, &index, element), S_OK);
  SysFreeString(element);
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
  EXPECT_NE(copy.parray, source.parray);
  // Destroys the source array before the copy is read, so the text can only come from the copy's
  // own element.
  VariantClear(&source);
  BSTR copied = nullptr;
  ASSERT_EQ(SafeArrayGetElement(copy.parray, &index, &copied), S_OK);
  EXPECT_EQ(std::u16string_view(copied), u"item");
  // SafeArrayGetElement returned a separate string, which clearing the array does not free.
  SysFreeString(copied);
  VariantClear(&copy);
}

TEST(VariantTest, ClearOfLockedArrayFailsAndKeepsTheValue) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_I4;
  v.parray = SafeArrayCreateVector(VT_I4, 0, 2);
  ASSERT_EQ(SafeArrayLock(v.parray), S_OK);
  // A failed clear must keep both the type and the array pointer. With the type reset, the caller
  // could no longer unlock the array and try again, and it would leak.
  EXPECT_EQ(VariantClear(&v), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(v.vt, VT_ARRAY | VT_I4);
  ASSERT_EQ(SafeArrayUnlock(v.parray), S_OK);
  EXPECT_EQ(VariantClear(&v), S_OK);
}

TEST(VariantTest, InvalidTypesAreRefused) {
  VARIANT v;
  VariantInit(&v);
  // Set directly, with nothing allocated behind it, so the refused clear leaves nothing to free.
  v.vt = 0x7F;
  EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
  VARIANT copy;
  VariantInit(&copy);
  EXPECT_EQ(VariantCopy(&copy, &v), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantChangeType(&copy, &v, 0, VT_I4), DISP_E_BADVARTYPE);
}

// One VariantChangeType case: a source value, the target type and what should come out.
struct Value {
  // Decides which of the fields below counts; the others keep their defaults.
  VARTYPE vt;
  // Also carries VT_UI8 values as a bit pattern: -1 stands for 18446744073709551615.
  std::int64_t integer = 0;
  double real = 0;
  const char16_t* text = nullptr;
};
Value Int(VARTYPE vt, std::int64_t v) { return {vt, v}; }
// The 0 fills the place of `integer`, as the members are set by position.
Value Real(VARTYPE vt, double v) { return {vt, 0, v}; }
Value Text(const char16_t* v) { return {VT_BSTR, 0, 0, v}; }
// VARIANT_TRUE is -1, not 1, so a true value is stored and compared as -1.
Value Bool(bool v) { return {VT_BOOL, v ? VARIANT_TRUE : VARIANT_FALSE}; }
// For types without a payload, VT_EMPTY and VT_NULL.
Value Kind(VARTYPE vt) { return {vt}; }

// Builds a real VARIANT from a table value. The caller has to clear it, since a VT_BSTR value
// allocates its string.
VARIANT Make(const Value& value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = value.vt;
  switch (value.vt) {
    case VT_R4:
      // Narrowing turns 0.1 into the nearest float. The VT_R4 row that expects the text 0.1 thus
      // checks that the digits of the wider double do not show up.
      v.fltVal = static_cast<float>(value.real);
      break;
    case VT_R8:
    case VT_DATE:
      v.dblVal = value.real;
      break;
    case VT_BSTR:
      v.bstrVal = SysAllocString(value.text);
      break;
    case VT_UI8:
      v.ullVal = static_cast<std::uint64_t>(value.integer);
      break;
    default:
      v.llVal = value.integer;  // the low bytes carry every smaller integer on this host
      break;
  }
  return v;
}

// Compares type and payload. The type check is fatal and leaves the function, so a union member
// that does not match the type is never read. Needs a void return type for that.
void ExpectHolds(const VARIANT& actual, const Value& expected) {
  ASSERT_EQ(actual.vt, expected.vt);
  switch (expected.vt) {
    case VT_EMPTY:
    case VT_NULL:
      break;
    case VT_I1:
      EXPECT_EQ(actual.cVal, expected.integer);
      break;
    case VT_UI1:
      EXPECT_EQ(actual.bVal, expected.integer);
      break;
    case VT_I2:
      EXPECT_EQ(actual.iVal, expected.integer);
      break;
    case VT_UI2:
      EXPECT_EQ(actual.uiVal, expected.integer);
      break;
    case VT_BOOL:
      EXPECT_EQ(actual.boolVal, expected.integer);
      break;
    case VT_I4:
    case VT_INT:
      EXPECT_EQ(actual.lVal, expected.integer);
      break;
    case VT_UI4:
    case VT_UINT:
      EXPECT_EQ(actual.ulVal, expected.integer);
      break;
    case VT_I8:
      EXPECT_EQ(actual.llVal, expected.integer);
      break;
    case VT_UI8:
      // Undoes the signed storage of Value, so an expected -1 compares as the largest 64-bit
      // number.
      EXPECT_EQ(actual.ullVal, static_cast<std::uint64_t>(expected.integer));
      break;
    case VT_R4:
      EXPECT_EQ(actual.fltVal, static_cast<float>(expected.real));
      break;
    case VT_R8:
    case VT_DATE:
      // Exact equality works because the expected reals in the table, such as 3.25 and -1.25, have
      // exact binary forms.
      EXPECT_EQ(actual.dblVal, expected.real);
      break;
    case VT_BSTR:
      EXPECT_EQ(TextOf(actual), std::u16string_view(expected.text));
      break;
    default:
      // A table row with an expected type that has no case here fails instead of passing
      // unchecked.
      ADD_FAILURE() << "no comparison for type " << expected.vt;
  }
}

// A row of the table below. `flags` comes last with a default of 0, so just the rows that pass
// VARIANT_ALPHABOOL spell it out.
struct ChangeCase {
  Value source;
  VARTYPE target;
  HRESULT hr;
  Value expected;  // read only when hr is S_OK
  USHORT flags = 0;
};

// Named because the smallest value cannot be written as a plain literal: C++ reads the digits
// first, and 9223372036854775808 does not fit a signed 64-bit integer.
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// Many rows sit on a limit: 255 fits VT_UI1 and 256 overflows. Halves go to the even neighbour,
// 2.5 to 2 and 3.5 to 4. True becomes 255 as VT_UI1, the low byte of -1, although an integer -1
// overflows the unsigned types tested here. In dates the whole part picks the day and the fraction
// runs forward from midnight, even below zero: -1.25 is day -1, 1899-12-29, plus a quarter day,
// 06:00.
const ChangeCase kChangeCases[] = {
    // integers and their ranges
    {Int(VT_I4, 42), VT_BSTR, S_OK, Text(u"42")},
    {Int(VT_I4, -7), VT_R8, S_OK, Real(VT_R8, -7)},
    {Int(VT_I4, 255), VT_UI1, S_OK, Int(VT_UI1, 255)},
    {Int(VT_I4, 256), VT_UI1, DISP_E_OVERFLOW, {}},
    {Int(VT_I4, 70000), VT_I2, DISP_E_OVERFLOW, {}},
    {Int(VT_I4, -32768), VT_I2, S_OK, Int(VT_I2, -32768)},
    {Int(VT_I4, -1), VT_UI4, DISP_E_OVERFLOW, {}},
    {Int(VT_I4, -1), VT_UINT, DISP_E_OVERFLOW, {}},
    {Int(VT_UI2, 65535), VT_INT, S_OK, Int(VT_INT, 65535)},
    {Int(VT_I8, kInt64Min), VT_BSTR, S_OK, Text(u"-9223372036854775808")},
    {Int(VT_UI8, -1), VT_BSTR, S_OK, Text(u"18446744073709551615")},
    {Int(VT_UI8, -1), VT_I8, DISP_E_OVERFLOW, {}},
    {Int(VT_I8, 1LL << 40), VT_I4, DISP_E_OVERFLOW, {}},
    // reals round half to even and overflow
    {Real(VT_R8, 2.5), VT_I4, S_OK, Int(VT_I4, 2)},
    {Real(VT_R8, 3.5), VT_I4, S_OK, Int(VT_I4, 4)},
    {Real(VT_R8, -2.5), VT_I2, S_OK, Int(VT_I2, -2)},
    {Real(VT_R8, 1e10), VT_I4, DISP_E_OVERFLOW, {}},
    {Real(VT_R8, 9.3e18), VT_I8, DISP_E_OVERFLOW, {}},
    {Real(VT_R8, 1e39), VT_R4, DISP_E_OVERFLOW, {}},
    {Real(VT_R8, 0.1), VT_BSTR, S_OK, Text(u"0.1")},
    {Real(VT_R4, 0.1), VT_BSTR, S_OK, Text(u"0.1")},
    {Real(VT_R8, 1e21), VT_BSTR, S_OK, Text(u"1e+21")},
    {Real(VT_R8, -1234.5), VT_BSTR, S_OK, Text(u"-1234.5")},
    // text to numbers: strict, blanks allowed around
    {Text(u"  123\t"), VT_I4, S_OK, Int(VT_I4, 123)},
    {Text(u"+17"), VT_UI1, S_OK, Int(VT_UI1, 17)},
    {Text(u"12abc"), VT_I4, DISP_E_TYPEMISMATCH, {}},
    {Text(u""), VT_I4, DISP_E_TYPEMISMATCH, {}},
    {Text(u"1 2"), VT_I4, DISP_E_TYPEMISMATCH, {}},
    {Text(u"-"), VT_R8, DISP_E_TYPEMISMATCH, {}},
    {Text(u"99999999999"), VT_I4, DISP_E_OVERFLOW, {}},
    {Text(u"9223372036854775807"), VT_I8, S_OK, Int(VT_I8, kInt64Max)},
    {Text(u"-9223372036854775808"), VT_I8, S_OK, Int(VT_I8, kInt64Min)},
    {Text(u"-9223372036854775809"), VT_I8, DISP_E_OVERFLOW, {}},
    {Text(u"18446744073709551615"), VT_UI8, S_OK, Int(VT_UI8, -1)},
    {Text(u"18446744073709551616"), VT_UI8, DISP_E_OVERFLOW, {}},
    {Text(u"2.5"), VT_I4, S_OK, Int(VT_I4, 2)},
    {Text(u"3.25"), VT_R8, S_OK, Real(VT_R8, 3.25)},
    {Text(u"-1.5e3"), VT_R8, S_OK, Real(VT_R8, -1500)},
    {Text(u".5"), VT_R4, S_OK, Real(VT_R4, 0.5)},
    {Text(u"1,5"), VT_R8, DISP_E_TYPEMISMATCH, {}},
    {Text(u"inf"), VT_R8, DISP_E_TYPEMISMATCH, {}},
    {Text(u"1e400"), VT_R8, DISP_E_OVERFLOW, {}},
    {Text(u"1e-400"), VT_R8, S_OK, Real(VT_R8, 0)},
    {Text(u"3.5e38"), VT_R4, DISP_E_OVERFLOW, {}},
    {Text(u"\x0661"), VT_I4, DISP_E_TYPEMISMATCH, {}},
    // booleans
    {Bool(true), VT_BSTR, S_OK, Text(u"-1")},
    {Bool(false), VT_BSTR, S_OK, Text(u"0")},
    {Bool(true), VT_BSTR, S_OK, Text(u"True"), VARIANT_ALPHABOOL},
    {Bool(false), VT_BSTR, S_OK, Text(u"False"), VARIANT_ALPHABOOL},
    {Text(u"tRuE"), VT_BOOL, S_OK, Bool(true)},
    {Text(u" FALSE "), VT_BOOL, S_OK, Bool(false)},
    {Text(u"0"), VT_BOOL, S_OK, Bool(false)},
    {Text(u"-3"), VT_BOOL, S_OK, Bool(true)},
    {Text(u"yes"), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
    {Bool(true), VT_I4, S_OK, Int(VT_I4, -1)},
    {Bool(true), VT_UI1, S_OK, Int(VT_UI1, 255)},
    {Int(VT_I4, 5), VT_BOOL, S_OK, Bool(true)},
    {Real(VT_R8, 0), VT_BOOL, S_OK, Bool(false)},
    // empty and null
    {Kind(VT_EMPTY), VT_I4, S_OK, Int(VT_I4, 0)},
    {Kind(VT_EMPTY), VT_BSTR, S_OK, Text(u"")},
    {Kind(VT_EMPTY), VT_NULL, S_OK, Kind(VT_NULL)},
    {Kind(VT_NULL), VT_I4, DISP_E_TYPEMISMATCH, {}},
    {Kind(VT_NULL), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
    {Int(VT_I4, 1), VT_NULL, DISP_E_TYPEMISMATCH, {}},
    {Int(VT_I4, 1), VT_EMPTY, S_OK, Kind(VT_EMPTY)},
    // dates: days since 1899-12-30, the ISO-like text form
    {Real(VT_DATE, 36526.5), VT_BSTR, S_OK, Text(u"2000-01-01 12:00:00")},
    {Real(VT_DATE, 0), VT_BSTR, S_OK, Text(u"1899-12-30")},
    {Real(VT_DATE, -1.25), VT_BSTR, S_OK, Text(u"1899-12-29 06:00:00")},
    {Text(u"2000-01-01"), VT_DATE, S_OK, Real(VT_DATE, 36526)},
    {Text(u"1900-01-01T06:00"), VT_DATE, S_OK, Real(VT_DATE, 2.25)},
    {Text(u"1899-12-29 06:00:00"), VT_DATE, S_OK, Real(VT_DATE, -1.25)},
    {Text(u"2000-02-30"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
    {Text(u"01/02/2000"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
    {Int(VT_I4, 2), VT_DATE, S_OK, Real(VT_DATE, 2)},
    {Real(VT_R8, 1e7), VT_DATE, DISP_E_OVERFLOW, {}},
    {Real(VT_DATE, 2.75), VT_R8, S_OK, Real(VT_R8, 2.75)},
};

TEST(VariantChangeTypeTest, ConvertsAsTheTableSays) {
  for (std::size_t i = 0; i < std::size(kChangeCases); ++i) {
    const ChangeCase& c = kChangeCases[i];
    // One test runs all rows, so a failure message needs the row number and types to be traceable.
    SCOPED_TRACE(testing::Message()
                 << "case " << i << ": type " << c.source.vt << " to " << c.target);
    VARIANT source = Make(c.source);
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(VariantChangeType(&result, &source, c.flags, c.target), c.hr);
    if (c.hr == S_OK) {
      // A fatal failure in there returns only from ExpectHolds, so the clears below still run.
      ExpectHolds(result, c.expected);
    } else {
      // The result began as VT_EMPTY, and a failed conversion must not have touched it.
      EXPECT_EQ(result.vt, VT_EMPTY);
    }
    VariantClear(&result);
    VariantClear(&source);
  }
}

TEST(VariantChangeTypeTest, ConvertsInPlace) {
  VARIANT v = TextVariant(u"17");
  // Source and destination are the same VARIANT, so the text has to be read before it is freed,
  // and the number may only be stored after that.
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 17);
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_BSTR), S_OK);
  EXPECT_EQ(TextOf(v), u"17");
  VariantClear(&v);
}

TEST(VariantChangeTypeTest, FailureLeavesTheDestinationAlone) {
  VARIANT destination = TextVariant(u"keep");
  VARIANT source = TextVariant(u"abc");
  // The conversion has to be finished before the old value is cleared; otherwise "keep" would be
  // lost although the call failed.
  EXPECT_EQ(VariantChangeType(&destination, &source, 0, VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(TextOf(destination), u"keep");
  VariantClear(&destination);
  VariantClear(&source);
}

TEST(VariantChangeTypeTest, ReadsThroughReferences) {
  double value = 1.5;
  VARIANT source;
  VariantInit(&source);
  // The VARIANT holds only the address of `value`; the conversion has to follow it to reach 1.5.
  source.vt = VT_BYREF | VT_R8;
  source.pdblVal = &value;
  VARIANT result;
  VariantInit(&result);
  ASSERT_EQ(VariantChangeType(&result, &source, 0, VT_BSTR), S_OK);
  EXPECT_EQ(TextOf(result), u"1.5");
  VariantClear(&result);
  // By-reference types are no valid targets. `source` owns nothing and `result` is already
  // cleared, so no cleanup follows.
  EXPECT_EQ(VariantChangeType(&result, &source, 0, VT_BYREF | VT_I4), DISP_E_TYPEMISMATCH);
}

TEST(VariantChangeTypeTest, InterfacesConvertThroughQueryInterface) {
  CountingUnknown object(/*offersDispatch=*/false);
  VARIANT source = InterfaceVariant(VT_UNKNOWN, object);
  VARIANT result;
  VariantInit(&result);
  // The object refuses IDispatch, and the caller sees that as a type mismatch, not as
  // E_NOINTERFACE.
  EXPECT_EQ(VariantChangeType(&result, &source, 0, VT_DISPATCH), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(VariantChangeType(&result, &source, 0, VT_I4), DISP_E_TYPEMISMATCH);
  // Still the test's and the source's references: the failed conversions left none behind.
  EXPECT_EQ(object.Count(), 2u);

  CountingUnknown dispatch;
  VARIANT dispatchSource = InterfaceVariant(VT_DISPATCH, dispatch);
  // `result` is still empty after the two failures, so it can be reused without a clear. Its new
  // reference makes 3.
  ASSERT_EQ(VariantChangeType(&result, &dispatchSource, 0, VT_UNKNOWN), S_OK);
  EXPECT_EQ(result.vt, VT_UNKNOWN);
  EXPECT_EQ(dispatch.Count(), 3u);
  VariantClear(&result);
  VariantClear(&dispatchSource);
  VariantClear(&source);
  EXPECT_EQ(dispatch.Count(), 1u);
  EXPECT_EQ(object.Count(), 1u);
}

// Numbers use '.' whatever the C locale says; the test switches to a ',' locale when one is
// installed.
TEST(VariantChangeTypeTest, IgnoresTheCLocale) {
  // A null locale name only queries. The answer is copied because later setlocale calls may
  // overwrite the returned buffer.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  for (const char* name :
       {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8"}) {
    // Returns null and changes nothing if the locale is not installed. If none of them is, the
    // test runs in the current locale.
    if (std::setlocale(LC_ALL, name)) break;
  }
  VARIANT source;
  VariantInit(&source);
  source.vt = VT_R8;
  source.dblVal = 2.5;
  VARIANT text;
  VariantInit(&text);
  EXPECT_EQ(VariantChangeType(&text, &source, 0, VT_BSTR), S_OK);
  VARIANT back;
  VariantInit(&back);
  // Reads the text back while the locale is still switched, so both directions are checked.
  EXPECT_EQ(VariantChangeType(&back, &text, 0, VT_R8), S_OK);
  // The locale belongs to the whole process, so it is restored before the remaining checks. The
  // conversions above use EXPECT, since an ASSERT would return early and leave the locale switched
  // for later tests.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(TextOf(text), u"2.5");
  EXPECT_EQ(back.dblVal, 2.5);
  VariantClear(&text);
}

}  // namespace
