// The admin service JSON: the exact document of a new site configuration, the member rules in
// both directions, and the property-set conversions behind them.
#include <gtest/gtest.h>

#include "LTVClient/model/ILHBServerObjectConfiguration.h"
#include "LTVClient/model/IMeridonServerObjectConfiguration.h"
#include "LTVClient/model/IMeridonServicePortalProperties.h"
#include "LTVClient/model/IServerObjectConfiguration5.h"
#include "frame/ComObject.h"
#include "platform/data/IStringList.h"
#include "servicedef/AdminServiceJson.h"
#include "servicedef/ConfigurationHelperTestSupport.h"

namespace ltv::test {
namespace {

// Drives the configuration helper from both ends: configurations are filled through their setters
// or from JSON text, and the result is checked as JSON text, as the folder handed out beside it,
// or through the getters. Three server types are covered, and they write different amounts: the
// site form is the longest, the portal form is shorter and the spatial data form is shorter still.
// The tests share small builder functions but no objects, so they can run in any order. Near the
// end, a JSON object that refuses a chosen add is used to show that a write error reaches the
// caller.
ComPtr<IServerObjectConfiguration5> NewSite() {
  return New<IServerObjectConfiguration5>(CLSID_MeridonServerObjectConfiguration);
}

// Reports a null folder as the text "<null>", so that a test can tell a folder that was not set
// from one that is empty. When no object comes back the result is an empty string; the status
// check before it does not stop the test, so the pointer has to be tested before use.
std::string ToJson(IServerObjectConfiguration* configuration, std::u16string* outFolder = nullptr) {
  Bstr folder;
  ComPtr<IJsonObject> json;
  EXPECT_EQ(NewHelper()->ConfigurationToJSON(configuration, folder.Put(), json.Put()), S_OK);
  if (outFolder) *outFolder = folder.Get() ? std::u16string(folder.View()) : u"<null>";
  return json ? JsonText(json.Get()) : std::string();
}

// Reads with server type 0, the site kind; the portal test makes the call itself because it needs
// type 1. The result is null when the object made does not offer the wider interface, so a test
// that may meet this has to check it before using the pointer.
ComPtr<IServerObjectConfiguration5> FromJson(const char* text, const char16_t* folder = nullptr) {
  ComPtr<IServerObjectConfiguration> configuration;
  EXPECT_EQ(NewHelper()->ConfigurationFromJSON(ParseJson(text).Get(), Bstr(folder).Get(), 0,
                                               configuration.Put()),
            S_OK);
  return TryAs<IServerObjectConfiguration5>(configuration.Get());
}

// The comparison covers the whole text, so it fixes the member order and also what is absent: an
// untouched site writes no dataset, recycle or portal members, while an empty description,
// property set or extension list is still written. The name "Maps/Roads" is split, with "Roads"
// going into the document and "Maps" into the separate folder result.
TEST(AdminServiceJson, NewSiteConfigurationIsWrittenMemberByMemberInOrder) {
  const ComPtr<IServerObjectConfiguration5> site = NewSite();
  site->put_Name(Bstr(u"Maps/Roads").Get());
  site->put_TypeName(Bstr(u"MapServer").Get());
  std::u16string folder;
  EXPECT_EQ(ToJson(site.Get(), &folder),
            R"({"serviceName":"Roads","type":"MapServer","description":"","capabilities":"",)"
            R"("properties":{},"clusterName":"default","maxIdleTime":1800,)"
            R"("isolationLevel":"HIGH","loadBalancing":"ROUND_ROBIN",)"
            R"("configuredState":"STARTED","minInstancesPerNode":1,"maxInstancesPerNode":2,)"
            R"("maxWaitTime":60,"maxUsageTime":600,"maxStartupTime":300,)"
            R"("instancesPerContainer":1,"keepAliveInterval":1800,"extensions":[],)"
            R"("provider":"Tessellon"})");
  EXPECT_EQ(folder, u"Maps");
}

// The name is split at its first slash: "A/B/C" gives folder "A" and service name "B/C". In
// "/Roads" the part before the slash is empty, so no folder is handed out and the slash stays in
// the service name.
TEST(AdminServiceJson, FolderComesOutOnlyForAFolderPart) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"Roads", u"<null>"}, {u"/Roads", u"<null>"}, {u"A/B/C", u"A"}};
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(name));
    const ComPtr<IServerObjectConfiguration5> site = NewSite();
    site->put_Name(Bstr(name).Get());
    site->put_TypeName(Bstr(u"MapServer").Get());
    std::u16string folder;
    const std::string json = ToJson(site.Get(), &folder);
    EXPECT_EQ(folder, expected);
    const std::u16string shortName = folder == u"A" ? u"B/C" : name;
    EXPECT_NE(json.find("\"serviceName\":\"" + platform::Utf16ToUtf8(shortName) + "\""),
              std::string::npos);
  }
}

// Each expected fragment runs from clusterName to configuredState without a gap, so one search
// checks the values, their order and that nothing stands between them. In the first case isolation
// 1 becomes LOW and startup type 1 becomes STOPPED. In the second, load balancing 1 has no text of
// its own and is written as an empty string, and an empty cluster name is written as "default".
TEST(AdminServiceJson, SiteRulesAreWritten) {
  struct Case {
    LONG isolation, loadBalancing, startupType;
    const char* cluster;
    const char* expected;
  };
  const Case cases[] = {
      {1, 0, 1, "east",
       R"("clusterName":"east","maxIdleTime":1800,"isolationLevel":"LOW",)"
       R"("loadBalancing":"ROUND_ROBIN","configuredState":"STOPPED")"},
      {0, 1, 0, "",
       R"("clusterName":"default","maxIdleTime":1800,"isolationLevel":"HIGH",)"
       R"("loadBalancing":"","configuredState":"STARTED")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const ComPtr<IServerObjectConfiguration5> site = NewSite();
    site->put_Name(Bstr(u"S").Get());
    site->put_Isolation(c.isolation);
    site->put_LoadBalancing(c.loadBalancing);
    site->put_StartupType(c.startupType);
    site->put_TargetCluster(Bstr::FromUtf8(c.cluster).Get());
    EXPECT_NE(ToJson(site.Get()).find(c.expected), std::string::npos);
  }
}

// The texts are compared without regard to case, and a text that is not the known one falls to the
// other value: "high" gives isolation 0, while "any" gives 1 just as "LOW" does. In the same way
// "started" gives startup type 0 and an empty state gives 1. A cluster name that is present but
// empty turns into "default", whereas one that is missing leaves the cluster empty.
TEST(AdminServiceJson, SiteRulesAreRead) {
  struct Case {
    const char* json;
    LONG isolation, loadBalancing, startupType;
    const char16_t* cluster;
  };
  // A new configuration balances round robin (0); "1" in the JSON cannot be set from text.
  const Case cases[] = {
      {R"({"isolationLevel":"high","configuredState":"started","clusterName":""})", 0, 0, 0,
       u"default"},
      {R"({"isolationLevel":"any","configuredState":"STOPPED","clusterName":"east"})", 1, 0, 1,
       u"east"},
      {R"({"isolationLevel":"LOW","configuredState":"","loadBalancing":"round_robin"})", 1, 0, 1,
       u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const ComPtr<IServerObjectConfiguration5> site = FromJson(c.json);
    ASSERT_TRUE(site);
    // None of the expected values is -1, so a getter that fails without writing its result cannot
    // pass by accident.
    LONG isolation = -1, loadBalancing = -1, startupType = -1;
    site->get_Isolation(&isolation);
    site->get_LoadBalancing(&loadBalancing);
    site->get_StartupType(&startupType);
    Bstr cluster;
    site->get_TargetCluster(cluster.Put());
    EXPECT_EQ(isolation, c.isolation);
    EXPECT_EQ(loadBalancing, c.loadBalancing);
    EXPECT_EQ(startupType, c.startupType);
    EXPECT_EQ(cluster.View(), c.cluster);
  }
}

TEST(AdminServiceJson, LoadBalancingOtherThanRoundRobinIsKept) {
  // A configuration that balances otherwise keeps it for every text but ROUND_ROBIN.
  const char* texts[] = {"", "LEAST_BUSY"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const ComPtr<IServerObjectConfiguration5> site =
        FromJson((std::string(R"({"loadBalancing":")") + text + "\"}").c_str());
    LONG value = -1;
    site->get_LoadBalancing(&value);
    EXPECT_EQ(value, 0);
  }
}

// Both members stand in one document, so the isolation level must not replace the number given
// beside it: 4 goes in and 4 comes out.
TEST(AdminServiceJson, ExplicitInstancesPerContainerWinsOverIsolation) {
  const ComPtr<IServerObjectConfiguration5> site =
      FromJson(R"({"isolationLevel":"LOW","instancesPerContainer":4})");
  LONG value = 0;
  site->get_InstancesPerContainer(&value);
  EXPECT_EQ(value, 4);
}

// The slash is added only between two parts that both have text: "Maps" and "Roads" give
// "Maps/Roads", and a null or empty folder gives plain "Roads". An empty service name stays empty
// even with a folder, so no name such as "Maps/" arises.
TEST(AdminServiceJson, ServiceNameJoinsTheFolder) {
  const std::tuple<const char*, const char16_t*, const char16_t*> cases[] = {
      {R"({"serviceName":"Roads"})", u"Maps", u"Maps/Roads"},
      {R"({"serviceName":"Roads"})", nullptr, u"Roads"},
      {R"({"serviceName":"Roads"})", u"", u"Roads"},
      {R"({"serviceName":""})", u"Maps", u""},
  };
  for (const auto& [json, folder, expected] : cases) {
    SCOPED_TRACE(json);
    Bstr name;
    // The configuration is a temporary that goes away at the end of this statement; the name
    // outlives it because the Bstr holds the text.
    FromJson(json, folder)->get_Name(name.Put());
    EXPECT_EQ(name.View(), expected);
  }
}

// Just the first letter is lowered, so "MaxRecordCount" becomes "maxRecordCount" but "URL" becomes
// "uRL". Values come out as JSON strings whatever their type: the integer 1000 is written as
// "1000", and the quote inside the text is escaped.
TEST(AdminServiceJson, PropertiesAreWrittenLowerFirstAsStrings) {
  const ComPtr<IServerObjectConfiguration5> site = NewSite();
  site->put_Name(Bstr(u"S").Get());
  site->put_Properties(
      NewSet({{u"MaxRecordCount", Variant::FromInt32(1000)}, {u"URL", Str(u"a\"b")}}).Get());
  const std::string json = ToJson(site.Get());
  EXPECT_NE(json.find(R"("properties":{"maxRecordCount":"1000","uRL":"a\"b"})"), std::string::npos)
      << json;
}

// One value that cannot be written fails the whole call, whether it sits in the service's own
// properties or in those of an extension. The property is not skipped.
TEST(AdminServiceJson, DatePropertyIsRefused) {
  Variant date;
  date.vt = VT_DATE;
  date.date = 45000.0;
  for (const bool inExtension : {false, true}) {
    SCOPED_TRACE(inExtension);
    const ComPtr<IServerObjectConfiguration5> site = NewSite();
    site->put_Name(Bstr(u"S").Get());
    if (inExtension) {
      site->SetExtensionEnabled(Bstr(u"WMSServer").Get(), VARIANT_TRUE);
      site->SetExtensionProperties(Bstr(u"WMSServer").Get(), NewSet({{u"When", date}}).Get());
    } else {
      site->put_Properties(NewSet({{u"When", date}}).Get());
    }
    Bstr folder;
    ComPtr<IJsonObject> json;
    EXPECT_EQ(NewHelper()->ConfigurationToJSON(site.Get(), folder.Put(), json.Put()), E_FAIL);
    // A failed call hands out no object, so a caller cannot mistake a half-written document for a
    // complete one.
    EXPECT_FALSE(json);
  }
}

// The capabilities of an extension come from the WebCapabilities entry of its info set, its
// properties from a set of their own. The enabled flag is written as the text "true", not as a
// JSON boolean.
TEST(AdminServiceJson, ExtensionsAreWrittenInFullFormAndReadBack) {
  const ComPtr<IServerObjectConfiguration5> site = NewSite();
  site->put_Name(Bstr(u"S").Get());
  site->SetExtensionEnabled(Bstr(u"WMSServer").Get(), VARIANT_TRUE);
  site->SetExtensionInfo(Bstr(u"WMSServer").Get(),
                         NewSet({{u"WebCapabilities", Str(u"Map")}}).Get());
  site->SetExtensionProperties(Bstr(u"WMSServer").Get(), NewSet({{u"Title", Str(u"T")}}).Get());
  const std::string json = ToJson(site.Get());
  EXPECT_NE(json.find(R"("extensions":[{"enabled":"true","typeName":"WMSServer",)"
                      R"("capabilities":"Map","properties":{"title":"T"}}])"),
            std::string::npos)
      << json;

  // Feeds the text just written back in, so both directions have to agree on member names and on
  // the textual flag.
  const ComPtr<IServerObjectConfiguration5> read = FromJson(json.c_str());
  VARIANT_BOOL enabled = VARIANT_FALSE;
  read->GetExtensionEnabled(Bstr(u"WMSServer").Get(), &enabled);
  EXPECT_EQ(enabled, VARIANT_TRUE);
  ComPtr<IPropertySet> properties;
  read->GetExtensionProperties(Bstr(u"WMSServer").Get(), properties.Put());
  // Lowering the first letter is not undone on reading: "Title" was set, "title" was written, and
  // "title" is what the configuration read back holds.
  EXPECT_EQ(Entries(properties.Get()), std::vector<std::u16string>{u"title=T"});
}

// Only the text "false", in whatever case, switches an extension off. A missing flag or an unknown
// text such as "no" leaves it on, so being listed is enough to enable it.
TEST(AdminServiceJson, ExtensionIsEnabledUnlessFalse) {
  const std::pair<const char*, VARIANT_BOOL> cases[] = {
      {R"({"typeName":"KMLServer"})", VARIANT_TRUE},
      {R"({"typeName":"KMLServer","enabled":"no"})", VARIANT_TRUE},
      {R"({"typeName":"KMLServer","enabled":"FALSE"})", VARIANT_FALSE},
  };
  for (const auto& [entry, expected] : cases) {
    SCOPED_TRACE(entry);
    const ComPtr<IServerObjectConfiguration5> site =
        FromJson((std::string(R"({"extensions":[)") + entry + "]}").c_str());
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a getter that leaves the result
    // alone fails in every case.
    VARIANT_BOOL enabled = 7;
    site->GetExtensionEnabled(Bstr(u"KMLServer").Get(), &enabled);
    EXPECT_EQ(enabled, expected);
  }
}

// Recycle values are written when they are held as text. Start is text and appears as
// recycleStartTime; Interval is the integer 24 and is left out without an error. The searched
// fragment runs from keepAliveInterval to extensions, which proves that no recycleInterval stands
// between them.
TEST(AdminServiceJson, RecycleMembersFollowTheTextValues) {
  const ComPtr<IServerObjectConfiguration5> site = NewSite();
  site->put_Name(Bstr(u"S").Get());
  site->put_RecycleProperties(
      NewSet({{u"Start", Str(u"00:00")}, {u"Interval", Variant::FromInt32(24)}}).Get());
  const std::string json = ToJson(site.Get());
  EXPECT_NE(json.find(R"("keepAliveInterval":1800,"recycleStartTime":"00:00","extensions")"),
            std::string::npos)
      << json;

  ComPtr<IPropertySet> recycle;
  FromJson(R"({"recycleStartTime":"01:00"})")->get_RecycleProperties(recycle.Put());
  // A document with just the start time fills in just that entry; no default interval is added.
  EXPECT_EQ(Entries(recycle.Get()), std::vector<std::u16string>{u"Start=01:00"});
}

// A missing member gives an empty list, but one wrong element discards the whole list, even when
// strings came before it: ["a",{}] does not give a list holding "a". An empty string is still a
// string and is counted.
TEST(AdminServiceJson, DatasetsNeedEveryElementToBeAString) {
  const std::pair<const char*, LONG> cases[] = {
      {R"({})", 0},
      {R"({"datasets":["a","b"]})", 2},
      {R"({"datasets":["a",{}]})", -1},
      // A number or boolean has a text of its own, but it is not a string.
      {R"({"datasets":["x",1]})", -1},
      {R"({"datasets":["x",true]})", -1},
      {R"({"datasets":[2.5]})", -1},
      {R"({"datasets":["x",null]})", -1},
      {R"({"datasets":["","y"]})", 2}};
  for (const auto& [json, expected] : cases) {
    SCOPED_TRACE(json);
    ComPtr<IStringList> datasets;
    FromJson(json)->get_Datasets(datasets.Put());
    // The count stays at -1 when the configuration has no list at all, which keeps that outcome
    // apart from a list with 0 entries.
    LONG count = -1;
    if (datasets) datasets->Count(&count);
    EXPECT_EQ(count, expected);
  }
}

// Three items go in and two come out, because an item with an empty itemID is dropped. The derived
// member is written back in the spelling it came with, "TRUE" here, and is left out when its text
// was "false".
TEST(AdminServiceJson, PortalPropertiesGoBothWays) {
  const ComPtr<IServerObjectConfiguration5> site =
      FromJson(R"({"serviceName":"S","portalProperties":{"isHosted":true,"portalItems":[)"
               R"({"itemID":"a1","type":"Map","derived":"TRUE"},{"itemID":"","type":"Map"},)"
               R"({"itemID":"b2","type":"Layer","derived":"false"}]}})");
  const std::string json = ToJson(site.Get());
  EXPECT_NE(json.find(R"("portalProperties":{"isHosted":true,"portalItems":[)"
                      R"({"itemID":"a1","type":"Map","derived":"TRUE"},)"
                      R"({"itemID":"b2","type":"Layer"}]})"),
            std::string::npos)
      << json;

  // Portal properties that say nothing much are still written: isHosted false and an empty item
  // list do not make the member disappear.
  const ComPtr<IServerObjectConfiguration5> empty =
      FromJson(R"({"serviceName":"S","portalProperties":{"isHosted":false,"portalItems":[]}})");
  EXPECT_NE(ToJson(empty.Get()).find(R"("portalProperties":{"isHosted":false,"portalItems":[]})"),
            std::string::npos);
}

// The document ends after properties. Cluster, instance and timeout members are missing, and so is
// the extensions member, which the portal form writes even when it is empty. The name is split
// into folder and service name as for a site.
TEST(AdminServiceJson, SpatialDataServerWritesOnlyTheCommonMembers) {
  const ComPtr<IServerObjectConfiguration> vdp =
      New<IServerObjectConfiguration>(CLSID_VDPServerObjectConfiguration);
  vdp->put_Name(Bstr(u"Data/Parcels").Get());
  vdp->put_TypeName(Bstr(u"FeatureServer").Get());
  std::u16string folder;
  EXPECT_EQ(ToJson(vdp.Get(), &folder),
            R"({"serviceName":"Parcels","type":"FeatureServer","description":"",)"
            R"("capabilities":"","properties":{}})");
  EXPECT_EQ(folder, u"Data");
}

ComPtr<IServerObjectConfiguration2> NewPortal(const char16_t* name) {
  return NewNamedConfiguration<IServerObjectConfiguration2>(CLSID_LHBServerObjectConfiguration,
                                                            name, u"FeatureServer");
}

// A blank portal still writes an empty extensions list, and a name without a slash gives a null
// folder.
TEST(AdminServiceJson, PortalWritesTheShortForm) {
  const ComPtr<IServerObjectConfiguration2> blank = NewPortal(u"Parcels");
  std::u16string folder;
  EXPECT_EQ(ToJson(blank.Get(), &folder),
            R"({"serviceName":"Parcels","type":"FeatureServer","description":"",)"
            R"("capabilities":"","properties":{},"extensions":[]})");
  EXPECT_EQ(folder, u"<null>");

  // Extensions carry no properties, and capabilities only where the info set holds them as text.
  const ComPtr<IServerObjectConfiguration2> portal = NewPortal(u"Hosted/Parcels");
  portal->put_Info(NewSet({{u"WebCapabilities", Str(u"Query")}}).Get());
  portal->put_Properties(NewSet({{u"MaxRecordCount", Variant::FromInt32(1000)}}).Get());
  const Bstr feature(u"FeatureServer"), wms(u"WMSServer"), kml(u"KMLServer");
  portal->SetExtensionEnabled(feature.Get(), VARIANT_TRUE);
  portal->SetExtensionInfo(feature.Get(), NewSet({{u"WebCapabilities", Str(u"Query,Sync")}}).Get());
  portal->SetExtensionProperties(feature.Get(), NewSet({{u"Title", Str(u"T")}}).Get());
  // A disabled extension is still listed, with enabled "false"; what decides is whether a flag was
  // set, not its value.
  portal->SetExtensionEnabled(wms.Get(), VARIANT_FALSE);
  portal->SetExtensionEnabled(kml.Get(), VARIANT_TRUE);
  // The integer 3 is not text, so KMLServer is listed without a capabilities member. This differs
  // from service properties, where the integer 1000 is turned into a string.
  portal->SetExtensionInfo(kml.Get(), NewSet({{u"WebCapabilities", Variant::FromInt32(3)}}).Get());
  // An extension with properties but no flag is not listed; the others come in the order the
  // configuration lists its extension names.
  portal->SetExtensionProperties(Bstr(u"WCSServer").Get(), NewSet().Get());
  // The extensions do not follow the order of the calls above: FeatureServer was set first and
  // comes last.
  EXPECT_EQ(ToJson(portal.Get(), &folder),
            R"({"serviceName":"Parcels","type":"FeatureServer","description":"",)"
            R"("capabilities":"Query","properties":{"maxRecordCount":"1000"},"extensions":[)"
            R"({"enabled":"false","typeName":"WMSServer"},)"
            R"({"enabled":"true","typeName":"KMLServer"},)"
            R"({"enabled":"true","typeName":"FeatureServer","capabilities":"Query,Sync"}]})");
  EXPECT_EQ(folder, u"Hosted");
}

// Server type 1 makes the portal kind, which accepts a document with more members than it writes.
// The description "ignored" comes back empty and the cluster name "east" does not reappear.
TEST(AdminServiceJson, PortalIsReadAndWrittenBackInTheShortForm) {
  ComPtr<IServerObjectConfiguration> made;
  ASSERT_EQ(NewHelper()->ConfigurationFromJSON(
                ParseJson(R"({"serviceName":"Parcels","type":"FeatureServer",)"
                          R"("description":"ignored","capabilities":"Query","clusterName":"east",)"
                          R"("properties":{"maxRecordCount":"1000"},"extensions":[)"
                          R"({"typeName":"FeatureServer","capabilities":"Query,Sync",)"
                          R"("properties":{"title":"T"}},)"
                          R"({"typeName":"WMSServer","enabled":"False"}]})")
                    .Get(),
                Bstr(u"Hosted").Get(), 1, made.Put()),
            S_OK);
  ASSERT_TRUE(TryAs<ILHBServerObjectConfiguration>(made.Get()));
  EXPECT_EQ(NameOf(made.Get()), u"Hosted/Parcels");
  const auto portal = TryAs<IServerObjectConfiguration2>(made.Get());
  // The extension's properties are looked up through the getter because the short form never
  // writes them; the text compared below could not show whether they were read.
  ComPtr<IPropertySet> properties;
  portal->GetExtensionProperties(Bstr(u"FeatureServer").Get(), properties.Put());
  EXPECT_EQ(Entries(properties.Get()), std::vector<std::u16string>{u"title=T"});

  std::u16string folder;
  // The flags are normalised on the way through: "False" comes back as "false", and FeatureServer,
  // which had no flag, comes back as "true".
  EXPECT_EQ(ToJson(made.Get(), &folder),
            R"({"serviceName":"Parcels","type":"FeatureServer","description":"",)"
            R"("capabilities":"Query","properties":{"maxRecordCount":"1000"},"extensions":[)"
            R"({"enabled":"false","typeName":"WMSServer"},)"
            R"({"enabled":"true","typeName":"FeatureServer","capabilities":"Query,Sync"}]})");
  EXPECT_EQ(folder, u"Hosted");
}

// The two directions report a null input differently: writing answers E_INVALIDARG for a null
// configuration or a null folder result, reading answers E_POINTER for a null JSON object. A
// server type outside the known ones is refused with E_FAIL and makes no object.
TEST(AdminServiceJson, ArgumentsAndServerTypesAreChecked) {
  const ComPtr<IConfigurationHelper> helper = NewHelper();
  const ComPtr<IServerObjectConfiguration5> site = NewSite();
  Bstr folder;
  ComPtr<IJsonObject> json;
  EXPECT_EQ(helper->ConfigurationToJSON(nullptr, folder.Put(), json.Put()), E_INVALIDARG);
  EXPECT_EQ(helper->ConfigurationToJSON(site.Get(), nullptr, json.Put()), E_INVALIDARG);
  ComPtr<IServerObjectConfiguration> made;
  EXPECT_EQ(helper->ConfigurationFromJSON(nullptr, nullptr, 0, made.Put()), E_POINTER);
  for (const LONG serverType : {3, -1}) {
    EXPECT_EQ(helper->ConfigurationFromJSON(ParseJson("{}").Get(), nullptr, serverType, made.Put()),
              E_FAIL);
    EXPECT_FALSE(made);
  }
}

// A JSON object that hands every call to a real one, except that its add number `failAt` (from
// 1; 0 for none) answers E_OUTOFMEMORY and adds nothing; it counts the adds it was asked for.
class FailingJsonObject final : public ComObject<FailingJsonObject, IJsonObject> {
 public:
  // With 0 no add is refused, because the count is already 1 when it is first compared.
  explicit FailingJsonObject(int failAt) : m_failAt(failAt) {
    m_real = New<IJsonObject>(CLSID_JsonObject);
  }
  // Includes the refused add, so after a run with 0 this is the highest number worth passing as
  // failAt.
  int Adds() const { return m_adds; }
  // The pointer is borrowed: it takes no reference and is good only while this object lives.
  IJsonObject* Real() const { return m_real.Get(); }

  HRESULT Parse(BSTR text) override { return m_real->Parse(text); }
  HRESULT Load(IJsonReader* reader) override { return m_real->Load(reader); }
  HRESULT Write(LONG option, IJsonWriter* writer) override { return m_real->Write(option, writer); }
  HRESULT get_MemberCount(LONG* outCount) override { return m_real->get_MemberCount(outCount); }
  HRESULT GetMember(LONG index, BSTR* outName, VARIANT* outValue) override {
    return m_real->GetMember(index, outName, outValue);
  }
  HRESULT HasMember(BSTR name, VARIANT_BOOL* outHas) override {
    return m_real->HasMember(name, outHas);
  }
  HRESULT GetVariant(BSTR name, VARIANT* outValue, VARIANT_BOOL* outFound) override {
    return m_real->GetVariant(name, outValue, outFound);
  }
  HRESULT GetInt64(BSTR name, LONGLONG* outValue, VARIANT_BOOL* outFound) override {
    return m_real->GetInt64(name, outValue, outFound);
  }
  // Empties the real object but does not restart the count, so a new run needs a new object.
  HRESULT Clear() override { return m_real->Clear(); }
  HRESULT GetDate(BSTR name, DATE* outValue, VARIANT_BOOL* outFound) override {
    return m_real->GetDate(name, outValue, outFound);
  }
  HRESULT GetBoolean(BSTR name, VARIANT_BOOL* outValue, VARIANT_BOOL* outFound) override {
    return m_real->GetBoolean(name, outValue, outFound);
  }
  HRESULT GetLong(BSTR name, LONG* outValue, VARIANT_BOOL* outFound) override {
    return m_real->GetLong(name, outValue, outFound);
  }
  HRESULT GetDouble(BSTR name, DOUBLE* outValue, VARIANT_BOOL* outFound) override {
    return m_real->GetDouble(name, outValue, outFound);
  }
  HRESULT GetString(BSTR name, BSTR* outValue, VARIANT_BOOL* outFound) override {
    return m_real->GetString(name, outValue, outFound);
  }
  HRESULT GetObject(BSTR name, IJsonObject** outValue, VARIANT_BOOL* outFound) override {
    return m_real->GetObject(name, outValue, outFound);
  }
  HRESULT GetArray(BSTR name, IJsonArray** outValue, VARIANT_BOOL* outFound) override {
    return m_real->GetArray(name, outValue, outFound);
  }
  // Fails() runs first in each add, so an add is counted once and a refused one never reaches the
  // real object.
  HRESULT AddBoolean(BSTR name, VARIANT_BOOL value) override {
    return Fails() ? E_OUTOFMEMORY : m_real->AddBoolean(name, value);
  }
  HRESULT AddLong(BSTR name, LONG value) override {
    return Fails() ? E_OUTOFMEMORY : m_real->AddLong(name, value);
  }
  HRESULT AddDouble(BSTR name, DOUBLE value) override {
    return Fails() ? E_OUTOFMEMORY : m_real->AddDouble(name, value);
  }
  HRESULT AddVariant(BSTR name, VARIANT value) override {
    return Fails() ? E_OUTOFMEMORY : m_real->AddVariant(name, value);
  }
  HRESULT AddString(BSTR name, BSTR value) override {
    return Fails() ? E_OUTOFMEMORY : m_real->AddString(name, value);
  }
  HRESULT AddObject(BSTR name, IJsonObject* value) override {
    return Fails() ? E_OUTOFMEMORY : m_real->AddObject(name, value);
  }
  HRESULT AddArray(BSTR name, IJsonArray* value) override {
    return Fails() ? E_OUTOFMEMORY : m_real->AddArray(name, value);
  }
  HRESULT AddNewArray(BSTR name, IJsonArray** outArray) override {
    return Fails() ? E_OUTOFMEMORY : m_real->AddNewArray(name, outArray);
  }
  // The new child comes straight from the real object and is not wrapped. Adds made to the child
  // are therefore neither counted nor refused; only the call that creates it is. The same holds
  // for the array above.
  HRESULT AddNewObject(BSTR name, IJsonObject** outObject) override {
    return Fails() ? E_OUTOFMEMORY : m_real->AddNewObject(name, outObject);
  }
  HRESULT ToText(LONG option, BSTR* outText) override { return m_real->ToText(option, outText); }
  HRESULT RemoveMember(BSTR name) override { return m_real->RemoveMember(name); }
  HRESULT AddInt64(BSTR name, LONGLONG value) override {
    return Fails() ? E_OUTOFMEMORY : m_real->AddInt64(name, value);
  }
  HRESULT AddNull(BSTR name) override { return Fails() ? E_OUTOFMEMORY : m_real->AddNull(name); }

 private:
  // Matches exactly one add. With failAt 3, adds 1 and 2 pass, add 3 is refused, and add 4 passes
  // again. A writer that ignored the error would thus carry on and end with success, which is what
  // the test using this class looks for.
  bool Fails() { return ++m_adds == m_failAt; }
  ComPtr<IJsonObject> m_real;
  int m_failAt;
  int m_adds = 0;
};

// A site configuration with members of every kind: texts, numbers, a dataset list, an
// extension with properties and portal properties.
ComPtr<IServerObjectConfiguration5> FullSite() {
  // The recycle interval is given as the text "24" because an integer would not be written, and
  // its add would then be missing from the count.
  const ComPtr<IServerObjectConfiguration5> site = FromJson(
      R"({"serviceName":"S","type":"MapServer","datasets":["d"],)"
      R"("recycleStartTime":"00:00","recycleInterval":"24",)"
      R"("extensions":[{"typeName":"WMSServer","enabled":"true","capabilities":"Map",)"
      R"("properties":{"title":"T"}}],)"
      R"("portalProperties":{"isHosted":true,"portalItems":[{"itemID":"a","type":"M"}]}})");
  site->put_Properties(NewSet({{u"Url", Str(u"x")}}).Get());
  return site;
}

// Works in two passes. The first refuses nothing and counts the adds of a complete write; the
// second repeats the write once for each of them with that add refused. This relies on the same
// configuration producing the same adds in the same order every time.
TEST(AdminServiceJson, AFailedWriteAnywhereInTheBodyIsTheResult) {
  const ComPtr<IServerObjectConfiguration5> site = FullSite();
  const ComPtr<IJsonObject> complete = MakeObject<FailingJsonObject>(0);
  ASSERT_EQ(WriteConfigurationMembers(site.Get(), u"S", complete.Get()), S_OK);
  // The cast is valid because the object was made as this class just above. The pointer holds no
  // reference, so complete has to stay alive through the loop.
  const auto* counted = static_cast<FailingJsonObject*>(complete.Get());
  EXPECT_NE(JsonText(counted->Real()).find(R"("portalProperties":{"isHosted":true)"),
            std::string::npos);
  // Keeps the loop below from passing with little or nothing to do, as it would if the writer
  // stopped adding directly to this object.
  ASSERT_GT(counted->Adds(), 20);
  for (int failAt = 1; failAt <= counted->Adds(); ++failAt) {
    SCOPED_TRACE(failAt);
    const ComPtr<IJsonObject> failing = MakeObject<FailingJsonObject>(failAt);
    // Later adds succeed again, so the error can come out only if the writer passes on the status
    // of the very add that was refused.
    EXPECT_EQ(WriteConfigurationMembers(site.Get(), u"S", failing.Get()), E_OUTOFMEMORY);
  }
}

// Entries shows a text as name=value and other values as name:type, with 3 for VT_I4 and 11 for
// VT_BOOL. The expected list therefore proves that the integer and the boolean were not turned
// into strings, unlike in the JSON. A name that already starts in lower case is kept.
TEST(AdminServiceJson, CopyLowerFirstKeepsValuesAndTheirTypes) {
  const ComPtr<IPropertySet> source = NewSet({{u"MinInstances", Variant::FromInt32(1)},
                                              {u"URL", Str(u"x")},
                                              {u"already", Variant::FromBool(true)}});
  ComPtr<IPropertySet> copy;
  CopyPropertySetLowerFirst(source.Get(), copy.Put());
  EXPECT_EQ(Entries(copy.Get()),
            (std::vector<std::u16string>{u"minInstances:3", u"uRL=x", u"already:11"}));
  // The copy is a set of its own; the names in the source keep their capitals.
  EXPECT_EQ(Entries(source.Get())[0], u"MinInstances:3");
  // A null source is accepted and leaves the result null instead of making an empty set.
  ComPtr<IPropertySet> untouched;
  CopyPropertySetLowerFirst(nullptr, untouched.Put());
  EXPECT_FALSE(untouched);
}

}  // namespace
}  // namespace ltv::test
