// Spatial data server service configuration: defaults, the values mirrored in the properties
// set, the refused settings, the service JSON both ways and copying.
#include <gtest/gtest.h>

#include <string>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonServerObjectConfiguration.h"
#include "LTVClient/model/IServerObjectConfiguration5.h"
#include "LTVClient/vdpadmin/IVDPServerObjectConfiguration.h"
#include "frame/Variant.h"
#include "platform/com/IClone.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/model/ValueTestSupport.h"

namespace {

using ltv::Bstr;
using ltv::ComPtr;
using ltv::Variant;
using namespace ltv::test;

// Every test starts from a fresh object with default values, since CreateByClsid makes a new one
// for each call.
ComPtr<IVDPServerObjectConfiguration> NewConfiguration() {
  return CreateByClsid<IVDPServerObjectConfiguration>(CLSID_VDPServerObjectConfiguration);
}
// The result is another interface of the same object, so whatever is set through it also changes
// what the argument reports.
ComPtr<IServerObjectConfiguration2> Generic(const ComPtr<IVDPServerObjectConfiguration>& c) {
  return c.TryAs<IServerObjectConfiguration2>();
}
// This hands out the set the configuration itself reads, not a copy, and the tests below write to
// it to change what the getters return. EXPECT is used because gtest's ASSERT macros need a void
// function, so a failure gives an empty pointer and the test runs on.
ComPtr<IPropertySet> PropertiesOf(const ComPtr<IVDPServerObjectConfiguration>& c) {
  ComPtr<IPropertySet> set;
  EXPECT_EQ(Generic(c)->get_Properties(set.Put()), S_OK);
  return set;
}
// A failed ASSERT leaves only this helper, and the calling test continues with the value unset.
void SetValue(IPropertySet* set, const char16_t* name, const Variant& value) {
  const Bstr key(name);
  ASSERT_EQ(set->SetProperty(key.Get(), value), S_OK);
}

TEST(VDPServerObjectConfiguration, NewConfigurationDefaultsAndInterfaces) {
  ComPtr<IVDPServerObjectConfiguration> c = NewConfiguration();
  ASSERT_TRUE(c);
  ComPtr<IServerObjectConfiguration2> generic = Generic(c);
  ASSERT_TRUE(generic);
  EXPECT_TRUE(c.TryAs<IServerObjectConfiguration>());
  EXPECT_TRUE(c.TryAs<IClone>());
  // The newer and the Meridon interfaces must stay absent, because callers use TryAs to find out
  // which settings a configuration supports.
  EXPECT_FALSE(c.TryAs<IServerObjectConfiguration5>());
  EXPECT_FALSE(c.TryAs<IMeridonServerObjectConfiguration>());
  EXPECT_EQ(ValueOf(c.Get(), &IVDPServerObjectConfiguration::get_MaxRecordCount), 1000);
  EXPECT_EQ(ValueOf(c.Get(), &IVDPServerObjectConfiguration::get_AllowGeometryUpdates),
            VARIANT_TRUE);
  const Bstr feature(u"FeatureServer");
  // Starting from false means that a call which succeeds without writing its output cannot pass
  // the check for true.
  VARIANT_BOOL enabled = VARIANT_FALSE;
  ASSERT_EQ(generic->GetExtensionEnabled(feature.Get(), &enabled), S_OK);
  EXPECT_EQ(enabled, VARIANT_TRUE);
  EXPECT_EQ(TextOf(generic.Get(), &IServerObjectConfiguration::get_Name), u"");
  EXPECT_EQ(TextOf(generic.Get(), &IServerObjectConfiguration::get_TypeName), u"");
  Bstr text;
  // Settings this kind of service does not have answer E_NOTIMPL for reading and writing alike.
  // Code that copies settings from an arbitrary configuration has to expect that result.
  EXPECT_EQ(generic->get_Description(text.Put()), E_NOTIMPL);
  EXPECT_EQ(generic->put_Description(feature.Get()), E_NOTIMPL);
  LONG value = 0;
  VARIANT_BOOL flag = VARIANT_FALSE;
  ComPtr<IPropertySet> set;
  EXPECT_EQ(generic->get_IsPooled(&flag), E_NOTIMPL);
  EXPECT_EQ(generic->put_MinInstances(1), E_NOTIMPL);
  EXPECT_EQ(generic->get_UsageTimeout(&value), E_NOTIMPL);
  EXPECT_EQ(generic->get_StartupTimeout(&value), E_NOTIMPL);
  EXPECT_EQ(generic->GetExtensionInfo(feature.Get(), set.Put()), E_NOTIMPL);
  EXPECT_EQ(generic->SaveToFile(feature.Get()), E_NOTIMPL);
  EXPECT_TRUE(PropertiesOf(c));
  ComPtr<IJsonObject> json;
  // Having no service JSON is not an error: the getter returns S_OK with null, and
  // UpdateServiceJson returns S_FALSE because it has nothing to write into.
  ASSERT_EQ(c->get_ServiceJson(json.Put()), S_OK);
  EXPECT_FALSE(json);
  EXPECT_EQ(c->UpdateServiceJson(), S_FALSE);
}

TEST(VDPServerObjectConfiguration, NameAndTypeChecks) {
  ComPtr<IServerObjectConfiguration2> generic = Generic(NewConfiguration());
  // The limit is inclusive: 120 characters are accepted and 121 are refused.
  const Bstr longest(std::u16string(120, u'n'));
  const Bstr tooLong(std::u16string(121, u'n'));
  const Bstr empty(u"");
  EXPECT_EQ(generic->put_Name(longest.Get()), S_OK);
  EXPECT_EQ(generic->put_Name(tooLong.Get()), E_INVALIDARG);
  EXPECT_EQ(generic->put_Name(empty.Get()), E_INVALIDARG);
  EXPECT_EQ(generic->put_Name(nullptr), E_POINTER);
  // After three refused names the 120-character one is still there, so a failed put_Name leaves
  // the stored value as it was.
  EXPECT_EQ(TextOf(generic.Get(), &IServerObjectConfiguration::get_Name), longest.View());
  EXPECT_EQ(generic->put_TypeName(tooLong.Get()), E_INVALIDARG);
}

TEST(VDPServerObjectConfiguration, RecordCountAndGeometrySwitchPreferThePropertiesSet) {
  ComPtr<IVDPServerObjectConfiguration> c = NewConfiguration();
  ASSERT_EQ(c->put_MaxRecordCount(2000), S_OK);
  EXPECT_EQ(ValueOf(c.Get(), &IVDPServerObjectConfiguration::get_MaxRecordCount), 2000);
  ComPtr<IPropertySet> set = PropertiesOf(c);
  // The value goes straight into the set, past put_MaxRecordCount, and the getter moves from 2000
  // to 500. The set therefore takes precedence over the field.
  SetValue(set.Get(), u"maxRecordCount", Variant::FromInt32(500));
  EXPECT_EQ(ValueOf(c.Get(), &IVDPServerObjectConfiguration::get_MaxRecordCount), 500);
  // A count stored as text is converted, so "750" reads as the number 750.
  SetValue(set.Get(), u"maxRecordCount", Variant::FromString(u"750"));
  EXPECT_EQ(ValueOf(c.Get(), &IVDPServerObjectConfiguration::get_MaxRecordCount), 750);

  ASSERT_EQ(c->put_AllowGeometryUpdates(VARIANT_FALSE), S_OK);
  // The setter mirrors the switch into the set as the text "false" and not as a Boolean, so
  // readers of the set must expect text.
  EXPECT_EQ(TextOf(set.Get(), u"allowGeometryUpdates"), u"false");
  EXPECT_EQ(ValueOf(c.Get(), &IVDPServerObjectConfiguration::get_AllowGeometryUpdates),
            VARIANT_FALSE);
  // The getter ignores the case of the text and, as the next value shows, also accepts a real
  // Boolean that others may have stored.
  SetValue(set.Get(), u"allowGeometryUpdates", Variant::FromString(u"TRUE"));
  EXPECT_EQ(ValueOf(c.Get(), &IVDPServerObjectConfiguration::get_AllowGeometryUpdates),
            VARIANT_TRUE);
  SetValue(set.Get(), u"allowGeometryUpdates", Variant::FromBool(false));
  EXPECT_EQ(ValueOf(c.Get(), &IVDPServerObjectConfiguration::get_AllowGeometryUpdates),
            VARIANT_FALSE);

  // Without a properties set only the fields count.
  ASSERT_EQ(Generic(c)->put_Properties(nullptr), S_OK);
  // The setter has to work with no set to mirror into, and the getter then falls back to the
  // field, giving 42.
  ASSERT_EQ(c->put_MaxRecordCount(42), S_OK);
  EXPECT_EQ(ValueOf(c.Get(), &IVDPServerObjectConfiguration::get_MaxRecordCount), 42);
  // The last value passed to the setter was VARIANT_FALSE. The "TRUE" that was placed in the set
  // for a while has left no trace in the field.
  EXPECT_EQ(ValueOf(c.Get(), &IVDPServerObjectConfiguration::get_AllowGeometryUpdates),
            VARIANT_FALSE);
}

TEST(VDPServerObjectConfiguration, OnlyTheFeatureServerExtensionSwitches) {
  ComPtr<IServerObjectConfiguration2> generic = Generic(NewConfiguration());
  const Bstr lower(u"featureserver");
  const Bstr other(u"KmlServer");
  // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so finding it unchanged shows that the
  // call returns S_OK for an unknown extension without writing the output. Callers must initialise
  // the variable themselves.
  VARIANT_BOOL enabled = 7;
  ASSERT_EQ(generic->GetExtensionEnabled(other.Get(), &enabled), S_OK);
  EXPECT_EQ(enabled, 7);
  EXPECT_EQ(generic->GetExtensionEnabled(other.Get(), nullptr), E_INVALIDARG);
  // Only VARIANT_TRUE, which is -1, switches the extension on. A plain C++ true passed as 1
  // switches it off, as the next read shows. The lowercase name is accepted here.
  ASSERT_EQ(generic->SetExtensionEnabled(lower.Get(), 1), S_OK);
  ASSERT_EQ(generic->GetExtensionEnabled(lower.Get(), &enabled), S_OK);
  EXPECT_EQ(enabled, VARIANT_FALSE);
  ASSERT_EQ(generic->SetExtensionEnabled(lower.Get(), VARIANT_TRUE), S_OK);
  // Switching off another extension reports success but is ignored, and it must not disturb the
  // FeatureServer switch read next.
  ASSERT_EQ(generic->SetExtensionEnabled(other.Get(), VARIANT_FALSE), S_OK);
  ASSERT_EQ(generic->GetExtensionEnabled(lower.Get(), &enabled), S_OK);
  EXPECT_EQ(enabled, VARIANT_TRUE);
}

// Three tests share this text and compare against its numbers. The type is MapServer, layer 0 has
// its own capabilities and layer 1 has none, and the two extents overlap only in part, so each of
// these shows in a different check.
constexpr const char* kService = R"({
  "serviceDescription":"Parcels of the county","maxRecordCount":2500,
  "allowGeometryUpdates":"TRUE","capabilities":"Query,Editing",
  "adminServiceInfo":{"name":"Cad/Parcels","type":"MapServer","status":"Started",
    "database":{"datasource":{"name":"gis"}}},
  "layers":[{"id":0,"capabilities":"Query","extent":{"xmin":0,"ymin":0,"xmax":10,"ymax":10}},
            {"id":1,"extent":{"xmin":5,"ymin":-5,"xmax":20,"ymax":8}}]})";

TEST(VDPServerObjectConfiguration, ReadsItsServiceJsonAsAFeatureService) {
  ComPtr<IVDPServerObjectConfiguration> c = NewConfiguration();
  ComPtr<IJsonObject> json = Json(kService);
  ASSERT_EQ(c->put_ServiceJson(json.Get(), VARIANT_TRUE), S_OK);
  ComPtr<IServerObjectConfiguration2> generic = Generic(c);
  EXPECT_EQ(TextOf(generic.Get(), &IServerObjectConfiguration::get_Name), u"Cad/Parcels");
  // The JSON says "MapServer", but the configuration always reports itself as a feature service
  // after reading it.
  EXPECT_EQ(TextOf(generic.Get(), &IServerObjectConfiguration::get_TypeName), u"FeatureServer");
  EXPECT_EQ(ValueOf(c.Get(), &IVDPServerObjectConfiguration::get_MaxRecordCount), 2500);
  EXPECT_EQ(ValueOf(c.Get(), &IVDPServerObjectConfiguration::get_AllowGeometryUpdates),
            VARIANT_TRUE);
  EXPECT_EQ(TextOf(c.Get(), &IVDPServerObjectConfiguration::get_DatasourceName), u"gis");
  ComPtr<IPropertySet> info;
  ASSERT_EQ(generic->get_Info(info.Put()), S_OK);
  // The value comes from the service's own "capabilities", not from the "Query" of layer 0.
  EXPECT_EQ(TextOf(info.Get(), u"WebCapabilities"), u"Query,Editing");
  ComPtr<IJsonArray> layers;
  ASSERT_EQ(BqCreateInstance(CLSID_JsonArray, layers.Put()), S_OK);
  // The layers come back as JSON text. Parsing them and counting the elements keeps the test
  // independent of spacing and member order.
  const Bstr layersText(TextOf(c.Get(), &IVDPServerObjectConfiguration::get_Layers));
  ASSERT_EQ(layers->Parse(layersText.Get()), S_OK);
  LONG count = 0;
  EXPECT_EQ(layers->get_Count(&count), S_OK);
  EXPECT_EQ(count, 2);
  ComPtr<IExtent> extent;
  ASSERT_EQ(c->get_Extent(extent.Put()), S_OK);
  ASSERT_TRUE(extent);
  double box[4] = {};
  // The extent is the union of the layer extents: xmin min(0, 5) = 0, ymin min(0, -5) = -5, xmax
  // max(10, 20) = 20 and ymax max(10, 8) = 10.
  ASSERT_EQ(extent->QueryCoords(&box[0], &box[1], &box[2], &box[3]), S_OK);
  EXPECT_EQ(box[0], 0.0);
  EXPECT_EQ(box[1], -5.0);
  EXPECT_EQ(box[2], 20.0);
  EXPECT_EQ(box[3], 10.0);
  ComPtr<IJsonObject> held;
  ASSERT_EQ(c->get_ServiceJson(held.Put()), S_OK);
  // The configuration keeps the caller's object and makes no copy. UpdateServiceJson therefore
  // changes the JSON the caller still holds, which the next test relies on.
  EXPECT_EQ(held.Get(), json.Get());
}

TEST(VDPServerObjectConfiguration, WritesItselfBackIntoItsServiceJson) {
  ComPtr<IVDPServerObjectConfiguration> c = NewConfiguration();
  ComPtr<IJsonObject> json = Json(kService);
  ASSERT_EQ(c->put_ServiceJson(json.Get(), VARIANT_FALSE), S_OK);
  const Bstr name(u"Cad/Lots");
  ASSERT_EQ(Generic(c)->put_Name(name.Get()), S_OK);
  ASSERT_EQ(c->put_MaxRecordCount(300), S_OK);
  ASSERT_EQ(c->put_AllowGeometryUpdates(VARIANT_FALSE), S_OK);
  ComPtr<IPropertySet> info;
  ASSERT_EQ(Generic(c)->get_Info(info.Put()), S_OK);
  // get_Info returns the configuration's own set, so this edit reaches UpdateServiceJson without a
  // put_Info call.
  SetText(info.Get(), u"WebCapabilities", u"Query");
  // The update must come after the setters, as it writes the values held at this moment into json.
  ASSERT_EQ(c->UpdateServiceJson(), S_OK);

  // The written JSON travels as text into a second object and a second configuration, so the
  // values checked below cannot come from fields still held by the first.
  ComPtr<IJsonObject> reread = Json(kService);
  Bstr text;
  ASSERT_EQ(json->ToText(0, text.Put()), S_OK);
  ASSERT_EQ(reread->Parse(text.Get()), S_OK);
  ComPtr<IVDPServerObjectConfiguration> back = NewConfiguration();
  ASSERT_EQ(back->put_ServiceJson(reread.Get(), VARIANT_TRUE), S_OK);
  EXPECT_EQ(TextOf(Generic(back).Get(), &IServerObjectConfiguration::get_Name), u"Cad/Lots");
  EXPECT_EQ(ValueOf(back.Get(), &IVDPServerObjectConfiguration::get_MaxRecordCount), 300);
  EXPECT_EQ(ValueOf(back.Get(), &IVDPServerObjectConfiguration::get_AllowGeometryUpdates),
            VARIANT_FALSE);
  const std::string written = Bstr(text.View()).ToUtf8();
  // The old capabilities must be gone from the whole text, not merely accompanied by the new ones.
  EXPECT_EQ(written.find("\"Query,Editing\""), std::string::npos) << written;
  // Layer 1 had neither member, so the service's "Query" and 300 are appended after its extent.
  // The search is for exact text and so depends on member order and on output without spaces.
  EXPECT_NE(written.find(R"("id":1,"extent":{"xmin":5,"ymin":-5,"xmax":20,"ymax":8},)"
                         R"("capabilities":"Query","maxRecordCount":300})"),
            std::string::npos)
      << written;
}

TEST(VDPServerObjectConfiguration, CloneSharesTheConnectionSetAndCopiesTheOthers) {
  ComPtr<IVDPServerObjectConfiguration> c = NewConfiguration();
  ASSERT_EQ(c->put_ServiceJson(Json(kService).Get(), VARIANT_TRUE), S_OK);
  ComPtr<IPropertySet> connection = NewPropertySet();
  SetText(connection.Get(), u"DATABASE", u"gisdb");
  ASSERT_EQ(c->put_ConnectionProperties(connection.Get()), S_OK);
  ComPtr<IClone> copy;
  ASSERT_EQ(c.TryAs<IClone>()->Clone(copy.Put()), S_OK);
  ComPtr<IVDPServerObjectConfiguration> copied = copy.TryAs<IVDPServerObjectConfiguration>();
  ASSERT_TRUE(copied);
  EXPECT_EQ(TextOf(Generic(copied).Get(), &IServerObjectConfiguration::get_Name), u"Cad/Parcels");
  EXPECT_EQ(ValueOf(copied.Get(), &IVDPServerObjectConfiguration::get_MaxRecordCount), 2500);
  EXPECT_EQ(TextOf(copied.Get(), &IVDPServerObjectConfiguration::get_DatasourceName), u"gis");
  ComPtr<IPropertySet> shared;
  ASSERT_EQ(copied->get_ConnectionProperties(shared.Put()), S_OK);
  // The copy and the original share one connection set, so a change made through either is seen by
  // both. The properties set below must be a different object.
  EXPECT_EQ(shared.Get(), connection.Get());
  EXPECT_NE(PropertiesOf(copied).Get(), PropertiesOf(c).Get());
  ComPtr<IPropertySet> info;
  ASSERT_EQ(Generic(copied)->get_Info(info.Put()), S_OK);
  EXPECT_EQ(TextOf(info.Get(), u"WebCapabilities"), u"Query,Editing");
  ComPtr<IJsonObject> json;
  ASSERT_EQ(copied->get_ServiceJson(json.Put()), S_OK);
  // The JSON and the extent are not carried over. Both getters still return S_OK, so a copy needs
  // its own put_ServiceJson before UpdateServiceJson can write anything.
  EXPECT_FALSE(json);
  ComPtr<IExtent> extent;
  ASSERT_EQ(copied->get_Extent(extent.Put()), S_OK);
  EXPECT_FALSE(extent);

  // Assign takes the source's values, its set's record count winning.
  ComPtr<IVDPServerObjectConfiguration> target = NewConfiguration();
  // The JSON gave a count of 2500, and 77 now stands in the set alone, so the target's 77 can only
  // have come from there.
  SetValue(PropertiesOf(c).Get(), u"maxRecordCount", Variant::FromInt32(77));
  ASSERT_EQ(target.TryAs<IClone>()->Assign(c.TryAs<IClone>().Get()), S_OK);
  EXPECT_EQ(ValueOf(target.Get(), &IVDPServerObjectConfiguration::get_MaxRecordCount), 77);
  EXPECT_EQ(TextOf(Generic(target).Get(), &IServerObjectConfiguration::get_TypeName),
            u"FeatureServer");
  EXPECT_EQ(target.TryAs<IClone>()->Assign(nullptr), E_POINTER);
  // An extent also implements IClone but is no configuration, so it is refused with E_INVALIDARG,
  // while null gives E_POINTER.
  EXPECT_EQ(target.TryAs<IClone>()->Assign(CreateByClsid<IClone>(CLSID_Extent).Get()),
            E_INVALIDARG);
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(target.TryAs<IClone>()->IsEqual(copy.Get(), &equal), E_NOTIMPL);
}

}  // namespace
