// JsonObject: text round trips, typed lookups, live nested handles, numbers, escapes, limits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/data/IJsonArray.h"
#include "platform/data/IJsonObject.h"
#include "platform/data/IJsonValue.h"
#include "platform/data/JsonErrors.h"
#include "tests/platform/data/JsonTestSupport.h"

namespace ltv::test {
namespace {

// `out` is the exact text expected after one parse and one write, and it differs from `in`
// wherever the writer has a form of its own.
struct RoundTrip {
  const char* in;
  const char* out;
};

class JsonObjectRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(JsonObjectRoundTrip, WritesTheTextBack) {
  ComPtr<IJsonObject> object = ParseObject(GetParam().in);
  EXPECT_EQ(TextOf(object.Get()), GetParam().out);
}

// Whitespace goes, a whole double loses its fraction (1000.0 becomes 1000), and exponents get a
// sign and at least two digits (1.5E-7 becomes 1.5e-07). Escaped letters come back as UTF-8, while
// control characters stay escaped. A repeated name keeps its first place and takes its last value:
// {"d":1,"x":0,"d":2} becomes {"d":2,"x":0}.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonObjectRoundTrip,
    ::testing::Values(
        RoundTrip{R"({"zeta":1,"alpha":2,"mid":3})", R"({"zeta":1,"alpha":2,"mid":3})"},
        RoundTrip{" {\n \"a\" : [ 1 , {\"b\" : null} , [] ] ,\t\"c\":{} } ",
                  R"({"a":[1,{"b":null},[]],"c":{}})"},
        RoundTrip{R"({"t":true,"f":false})", R"({"t":true,"f":false})"},
        RoundTrip{R"({"n":1000})", R"({"n":1000})"},
        RoundTrip{R"({"n":1000.0})", R"({"n":1000})"},
        RoundTrip{R"({"n":0.1})", R"({"n":0.1})"},
        RoundTrip{R"({"n":1e300})", R"({"n":1e+300})"},
        RoundTrip{R"({"n":-0.0})", R"({"n":-0.0})"},
        RoundTrip{R"({"n":-0})", R"({"n":0})"},
        RoundTrip{R"({"n":1.5E-7})", R"({"n":1.5e-07})"},
        RoundTrip{R"({"n":9223372036854775807})", R"({"n":9223372036854775807})"},
        RoundTrip{R"({"n":-9223372036854775808})", R"({"n":-9223372036854775808})"},
        RoundTrip{R"({"n":18446744073709551615})", R"({"n":18446744073709551615})"},
        RoundTrip{R"({"n":123456789.125})", R"({"n":123456789.125})"},
        RoundTrip{R"({"s":"\u00e9\u4e2d\ud83d\ude00"})", "{\"s\":\"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\"}"},
        RoundTrip{R"({"s":"q\"b\\s\/n\n\u0001\u001f\t"})", R"({"s":"q\"b\\s/n\n\u0001\u001f\t"})"},
        RoundTrip{R"({"s":"nul\u0000end"})", R"({"s":"nul\u0000end"})"},
        RoundTrip{R"({"d":1,"x":0,"d":2})", R"({"d":2,"x":0})"},
        RoundTrip{R"({"":"empty name","A":1,"a":2})", R"({"":"empty name","A":1,"a":2})"},
        RoundTrip{"\xEF\xBB\xBF{\"bom\":1}", R"({"bom":1})"},
        RoundTrip{R"({"a":{"x":1,"y":[1,{"z":2,"z":3},[4,[5]],6],"x":7},"b":[{},{"c":[]}],"e":8})",
                  R"({"a":{"x":7,"y":[1,{"z":3},[4,[5]],6]},"b":[{},{"c":[]}],"e":8})"},
        RoundTrip{R"({"o":{"p":{"q":1}},"r":[2],"o":[3,{"s":4}]})", R"({"o":[3,{"s":4}],"r":[2]})"},
        RoundTrip{R"({"k":[[],[[]],{},[{}]],"l":{"m":{},"n":[]}})",
                  R"({"k":[[],[[]],{},[{}]],"l":{"m":{},"n":[]}})"}));

TEST(JsonObject, IndentedTextReadsBackToTheSameObject) {
  ComPtr<IJsonObject> object = ParseObject(R"({"a":[1,{"b":"c"}],"e":{}})");
  Bstr indented;
  // Format 1 indents by two spaces and leaves an empty object as {} on its line.
  ASSERT_EQ(object->ToText(1, indented.Put()), S_OK);
  EXPECT_EQ(indented.ToUtf8(),
            "{\n  \"a\": [\n    1,\n    {\n      \"b\": \"c\"\n    }\n  ],\n  \"e\": {}\n}");
  // Both sides go through the compact writer, so only the contents are compared and not the
  // layout.
  EXPECT_EQ(TextOf(ParseObject(indented.ToUtf8()).Get()), TextOf(object.Get()));
  Bstr refused;
  // A format value that is not known is refused instead of falling back to another layout.
  EXPECT_EQ(object->ToText(2, refused.Put()), E_INVALIDARG);
}

TEST(JsonObject, MembersKeepTheOrderOfAddingAndReplaceInPlace) {
  ComPtr<IJsonObject> object = NewJsonObject();
  EXPECT_EQ(object->AddString(Bstr(u"second").Get(), Bstr(u"").Get()), S_OK);
  EXPECT_EQ(object->AddLong(Bstr(u"first").Get(), 1), S_OK);
  EXPECT_EQ(object->AddBoolean(Bstr(u"third").Get(), VARIANT_TRUE), S_OK);
  // The name already exists, so its value changes from a string to a number in the first place,
  // ahead of "first".
  EXPECT_EQ(object->AddLong(Bstr(u"second").Get(), 2), S_OK);
  EXPECT_EQ(TextOf(object.Get()), R"({"second":2,"first":1,"third":true})");

  EXPECT_EQ(object->RemoveMember(Bstr(u"second").Get()), S_OK);
  // Removing an absent name gives S_FALSE, which is a success code: a caller testing with FAILED
  // sees no error.
  EXPECT_EQ(object->RemoveMember(Bstr(u"second").Get()), S_FALSE);
  // The earlier removal gave up the old place, so "second" now lands behind "third".
  EXPECT_EQ(object->AddNull(Bstr(u"second").Get()), S_OK);
  // 1LL << 40 is 1099511627776, beyond the range of a 32-bit LONG.
  EXPECT_EQ(object->AddInt64(Bstr(u"big").Get(), 1LL << 40), S_OK);
  EXPECT_EQ(TextOf(object.Get()), R"({"first":1,"third":true,"second":null,"big":1099511627776})");
  LONG count = 0;
  EXPECT_EQ(object->get_MemberCount(&count), S_OK);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(object->Clear(), S_OK);
  EXPECT_EQ(TextOf(object.Get()), "{}");
}

TEST(JsonObject, ObjectsAndArraysFilledAfterAddingShowInTheText) {
  ComPtr<IJsonObject> root = NewJsonObject();
  ComPtr<IJsonObject> child = NewJsonObject();
  ComPtr<IJsonArray> list = NewJsonArray();
  // Both are attached while still empty. Everything written to them below must reach the root's
  // text, which requires the tree to share their nodes.
  ASSERT_EQ(root->AddObject(Bstr(u"child").Get(), child.Get()), S_OK);
  ASSERT_EQ(root->AddArray(Bstr(u"list").Get(), list.Get()), S_OK);
  ComPtr<IJsonArray> fresh;
  ASSERT_EQ(root->AddNewArray(Bstr(u"fresh").Get(), fresh.Put()), S_OK);
  ComPtr<IJsonObject> made;
  ASSERT_EQ(root->AddNewObject(Bstr(u"made").Get(), made.Put()), S_OK);

  EXPECT_EQ(child->AddString(Bstr(u"name").Get(), Bstr(u"late").Get()), S_OK);
  // The same rule one level deeper: the element is filled after it joined a list that is itself
  // already in the root.
  ComPtr<IJsonObject> element = NewJsonObject();
  EXPECT_EQ(list->AddObject(element.Get()), S_OK);
  EXPECT_EQ(element->AddLong(Bstr(u"id").Get(), 7), S_OK);
  EXPECT_EQ(fresh->AddString(Bstr(u"x").Get()), S_OK);
  EXPECT_EQ(made->AddBoolean(Bstr(u"ok").Get(), VARIANT_FALSE), S_OK);

  EXPECT_EQ(TextOf(root.Get()),
            R"({"child":{"name":"late"},"list":[{"id":7}],"fresh":["x"],"made":{"ok":false}})");
}

TEST(JsonObject, HandlesFromLookupsChangeTheParsedTree) {
  ComPtr<IJsonObject> root = ParseObject(R"({"service":{"name":"a"},"items":[{"n":1}]})");
  ComPtr<IJsonObject> service;
  VARIANT_BOOL found = VARIANT_FALSE;
  ASSERT_EQ(root->GetObject(Bstr(u"service").Get(), service.Put(), &found), S_OK);
  ASSERT_EQ(found, VARIANT_TRUE);
  // The port is added before the member is removed, so the handle must show both the parsed name
  // and the new port afterwards.
  EXPECT_EQ(service->AddLong(Bstr(u"port").Get(), 80), S_OK);
  ComPtr<IJsonArray> items;
  ASSERT_EQ(root->GetArray(Bstr(u"items").Get(), items.Put(), &found), S_OK);
  EXPECT_EQ(items->AddLong(2), S_OK);
  // A handle outlives the object it came from and still sees the same node.
  root->RemoveMember(Bstr(u"service").Get());
  EXPECT_EQ(TextOf(service.Get()), R"({"name":"a","port":80})");
  EXPECT_EQ(TextOf(root.Get()), R"({"items":[{"n":1},2]})");
}

// A cycle is refused at each distance tried: directly, through a child, through an array in that
// child, and when the object comes inside a variant.
TEST(JsonObject, RefusesToContainItself) {
  ComPtr<IJsonObject> root = NewJsonObject();
  EXPECT_EQ(root->AddObject(Bstr(u"self").Get(), root.Get()), E_INVALIDARG);
  ComPtr<IJsonObject> child;
  ASSERT_EQ(root->AddNewObject(Bstr(u"child").Get(), child.Put()), S_OK);
  // The root already holds the child, so adding the root here would close the loop root, child,
  // root.
  EXPECT_EQ(child->AddObject(Bstr(u"parent").Get(), root.Get()), E_INVALIDARG);
  ComPtr<IJsonArray> list;
  ASSERT_EQ(child->AddNewArray(Bstr(u"list").Get(), list.Put()), S_OK);
  // The list sits two levels below the root, so a check of the direct parent alone would not be
  // enough.
  EXPECT_EQ(list->AddObject(root.Get()), E_INVALIDARG);
  EXPECT_EQ(child->AddVariant(Bstr(u"v").Get(), Variant::FromUnknown(root.Get())), E_INVALIDARG);
  // A null object has its own code, E_POINTER, separate from the refusal of a cycle.
  EXPECT_EQ(root->AddObject(Bstr(u"null").Get(), nullptr), E_POINTER);
  // None of the refused calls may leave its name behind with an empty value.
  EXPECT_EQ(TextOf(root.Get()), R"({"child":{"list":[]}})");
}

// The numbers are picked by range and form: 5000000000 is above the LONG maximum of 2147483647,
// 3.0 is a whole number written with a fraction, and 2.5 has no integer form.
constexpr const char* kLookupDocument =
    R"({"b":true,"i":42,"neg":-7,"big":5000000000,"whole":3.0,"d":2.5,"s":"text",)"
    R"("o":{"k":1},"a":[1],"n":null,"date":86400000})";

enum class Lookup { Boolean, Long, Int64, Double, Date, String, Object, Array };

struct LookupCase {
  const char16_t* name;
  Lookup lookup;
  // When this is false, `value` is ignored and the output has to be untouched.
  bool found;
  const char* value;  // the value found, as text (objects and arrays: their JSON text)
};

class JsonObjectLookup : public ::testing::TestWithParam<LookupCase> {};

// Runs one typed lookup with a sentinel in the value; returns the value as text, "untouched"
// when the sentinel is still there.
std::string RunLookup(IJsonObject* object, const LookupCase& c, VARIANT_BOOL& found) {
  Bstr name(c.name);
  // It starts as true, so a miss passes only if the lookup writes false itself.
  found = VARIANT_TRUE;
  switch (c.lookup) {
    case Lookup::Boolean: {
      // 5 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a value written by the lookup
      // cannot be taken for the sentinel.
      VARIANT_BOOL value = 5;
      EXPECT_EQ(object->GetBoolean(name.Get(), &value, &found), S_OK);
      return value == 5 ? "untouched" : value == VARIANT_TRUE ? "true" : "false";
    }
    case Lookup::Long: {
      LONG value = 12345;
      EXPECT_EQ(object->GetLong(name.Get(), &value, &found), S_OK);
      return value == 12345 ? "untouched" : std::to_string(value);
    }
    case Lookup::Int64: {
      LONGLONG value = 12345;
      EXPECT_EQ(object->GetInt64(name.Get(), &value, &found), S_OK);
      return value == 12345 ? "untouched" : std::to_string(value);
    }
    case Lookup::Double:
    case Lookup::Date: {
      // DATE is a double, so both lookups share one variable and one sentinel.
      double value = 12345.5;
      EXPECT_EQ(c.lookup == Lookup::Double ? object->GetDouble(name.Get(), &value, &found)
                                           : object->GetDate(name.Get(), &value, &found),
                S_OK);
      // std::to_string prints six decimals, which is why the table expects "2.500000" for 2.5.
      return value == 12345.5 ? "untouched" : std::to_string(value);
    }
    case Lookup::String: {
      // The sentinel is a real BSTR and is compared by address. On a hit the new string is freed
      // by the adopting Bstr, and the sentinel is freed here in both cases, once.
      BSTR sentinel = SysAllocString(u"sentinel");
      BSTR value = sentinel;
      EXPECT_EQ(object->GetString(name.Get(), &value, &found), S_OK);
      const std::string text = value == sentinel ? "untouched" : Bstr::Adopt(value).ToUtf8();
      SysFreeString(sentinel);
      return text;
    }
    case Lookup::Object: {
      IJsonObject* value = object;
      EXPECT_EQ(object->GetObject(name.Get(), &value, &found), S_OK);
      // The comparison has to come before Adopt: adopting the sentinel would release a reference
      // to `object` that this function does not own.
      if (value == object) return "untouched";
      return TextOf(ComPtr<IJsonObject>::Adopt(value).Get());
    }
    case Lookup::Array: {
      // This pointer is only compared and never called through; it just has to be non-null and
      // different from a real result.
      IJsonArray* sentinel = reinterpret_cast<IJsonArray*>(object);
      IJsonArray* value = sentinel;
      EXPECT_EQ(object->GetArray(name.Get(), &value, &found), S_OK);
      if (value == sentinel) return "untouched";
      return TextOf(ComPtr<IJsonArray>::Adopt(value).Get());
    }
  }
  return {};
}

// A miss is not an error: the call inside RunLookup still expects S_OK, and the miss shows only in
// `found` and in the untouched output.
TEST_P(JsonObjectLookup, FindsValuesOfItsKindOnly) {
  ComPtr<IJsonObject> object = ParseObject(kLookupDocument);
  VARIANT_BOOL found = VARIANT_FALSE;
  const std::string value = RunLookup(object.Get(), GetParam(), found);
  EXPECT_EQ(found, GetParam().found ? VARIANT_TRUE : VARIANT_FALSE);
  EXPECT_EQ(value, GetParam().found ? GetParam().value : "untouched");
}

// Long takes 3.0 as 3 but neither 2.5 nor 5000000000. String also turns numbers and booleans into
// text, but not null, objects or arrays. Names are case sensitive, so "S" misses "s". A date is
// stored in milliseconds since 1970: 86400000 is one day, and 1970-01-01 is day 25569 of the DATE
// scale, which gives 25570.
INSTANTIATE_TEST_SUITE_P(
    Members, JsonObjectLookup,
    ::testing::Values(
        LookupCase{u"b", Lookup::Boolean, true, "true"},
        LookupCase{u"i", Lookup::Boolean, false, ""},
        LookupCase{u"s", Lookup::Boolean, false, ""},
        LookupCase{u"i", Lookup::Long, true, "42"},
        LookupCase{u"neg", Lookup::Long, true, "-7"},
        LookupCase{u"whole", Lookup::Long, true, "3"},
        LookupCase{u"d", Lookup::Long, false, ""},
        LookupCase{u"big", Lookup::Long, false, ""},
        LookupCase{u"s", Lookup::Long, false, ""},
        LookupCase{u"b", Lookup::Long, false, ""},
        LookupCase{u"big", Lookup::Int64, true, "5000000000"},
        LookupCase{u"d", Lookup::Double, true, "2.500000"},
        LookupCase{u"i", Lookup::Double, true, "42.000000"},
        LookupCase{u"s", Lookup::Double, false, ""},
        LookupCase{u"date", Lookup::Date, true, "25570.000000"},
        LookupCase{u"s", Lookup::String, true, "text"},
        LookupCase{u"i", Lookup::String, true, "42"},
        LookupCase{u"d", Lookup::String, true, "2.5"},
        LookupCase{u"b", Lookup::String, true, "true"},
        LookupCase{u"n", Lookup::String, false, ""},
        LookupCase{u"o", Lookup::String, false, ""},
        LookupCase{u"o", Lookup::Object, true, R"({"k":1})"},
        LookupCase{u"a", Lookup::Object, false, ""},
        LookupCase{u"n", Lookup::Object, false, ""},
        LookupCase{u"a", Lookup::Array, true, "[1]"},
        LookupCase{u"o", Lookup::Array, false, ""},
        LookupCase{u"S", Lookup::String, false, ""},
        LookupCase{u"missing", Lookup::Boolean, false, ""},
        LookupCase{u"missing", Lookup::Long, false, ""},
        LookupCase{u"missing", Lookup::Double, false, ""},
        LookupCase{u"missing", Lookup::String, false, ""},
        LookupCase{u"missing", Lookup::Object, false, ""},
        LookupCase{u"missing", Lookup::Array, false, ""}));

TEST(JsonObject, LookupsCheckTheirPointers) {
  ComPtr<IJsonObject> object = ParseObject(R"({"a":1})");
  LONG value = 0;
  VARIANT_BOOL found = VARIANT_FALSE;
  // Both output pointers are required, even though the member exists and has the right kind.
  EXPECT_EQ(object->GetLong(Bstr(u"a").Get(), nullptr, &found), E_POINTER);
  EXPECT_EQ(object->GetLong(Bstr(u"a").Get(), &value, nullptr), E_POINTER);
  VARIANT_BOOL has = VARIANT_FALSE;
  EXPECT_EQ(object->HasMember(Bstr(u"a").Get(), &has), S_OK);
  EXPECT_EQ(has, VARIANT_TRUE);
  // A null name means the empty name. This object has no member called that, so the answer is a
  // plain no instead of an error.
  EXPECT_EQ(object->HasMember(nullptr, &has), S_OK);
  EXPECT_EQ(has, VARIANT_FALSE);
}

// Names are matched as their UTF-8 form, whether a lookup converts them on the stack (short
// ASCII names) or in full.
TEST(JsonObject, LookupsMatchNamesByTheirUtf8Form) {
  // The two names differ by a single character at the end, so a conversion that cuts or drops the
  // last character would find the neighbour, and the value would show which one was hit.
  const std::string at64(64, 'n');
  const std::string at65(65, 'n');
  // \xEF\xBF\xBD is U+FFFD, the replacement character, so the sixth name is "x" followed by it.
  // The doubled backslash in front of u0000 leaves a JSON escape in the text, which makes a name
  // with a NUL in the middle.
  const std::string text = "{\"\":1,\"a\":2,\"" + at64 + "\":3,\"" + at65 +
                           "\":4,\"caf\xC3\xA9\":5,\"x\xEF\xBF\xBD\":6,\"nul\\u0000z\":7,"
                           "\"\xF0\x9F\x98\x80\":8,\"A\":9}";
  ComPtr<IJsonObject> object = ParseObject(text);
  struct Case {
    const char* name;
    std::u16string lookup;
    LONG expected;  // 0: not found
  };
  // The lone surrogate 0xD800 has no UTF-8 form and turns into U+FFFD, so it matches the sixth
  // member. The name with a NUL is built with its length of 5, because the literal alone would end
  // at "nul", and that shorter name must not match.
  const Case cases[] = {
      {"Empty", u"", 1},
      {"Short", u"a", 2},
      {"CaseMatters", u"A", 9},
      {"NoPrefixMatch", u"a ", 0},
      {"At64", std::u16string(64, u'n'), 3},
      {"At65", std::u16string(65, u'n'), 4},
      {"63IsNot64", std::u16string(63, u'n'), 0},
      {"NonAscii", u"caf\u00E9", 5},
      {"LoneSurrogate", std::u16string(u"x") + char16_t(0xD800), 6},
      {"EmbeddedNul", std::u16string(u"nul\0z", 5), 7},
      {"NulCutIsNot", u"nul", 0},
      {"Pair", u"\U0001F600", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bstr name(c.lookup);
    LONG value = 0;
    VARIANT_BOOL found = VARIANT_FALSE;
    ASSERT_EQ(object->GetLong(name.Get(), &value, &found), S_OK);
    EXPECT_EQ(found, c.expected ? VARIANT_TRUE : VARIANT_FALSE);
    // On a miss only the two flags are checked.
    if (c.expected) {
      EXPECT_EQ(value, c.expected);
    }
    VARIANT_BOOL has = VARIANT_FALSE;
    ASSERT_EQ(object->HasMember(name.Get(), &has), S_OK);
    EXPECT_EQ(has, c.expected ? VARIANT_TRUE : VARIANT_FALSE);
  }
  // Removal has to match names the same way as lookup does, for a long name and for a non-ASCII
  // one.
  EXPECT_EQ(object->RemoveMember(Bstr(std::u16string(65, u'n')).Get()), S_OK);
  EXPECT_EQ(object->RemoveMember(Bstr(u"caf\u00E9").Get()), S_OK);
  EXPECT_EQ(object->RemoveMember(Bstr(u"caf\u00E9").Get()), S_FALSE);
  LONG value = 0;
  VARIANT_BOOL found = VARIANT_TRUE;
  ASSERT_EQ(object->GetLong(nullptr, &value, &found), S_OK);  // NULL is the empty name
  EXPECT_EQ(found, VARIANT_TRUE);
  EXPECT_EQ(value, 1);
}

TEST(JsonObject, LargeObjectsFindEveryMember) {
  ComPtr<IJsonObject> object = NewJsonObject();
  for (LONG i = 0; i < 200; ++i) {
    ASSERT_EQ(object->AddLong(Bstr::FromUtf8("m" + std::to_string(i)).Get(), i), S_OK);
  }
  // This moves m11 to m199 up by one place. A lookup that relied on remembered positions would now
  // miss them or return a neighbour's value.
  object->RemoveMember(Bstr(u"m10").Get());
  for (LONG i = 0; i < 200; ++i) {
    // -1 is not among the stored values 0 to 199, so a value that was never written cannot pass.
    LONG value = -1;
    VARIANT_BOOL found = VARIANT_FALSE;
    const Bstr name = Bstr::FromUtf8("m" + std::to_string(i));
    ASSERT_EQ(object->GetLong(name.Get(), &value, &found), S_OK);
    EXPECT_EQ(found, i == 10 ? VARIANT_FALSE : VARIANT_TRUE) << i;
    if (i != 10) {
      EXPECT_EQ(value, i);
    }
  }
}

// An integer gets the smallest type that holds it: -5 is VT_I4 and -5000000000 is VT_I8.
// 18446744073709551615 is too large for a signed 64-bit number and arrives as VT_R8. Objects and
// arrays both arrive as VT_UNKNOWN.
TEST(JsonObject, WalksMembersWithTheirVariantTypes) {
  ComPtr<IJsonObject> object = ParseObject(
      R"({"b":false,"i":-5,"big":-5000000000,"huge":18446744073709551615,"d":0.5,"s":"x",)"
      R"("n":null,"o":{"k":"v"},"a":[true]})");
  struct Expected {
    const char* name;
    VARTYPE type;
  };
  const Expected expected[] = {{"b", VT_BOOL},  {"i", VT_I4},    {"big", VT_I8},
                               {"huge", VT_R8}, {"d", VT_R8},    {"s", VT_BSTR},
                               {"n", VT_NULL},  {"o", VT_UNKNOWN}, {"a", VT_UNKNOWN}};
  LONG count = 0;
  ASSERT_EQ(object->get_MemberCount(&count), S_OK);
  // The loop below uses the count to index `expected`, so another count must end the test here.
  ASSERT_EQ(count, 9);
  for (LONG i = 0; i < count; ++i) {
    SCOPED_TRACE(expected[i].name);
    Bstr name;
    Variant value;
    ASSERT_EQ(object->GetMember(i, name.Put(), value.Put()), S_OK);
    EXPECT_EQ(name.ToUtf8(), expected[i].name);
    EXPECT_EQ(value.vt, expected[i].type);
  }
  Bstr name;
  Variant value;
  ASSERT_EQ(object->GetMember(2, name.Put(), value.Put()), S_OK);
  EXPECT_EQ(value.llVal, -5000000000LL);
  ASSERT_EQ(object->GetMember(7, name.Put(), value.Put()), S_OK);
  ComPtr<IJsonObject> nested;
  // The variant type does not tell an object from an array; asking for the interface does.
  ASSERT_EQ(value.punkVal->QueryInterface(IID_IJsonObject, nested.PutVoid()), S_OK);
  EXPECT_EQ(TextOf(nested.Get()), R"({"k":"v"})");
  ASSERT_EQ(object->GetMember(8, name.Put(), value.Put()), S_OK);
  ComPtr<IJsonArray> array;
  ASSERT_EQ(value.punkVal->QueryInterface(IID_IJsonArray, array.PutVoid()), S_OK);
  // The nine members have indexes 0 to 8, so 9 and -1 are the nearest ones outside.
  EXPECT_EQ(object->GetMember(9, name.Put(), value.Put()), E_INVALIDARG);
  EXPECT_EQ(object->GetMember(-1, name.Put(), value.Put()), E_INVALIDARG);
  Variant found;
  VARIANT_BOOL isFound = VARIANT_FALSE;
  ASSERT_EQ(object->GetVariant(Bstr(u"s").Get(), found.Put(), &isFound), S_OK);
  EXPECT_EQ(isFound, VARIANT_TRUE);
  EXPECT_EQ(found.vt, VT_BSTR);
}

struct NumberCase {
  double value;
  // The number alone, without the object around it, which the test adds when it compares.
  const char* text;
};

class JsonObjectNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(JsonObjectNumber, IsWrittenShortAndReadsBackExactly) {
  ComPtr<IJsonObject> object = NewJsonObject();
  ASSERT_EQ(object->AddDouble(Bstr(u"n").Get(), GetParam().value), S_OK);
  const std::string text = TextOf(object.Get());
  EXPECT_EQ(text, std::string(R"({"n":)") + GetParam().text + "}");
  double back = 0;
  VARIANT_BOOL found = VARIANT_FALSE;
  // The value is read from newly parsed text, not from the object it was added to, so a digit lost
  // in writing would show.
  ASSERT_EQ(ParseObject(text)->GetDouble(Bstr(u"n").Get(), &back, &found), S_OK);
  EXPECT_EQ(found, VARIANT_TRUE);
  // Compared by bytes because == treats -0.0 and 0.0 as equal.
  EXPECT_EQ(std::memcmp(&back, &GetParam().value, sizeof back), 0) << back;
}

// The text has as few digits as will read back to the same double. A whole value drops its
// fraction, but -0.0 keeps it, since -0 would be read as the integer 0 and lose the sign.
// 9007199254740993 is 2^53 + 1, which no double holds, so the literal is already 9007199254740992.
INSTANTIATE_TEST_SUITE_P(
    Values, JsonObjectNumber,
    ::testing::Values(NumberCase{1000.0, "1000"}, NumberCase{0.1, "0.1"},
                      NumberCase{1e300, "1e+300"}, NumberCase{-0.0, "-0.0"},
                      NumberCase{0.0, "0"}, NumberCase{-2.5, "-2.5"},
                      NumberCase{1.0 / 3.0, "0.3333333333333333"},
                      NumberCase{9007199254740993.0, "9007199254740992"},
                      NumberCase{5e-324, "5e-324"},
                      NumberCase{1.7976931348623157e308, "1.7976931348623157e+308"},
                      NumberCase{123456789012.0, "123456789012"}));

TEST(JsonObject, RefusesNotANumberAndInfinities) {
  ComPtr<IJsonObject> object = NewJsonObject();
  const double refused[] = {std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
  for (const double value : refused) {
    EXPECT_EQ(object->AddDouble(Bstr(u"n").Get(), value), E_INVALIDARG);
    EXPECT_EQ(object->AddVariant(Bstr(u"n").Get(), Variant::FromDouble(value)), E_INVALIDARG);
  }
  // A refused value must not leave an "n" behind, neither empty nor null.
  EXPECT_EQ(TextOf(object.Get()), "{}");
  // A number too large for a double is not JSON this component can hold.
  ComPtr<IJsonObject> parsed = NewJsonObject();
  // The largest double is about 1.8e308, so 1e400 would turn into infinity, a value that AddDouble
  // refuses as well.
  EXPECT_EQ(parsed->Parse(Bstr(u"{\"n\":1e400}").Get()), E_JSON_SYNTAX);
  EXPECT_FALSE(TakeErrorDescription().empty());
}

TEST(JsonObject, AddsVariantsByType) {
  ComPtr<IJsonObject> object = NewJsonObject();
  // For types without a helper the tag and the matching union field are set by hand; the two must
  // agree, since the tag decides which field is read.
  Variant i2;
  i2.vt = VT_I2;
  i2.iVal = -3;
  Variant ui8;
  ui8.vt = VT_UI8;
  // The largest unsigned 64-bit value. Going through a double would round it, and the text below
  // expects all the digits.
  ui8.ullVal = 18446744073709551615ULL;
  Variant r4;
  r4.vt = VT_R4;
  // 0.5 is exact in a float, so widening it to a double adds no stray digits to the text.
  r4.fltVal = 0.5f;
  Variant date;
  date.vt = VT_DATE;
  // On the DATE scale 1970-01-01 is day 25569, which leaves 1.5 days, or 129600000 milliseconds,
  // the number expected in the text.
  date.date = 25570.5;  // 1970-01-02 12:00 UTC
  LONG referenced = 9;
  Variant byRef;
  // The variant holds only an address, so the value 9 has to be read through it while `referenced`
  // is alive.
  byRef.vt = VT_I4 | VT_BYREF;
  byRef.plVal = &referenced;
  ComPtr<IJsonArray> list = NewJsonArray();
  EXPECT_EQ(object->AddVariant(Bstr(u"i2").Get(), i2), S_OK);
  EXPECT_EQ(object->AddVariant(Bstr(u"ui8").Get(), ui8), S_OK);
  EXPECT_EQ(object->AddVariant(Bstr(u"r4").Get(), r4), S_OK);
  EXPECT_EQ(object->AddVariant(Bstr(u"date").Get(), date), S_OK);
  EXPECT_EQ(object->AddVariant(Bstr(u"ref").Get(), byRef), S_OK);
  // A variant that was never set is stored as null and is not refused.
  EXPECT_EQ(object->AddVariant(Bstr(u"empty").Get(), Variant()), S_OK);
  EXPECT_EQ(object->AddVariant(Bstr(u"s").Get(), Variant::FromString(u"t")), S_OK);
  EXPECT_EQ(object->AddVariant(Bstr(u"b").Get(), Variant::FromBool(true)), S_OK);
  EXPECT_EQ(object->AddVariant(Bstr(u"list").Get(), Variant::FromUnknown(list.Get())), S_OK);
  // The list is filled after it went in through a variant, so this path also has to share the
  // node.
  EXPECT_EQ(list->AddLong(1), S_OK);
  EXPECT_EQ(TextOf(object.Get()),
            R"({"i2":-3,"ui8":18446744073709551615,"r4":0.5,"date":129600000,"ref":9,)"
            R"("empty":null,"s":"t","b":true,"list":[1]})");
  DATE back = 0;
  VARIANT_BOOL found = VARIANT_FALSE;
  EXPECT_EQ(object->GetDate(Bstr(u"date").Get(), &back, &found), S_OK);
  EXPECT_DOUBLE_EQ(back, 25570.5);

  Variant unsupported;
  // A type with no JSON counterpart here is refused, and so is the component below, which has
  // IUnknown but is neither a JSON object nor a JSON array.
  unsupported.vt = VT_DECIMAL;
  EXPECT_EQ(object->AddVariant(Bstr(u"x").Get(), unsupported), E_INVALIDARG);
  Variant notJson = Variant::FromUnknown(NewComponent<IUnknown>(CLSID_JsonValue).Get());
  EXPECT_EQ(object->AddVariant(Bstr(u"x").Get(), notJson), E_INVALIDARG);
}

TEST(JsonObject, WritesValidUtf8ForAnyInputText) {
  ComPtr<IJsonObject> object = NewJsonObject();
  // A high surrogate followed by a letter and a low one at the end: neither has a partner, so each
  // is written as U+FFFD, the bytes EF BF BD.
  const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
  EXPECT_EQ(object->AddString(Bstr(lone).Get(), Bstr(u"\u00e9\x01\n\"").Get()), S_OK);
  // The literal is split before the "b" because b is a hex digit and would otherwise be read as
  // part of the \xBD escape.
  EXPECT_EQ(TextOf(object.Get()),
            "{\"a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\":\"\xC3\xA9\\u0001\\n\\\"\"}");
  // A null BSTR counts as the empty string, so the member is found as a string of length 0 and not
  // as JSON null.
  EXPECT_EQ(object->AddString(Bstr(u"null").Get(), nullptr), S_OK);
  BSTR text = nullptr;
  VARIANT_BOOL found = VARIANT_FALSE;
  EXPECT_EQ(object->GetString(Bstr(u"null").Get(), &text, &found), S_OK);
  EXPECT_EQ(found, VARIANT_TRUE);
  EXPECT_EQ(Bstr::Adopt(text).Length(), 0u);
}

TEST(JsonObject, RefusesDeepNestingQuickly) {
  for (const char* open : {"[", "{\"a\":"}) {
    SCOPED_TRACE(open);
    // The text is never closed, so it is also a syntax error. Expecting E_JSON_TOO_DEEP shows that
    // the depth limit ends the parse before the end of the text is reached.
    std::string deep = "{\"x\":";
    for (int i = 0; i < 100000; ++i) deep += open;
    // The object already has a member, which a refused parse must leave in place.
    ComPtr<IJsonObject> object = ParseObject(R"({"kept":1})");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(object->Parse(Bstr::FromUtf8(deep).Get()), E_JSON_TOO_DEEP);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // The message has to name the limit.
    EXPECT_NE(TakeErrorDescription().find(u"512"), std::u16string::npos);
    EXPECT_EQ(TextOf(object.Get()), R"({"kept":1})");
  }
  // 512 levels (the root included) are read; one more is refused.
  auto nested = [](int levels) {
    // nested(3) is {"a":{"a":{}}}: two wrapping objects and the empty one inside make three
    // levels.
    std::string text;
    for (int i = 1; i < levels; ++i) text += "{\"a\":";
    text += "{}";
    for (int i = 1; i < levels; ++i) text += "}";
    return text;
  };
  ComPtr<IJsonObject> object = NewJsonObject();
  EXPECT_EQ(object->Parse(Bstr::FromUtf8(nested(512)).Get()), S_OK);
  // Writing allows the same 512 levels as reading, so whatever was parsed can be written again.
  EXPECT_EQ(TextOf(object.Get()), nested(512));
  EXPECT_EQ(object->Parse(Bstr::FromUtf8(nested(513)).Get()), E_JSON_TOO_DEEP);
}

// The tree builder keeps its working stacks per thread: a parse after a failure half-way down a
// tree, after a large text, or beside parses on other threads reads as a first parse would.
TEST(JsonObject, ParsesReadAsAfreshAfterFailuresLargeTextsAndOnOtherThreads) {
  // A thousand small arrays and a last empty object, already in the writer's compact form, so the
  // result can be compared with the input directly.
  std::string large = "{";
  for (int i = 0; i < 1000; ++i) {
    large += "\"m" + std::to_string(i) + "\":[" + std::to_string(i) + "],";
  }
  large += "\"last\":{}}";
  // The texts break off in different states: after a name with no value, after a finished member,
  // and after a repeated name has replaced a value.
  const char* const kBad[] = {R"({"a":[1,{"b":[2,{"c":)", R"({"a":{"b":[{"c":1},)",
                              R"({"a":[{"x":1,"x":2},)"};
  const std::string good = R"({"p":[1,{"q":[2]}],"r":{"s":3}})";
  for (const char* bad : kBad) {
    SCOPED_TRACE(bad);
    ComPtr<IJsonObject> object = NewJsonObject();
    EXPECT_EQ(object->Parse(Bstr::FromUtf8(bad).Get()), E_JSON_SYNTAX);
    TakeErrorDescription();
    // The good text is parsed right after each failure on the same thread, so entries left on the
    // working stacks would show up as wrong members.
    EXPECT_EQ(TextOf(ParseObject(good).Get()), good);
  }
  EXPECT_EQ(TextOf(ParseObject(large).Get()), large);
  // The small text follows the large one to show that nothing of the larger tree remains in use.
  EXPECT_EQ(TextOf(ParseObject(good).Get()), good);
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 4; ++t) {
    // `t` is captured by value because the loop goes on changing it while the threads run. The
    // texts are shared but only read, and each round parses into an object of its own.
    threads.emplace_back([&, t] {
      // Odd threads take the large text and even ones the small, so two threads of each kind run
      // side by side.
      const std::string& text = t % 2 ? large : good;
      for (int i = 0; i < 20; ++i) {
        ComPtr<IJsonObject> object = NewJsonObject();
        if (object->Parse(Bstr::FromUtf8(text).Get()) != S_OK || TextOf(object.Get()) != text) {
          // The threads only count, in an atomic, and the total is checked once after all of them
          // have been joined.
          ++mismatches;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

// Building handle by handle has no depth limit, unlike parsing. A tree can therefore be deeper
// than the writer accepts, and the writer has to refuse it.
TEST(JsonObject, TreesBuiltDeeperThanTheLimitAreNotWrittenAndReleaseSafely) {
  ComPtr<IJsonObject> root = NewJsonObject();
  ComPtr<IJsonObject> current = root;
  for (int i = 0; i < 100000; ++i) {
    ComPtr<IJsonObject> next;
    ASSERT_EQ(current->AddNewObject(Bstr(u"a").Get(), next.Put()), S_OK);
    current = next;
  }
  // This drops the handle to the innermost object, so the chain is now held by the root alone.
  // When the test ends, releasing the root takes down all 100000 levels, which must not exhaust
  // the stack.
  current = nullptr;
  Bstr text;
  EXPECT_EQ(root->ToText(0, text.Put()), E_JSON_TOO_DEEP);
}

struct BadText {
  const char* text;
  // E_JSON_SYNTAX for text that is not JSON, E_JSON_WRONG_KIND for valid JSON whose root is not an
  // object.
  HRESULT expected;
};

class JsonObjectBadText : public ::testing::TestWithParam<BadText> {};

// The object holds a member before the parse, so the last check can show that a failure neither
// clears nor half replaces the contents.
TEST_P(JsonObjectBadText, FailsWithAnErrorObjectAndKeepsTheMembers) {
  ComPtr<IJsonObject> object = ParseObject(R"({"kept":true})");
  EXPECT_EQ(object->Parse(Bstr::FromUtf8(GetParam().text).Get()), GetParam().expected);
  const std::u16string description = TakeErrorDescription();
  EXPECT_FALSE(description.empty());
  // The description never quotes the input, which may hold a secret.
  EXPECT_EQ(description.find(u"s3cret"), std::u16string::npos);
  EXPECT_EQ(TextOf(object.Get()), R"({"kept":true})");
}

// Common extensions are refused as syntax: comments, single quotes, NaN, a trailing comma, a
// leading zero and a raw tab inside a string. The last four are complete JSON values and fail only
// because none of them is an object.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonObjectBadText,
    ::testing::Values(BadText{"", E_JSON_SYNTAX}, BadText{"   ", E_JSON_SYNTAX},
                      BadText{"<html>s3cret</html>", E_JSON_SYNTAX},
                      BadText{R"({"token":"s3cret")", E_JSON_SYNTAX},
                      BadText{R"({"a":s3cret})", E_JSON_SYNTAX},
                      BadText{R"({"a":1,})", E_JSON_SYNTAX}, BadText{R"({'a':1})", E_JSON_SYNTAX},
                      BadText{R"({"a":1} x)", E_JSON_SYNTAX}, BadText{R"({"a":NaN})", E_JSON_SYNTAX},
                      BadText{R"({"a":01})", E_JSON_SYNTAX},
                      BadText{"{\"a\":\"tab\there\"}", E_JSON_SYNTAX},
                      BadText{R"({"a":1 /* c */})", E_JSON_SYNTAX},
                      BadText{"[1,2]", E_JSON_WRONG_KIND}, BadText{"\"text\"", E_JSON_WRONG_KIND},
                      BadText{"42", E_JSON_WRONG_KIND}, BadText{"null", E_JSON_WRONG_KIND}));

}  // namespace
}  // namespace ltv::test
