// JsonValue: literal texts of single values and the strict text-to-integer conversion.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "platform/com/ComApi.h"
#include "platform/data/IJsonValue.h"
#include "tests/platform/data/JsonTestSupport.h"

namespace ltv::test {
namespace {

// Feeds single values to the JsonValue component and compares the result code and the output.
// Integer parsing is driven by a table of IntegerCase rows, each holding a text, the expected
// result and the number left in the out parameter, which is 0 for a refused text. The other
// direction, from values to JSON literals, is checked call by call through one reused string.
struct IntegerCase {
  const char16_t* text;
  HRESULT expected;
  LONG value;
};

class JsonValueTextToLong : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(JsonValueTextToLong, AcceptsOnlyASignAndDigitsInRange) {
  ComPtr<IJsonValue> converter = NewComponent<IJsonValue>(CLSID_JsonValue);
  // The start value 99 is in no row, so a call that leaves the out parameter alone fails the
  // comparison.
  LONG value = 99;
  EXPECT_EQ(converter->TextToLong(Bstr(GetParam().text).Get(), &value), GetParam().expected);
  EXPECT_EQ(value, GetParam().value);
}

// The lowest LONG is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int.
// Twenty nines overflow even 64 bits, and U+FF11 is a fullwidth digit one, a digit to Unicode but
// not accepted here.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonValueTextToLong,
    ::testing::Values(IntegerCase{u"0", S_OK, 0}, IntegerCase{u"42", S_OK, 42},
                      IntegerCase{u"+42", S_OK, 42}, IntegerCase{u"-42", S_OK, -42},
                      IntegerCase{u"007", S_OK, 7},
                      IntegerCase{u"2147483647", S_OK, 2147483647},
                      IntegerCase{u"-2147483648", S_OK, -2147483647 - 1},
                      IntegerCase{u"2147483648", E_INVALIDARG, 0},
                      IntegerCase{u"-2147483649", E_INVALIDARG, 0},
                      IntegerCase{u"99999999999999999999", E_INVALIDARG, 0},
                      IntegerCase{u"", E_INVALIDARG, 0}, IntegerCase{u"-", E_INVALIDARG, 0},
                      IntegerCase{u"+-1", E_INVALIDARG, 0}, IntegerCase{u" 1", E_INVALIDARG, 0},
                      IntegerCase{u"1 ", E_INVALIDARG, 0}, IntegerCase{u"1.0", E_INVALIDARG, 0},
                      IntegerCase{u"1e3", E_INVALIDARG, 0}, IntegerCase{u"0x10", E_INVALIDARG, 0},
                      IntegerCase{u"12abc", E_INVALIDARG, 0},
                      IntegerCase{u"\uff11", E_INVALIDARG, 0}));

TEST(JsonValue, TextToLongOfNullIsRefused) {
  ComPtr<IJsonValue> converter = NewComponent<IJsonValue>(CLSID_JsonValue);
  LONG value = 5;
  EXPECT_EQ(converter->TextToLong(nullptr, &value), E_INVALIDARG);
  EXPECT_EQ(value, 0);
  // With both pointers null the result is E_POINTER, so the missing out parameter takes precedence
  // over the missing text.
  EXPECT_EQ(converter->TextToLong(nullptr, nullptr), E_POINTER);
}

TEST(JsonValue, WritesLiteralTexts) {
  ComPtr<IJsonValue> converter = NewComponent<IJsonValue>(CLSID_JsonValue);
  // The string is taken by reference: both arguments are evaluated before the body runs, so the
  // conversion has filled it by the time it is read, in whichever order they are evaluated.
  auto text = [](HRESULT hr, Bstr& value) {
    EXPECT_EQ(hr, S_OK);
    return value.ToUtf8();
  };
  Bstr out;
  EXPECT_EQ(text(converter->BooleanToText(VARIANT_TRUE, out.Put()), out), "true");
  // VARIANT_TRUE is -1, but 1 has to count as true as well.
  EXPECT_EQ(text(converter->BooleanToText(1, out.Put()), out), "true");
  EXPECT_EQ(text(converter->BooleanToText(VARIANT_FALSE, out.Put()), out), "false");
  EXPECT_EQ(text(converter->ShortToText(-32768, out.Put()), out), "-32768");
  // The float must be formatted as a float: widened to double first, 0.1f would print as
  // 0.10000000149011612.
  EXPECT_EQ(text(converter->FloatToText(0.1f, out.Put()), out), "0.1");
  EXPECT_EQ(text(converter->FloatToText(1000.0f, out.Put()), out), "1000");
  // Negative zero keeps its sign and gains a fraction, while 1000 is written without one.
  EXPECT_EQ(text(converter->FloatToText(-0.0f, out.Put()), out), "-0.0");
  EXPECT_EQ(text(converter->DoubleToText(1000.0, out.Put()), out), "1000");
  EXPECT_EQ(text(converter->DoubleToText(0.1, out.Put()), out), "0.1");
  EXPECT_EQ(text(converter->DoubleToText(1e300, out.Put()), out), "1e+300");
  EXPECT_EQ(text(converter->StringToText(Bstr(u"a\"\n").Get(), out.Put()), out), "\"a\\\"\\n\"");
  // JSON has no literal for infinity or NaN, so both are refused.
  EXPECT_EQ(converter->DoubleToText(std::numeric_limits<double>::infinity(), out.Put()),
            E_INVALIDARG);
  EXPECT_EQ(converter->FloatToText(std::numeric_limits<float>::quiet_NaN(), out.Put()),
            E_INVALIDARG);
  EXPECT_EQ(converter->DoubleToText(1.0, nullptr), E_POINTER);
}

}  // namespace
}  // namespace ltv::test
