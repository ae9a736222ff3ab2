// The property set through the XML serializer: every kept value type and the key order survive.
#include <gtest/gtest.h>

#include <string>

#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/PersistHolders.h"
#include "platform/xml/IXmlSerializer.h"
#include "platform/xml/IXmlStream.h"
#include "platform/xml/IXmlTypeResolver.h"
#include "tests/platform/data/DataTestSupport.h"

namespace {

using ltv::platform::persist::BstrHolder;
using ltv::platform::persist::Ref;
using ltv::platform::persist::VariantHolder;

BstrHolder Text(const char16_t* text) { return BstrHolder(SysAllocString(text)); }

// EXPECT_EQ is used because ASSERT_EQ needs a function returning void. A failed creation is
// therefore recorded, but the test runs on with whatever the Ref holds.
template <class I>
Ref<I> Create(const CLSID& clsid) {
  Ref<I> object;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IidOf<I>(), object.PutVoid()), S_OK);
  return object;
}

// Consumes the value: VariantClear frees the string, array or interface reference in it and resets
// it to VT_EMPTY, so the caller can refill the same VARIANT for the next property.
void Set(IPropertySet* set, const char16_t* name, VARIANT& value) {
  // The temporary holder lives until the end of the full expression, so the name stays valid
  // throughout the call.
  EXPECT_EQ(set->SetProperty(Text(name).Get(), value), S_OK);
  VariantClear(&value);
}

Ref<IPropertySet> ReadXml(const std::u16string& xml) {
  const ltv::platform::XmlTypeEntry types[] = {{u"PropertySet", &CLSID_PropertySet}};
  ltv::ComPtr<IPropertySet> read;
  EXPECT_EQ(ltv::test::ReadXml(xml, types, read), S_OK);
  return Ref<IPropertySet>(read.Get());
}

TEST(PropertySetXml, EveryKeptValueTypeRoundTrips) {
  auto set = Create<IPropertySet>(CLSID_PropertySet);
  VARIANT v;
  VariantInit(&v);
  Set(set.Get(), u"Empty", v);
  v.vt = VT_NULL;
  Set(set.Get(), u"Null", v);
  v.vt = VT_I2;
  v.iVal = -12345;
  Set(set.Get(), u"Short", v);
  v.vt = VT_I4;
  v.lVal = 2000000000;
  Set(set.Get(), u"Long", v);
  v.vt = VT_I8;
  // Needs 64 bits, and lies close to the lower limit of about -9.22e18.
  v.llVal = -9000000000000000000LL;
  Set(set.Get(), u"Huge", v);
  v.vt = VT_R8;
  // 0.1 has no exact binary form, so the written text must carry enough digits to give back the
  // identical double.
  v.dblVal = 0.1;
  Set(set.Get(), u"Real", v);
  v.vt = VT_BOOL;
  v.boolVal = VARIANT_TRUE;
  Set(set.Get(), u"Flag", v);
  v.vt = VT_BSTR;
  // XML parsers turn a literal CR LF into a single LF and treat < and & as markup, so this text
  // survives only if those characters are escaped.
  v.bstrVal = SysAllocString(u"line\r\nnext <&> \u00e9");
  Set(set.Get(), u"Text", v);
  v.vt = VT_DATE;
  // The fraction is the time of day: .25 is 06:00.
  v.date = 45000.25;
  Set(set.Get(), u"When", v);
  v.vt = VT_ARRAY | VT_UI1;
  v.parray = SafeArrayCreateVector(VT_UI1, 0, 3);
  for (LONG i = 0; i < 3; ++i) {
    // Gives the bytes FD, FE and FF.
    BYTE b = static_cast<BYTE>(0xFD + i);
    SafeArrayPutElement(v.parray, &i, &b);
  }
  Set(set.Get(), u"Bytes", v);
  auto inner = Create<IPropertySet>(CLSID_PropertySet);
  v.vt = VT_I4;
  v.lVal = 7;
  Set(inner.Get(), u"Depth", v);
  v.vt = VT_UNKNOWN;
  v.punkVal = inner.Get();
  // Set clears the VARIANT and so releases one reference; this extra one pays for it, keeping
  // inner usable for the comparison at the end.
  inner.Get()->AddRef();
  Set(set.Get(), u"Nested", v);

  Ref<IPropertySet> copy = ReadXml(ltv::test::WriteXml(set.Get()));
  ASSERT_TRUE(copy);
  VARIANT_BOOL equal = VARIANT_FALSE;
  LONG count = 0;
  ASSERT_EQ(copy->get_Count(&count), S_OK);
  // Depth went into the inner set, so it is not counted here.
  EXPECT_EQ(count, 11);

  // Same names in the same order, each value with its type.
  VariantHolder names;
  VariantHolder values;
  ASSERT_EQ(copy->GetAllProperties(names.Put(), values.Put()), S_OK);
  const char16_t* expected[] = {u"Empty", u"Null", u"Short", u"Long",  u"Huge",  u"Real",
                                u"Flag",  u"Text", u"When",  u"Bytes", u"Nested"};
  const VARTYPE types[] = {VT_EMPTY,  VT_NULL, VT_I2,   VT_I4,   VT_I8,
                           VT_R8,     VT_BOOL, VT_BSTR, VT_DATE, VT_ARRAY | VT_UI1,
                           VT_UNKNOWN};
  for (LONG i = 0; i < 11; ++i) {
    SCOPED_TRACE(i);
    BSTR name = nullptr;
    ASSERT_EQ(SafeArrayGetElement(names.Get().parray, &i, &name), S_OK);
    EXPECT_EQ(std::u16string(name), expected[i]);
    // SafeArrayGetElement hands out a copy of the string, which the caller must free.
    SysFreeString(name);
    VariantHolder value;
    ASSERT_EQ(SafeArrayGetElement(values.Get().parray, &i, value.Put()), S_OK);
    EXPECT_EQ(value.Get().vt, types[i]);
  }
  VariantHolder text;
  // Stored as "Text" but asked for as "text": the lookup must ignore case.
  ASSERT_EQ(copy->GetProperty(Text(u"text").Get(), text.Put()), S_OK);
  EXPECT_EQ(std::u16string(text.Get().bstrVal), u"line\r\nnext <&> \u00e9");
  VariantHolder huge;
  ASSERT_EQ(copy->GetProperty(Text(u"Huge").Get(), huge.Put()), S_OK);
  EXPECT_EQ(huge.Get().llVal, -9000000000000000000LL);
  VariantHolder real;
  ASSERT_EQ(copy->GetProperty(Text(u"Real").Get(), real.Put()), S_OK);
  EXPECT_EQ(real.Get().dblVal, 0.1);
  VariantHolder nested;
  ASSERT_EQ(copy->GetProperty(Text(u"Nested").Get(), nested.Put()), S_OK);
  Ref<IPropertySet> nestedSet;
  ASSERT_EQ(nested.Get().punkVal->QueryInterface(IID_IPropertySet, nestedSet.PutVoid()), S_OK);
  // Compares the contents with the original inner set, where Depth is 7.
  EXPECT_EQ(nestedSet->IsEqual(inner.Get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
}

}  // namespace
