// Tests of the walk over a property set's name and value arrays.
#include "frame/PropertySetWalk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ltv {
namespace {

// Builds BSTR and VARIANT arrays, passes them to WalkPropertyArrays and records each callback. The
// tests own both arrays and destroy them after the walk, once the recorded copies have been
// compared.
SAFEARRAY* Names(std::initializer_list<const char16_t*> texts) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(texts.size()));
  LONG i = 0;
  for (const char16_t* text : texts) {
    BSTR copy = SysAllocString(text);
    // SafeArrayPutElement stores its own copy of a BSTR, so the local one is freed next or it
    // would leak.
    SafeArrayPutElement(array, &i, copy);
    SysFreeString(copy);
    ++i;
  }
  return array;
}

TEST(PropertySetWalk, VisitsEveryPairAndReportsAShortValueArray) {
  SAFEARRAY* names = Names({u"A", u"B", u"C"});
  SAFEARRAY* values = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  for (LONG i = 0; i < 2; ++i) {
    Variant v = Variant::FromInt32(10 + i);
    SafeArrayPutElement(values, &i, &v);
  }
  std::vector<std::u16string> seen;
  std::vector<HRESULT> results;
  WalkPropertyArrays(names, values, [&](HRESULT read, const Bstr& name, const Variant& value) {
    results.push_back(read);
    // Only the last digit is appended: 10 gives "A=0" and 11 gives "B=1". The third name has no
    // value, so its read fails and "C" stands alone.
    seen.push_back(std::u16string(name.View()) + (SUCCEEDED(read) && value.vt == VT_I4
                                                      ? u"=" + std::u16string(1, u'0' + value.lVal % 10)
                                                      : u""));
  });
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"A=0", u"B=1", u"C"}));
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0], S_OK);
  EXPECT_TRUE(FAILED(results[2]));
  SafeArrayDestroy(names);
  SafeArrayDestroy(values);
}

TEST(PropertySetWalk, NoArrayVisitsNothing) {
  int visits = 0;
  WalkPropertyArrays(nullptr, nullptr, [&](HRESULT, const Bstr&, const Variant&) { ++visits; });
  EXPECT_EQ(visits, 0);
}

}  // namespace
}  // namespace ltv
