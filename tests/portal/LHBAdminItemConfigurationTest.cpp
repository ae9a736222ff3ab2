// The initial cache settings of a hosted service, read from its first related item.
#include <gtest/gtest.h>

#include "LTVClient/model/ILHBServerObjectConfiguration.h"
#include "LTVClient/servicedef/ISVCInitialCache.h"
#include "portal/PortalSiteFixture.h"
#include "support/PortalItemsModule.h"

namespace ltv::test {
namespace {

// Reads the initial cache settings of the service "Roads" and follows the chain behind them: the
// service name leads to item1, item1 to its related items, and the first of those to its info
// file. SetUp provides the item alone; each test adds the related items and files it needs, so
// leaving out one link produces the matching failure.
class ItemConfigurationTest : public PortalSiteTest {
 protected:
  void SetUp() override {
    PortalSiteTest::SetUp();
    Content().AddItem(MakePortalItem("item1", kPortalUser, "Roads", "Map Service", "Roads"));
  }
  PortalItemsModule& Items() { return m_site.Module<PortalItemsModule>(); }
  // Hands back the result unasserted, so that success and failure tests can share the same call.
  HRESULT Read(ComPtr<ISVCInitialCache>& outSettings) {
    return m_admin->GetInitialCacheSettings(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(),
                                            outSettings.Put());
  }
};

// The Tile Package data7 stands before the Service Definition sd1 and is the one read, so position
// decides and not type. The settings file exists for data7 alone.
TEST_F(ItemConfigurationTest, InitialCacheSettingsComeFromTheFirstRelatedItemOfAnyType) {
  Content().SetRelatedItems("item1",
                            JsonValue::array({{{"id", "data7"}, {"type", "Tile Package"}},
                                              {{"id", "sd1"}, {"type", "Service Definition"}}}));
  Items().SetInfoFile("data7", "initialcachesettings.json",
                      R"({"buildCache":"manual","lodInfos":[{"level":0,"scale":5e5},)"
                      R"({"level":3,"scale":6e4}]})");
  ComPtr<ISVCInitialCache> settings;
  ASSERT_EQ(Read(settings), S_OK);
  ASSERT_TRUE(settings);
  // Starts at -1, so the 1 expected for "buildCache":"manual" has to come from the parsed file.
  LONG method = -1;
  settings->get_CacheMethod(&method);
  EXPECT_EQ(method, 1);
  ComPtr<ISVCInitialCacheInfos> levels;
  ASSERT_EQ(settings->get_InitialCacheInfos(levels.Put()), S_OK);
  ASSERT_TRUE(levels);
  LONG count = 0;
  levels->Count(&count);
  // One info for each entry of "lodInfos": levels 0 and 3 make two, without filling in the levels
  // between them.
  EXPECT_EQ(count, 2);
  // Collects over the whole log, because other requests come before the one for the file. The same
  // pass checks that no request asks for the file of the second related item, sd1.
  bool asked = false;
  for (const RecordedRequest& request : Requests()) {
    asked |= request.path == "/portal/sharing/content/items/data7/info/initialcachesettings.json";
    EXPECT_NE(request.path, "/portal/sharing/content/items/sd1/info/initialcachesettings.json");
  }
  EXPECT_TRUE(asked);
}

// The order of steps matters: the first read runs while item1 has no related item, and the next
// one after sd1 is added without its file. Each step removes a different link of the chain from
// service to settings.
TEST_F(ItemConfigurationTest, InitialCacheSettingsFailures) {
  ComPtr<ISVCInitialCache> settings;
  // No related item.
  EXPECT_EQ(Read(settings), E_FAIL);
  // A related item without the file: the request's failure.
  Content().SetRelatedItems("item1",
                            JsonValue::array({{{"id", "sd1"}, {"type", "Service Definition"}}}));
  // Accepts any failure code, since here the code comes from the failed request and not from a
  // check with a fixed result.
  EXPECT_TRUE(FAILED(Read(settings)));
  EXPECT_FALSE(settings);
  // A service that is not found.
  EXPECT_EQ(m_admin->GetInitialCacheSettings(Bstr(u"Lakes").Get(), Bstr(u"MapServer").Get(),
                                             settings.Put()),
            E_FAIL);
  EXPECT_EQ(
      m_admin->GetInitialCacheSettings(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(), nullptr),
      E_FAIL);
}

}  // namespace
}  // namespace ltv::test

#include "LTVClient/model/IServerObjectConfiguration2.h"
#include "frame/Variant.h"
#include "portal/HostingSiteFixture.h"

namespace ltv::test {
namespace {

// Builds a full service configuration from a given one that knows its name, type, URL and item ID.
// Depending on what the portal holds, the answer comes from the service definition's configuration
// file or, for a tile package, from the service's description on the hosting server. The helpers
// read property sets without asserting, so a missing value shows up as a failed comparison.
class ServiceConfigurationTest : public HostingSiteTest {
 protected:
  void SetUp() override {
    HostingSiteTest::SetUp();
    m_given = Configuration("Hosted/Roads", "MapServer", ServiceUrl());
    // The item ID is set apart from the name, type and URL, through the hosted interface. The
    // related items in these tests hang on item1, so without this ID the configuration would not
    // point to them.
    Hosted(m_given.Get())->put_ItemID(Bstr(u"item1").Get());
  }
  static ComPtr<ILHBServerObjectConfiguration> Hosted(IServerObjectConfiguration* configuration) {
    return TryAs<ILHBServerObjectConfiguration>(configuration);
  }
  PortalItemsModule& Items() { return m_site.Module<PortalItemsModule>(); }
  // Gives "-" for a missing set, a failed read or a value that is no string. None of the expected
  // texts is "-", so each of these cases fails the comparison instead of reading the wrong union
  // member.
  static std::u16string Text(IPropertySet* set, const char16_t* name) {
    Variant value;
    if (!set || FAILED(set->GetProperty(Bstr(name).Get(), value.Put())) || value.vt != VT_BSTR) {
      return u"-";
    }
    return std::u16string(value.bstrVal);
  }
  // Works like Text for 32-bit integers; -999 lies outside the expected levels 0, 7, 19 and 100. A
  // value of another integer type counts as missing too.
  static LONG Number(IPropertySet* set, const char16_t* name) {
    Variant value;
    if (!set || FAILED(set->GetProperty(Bstr(name).Get(), value.Put())) || value.vt != VT_I4) {
      return -999;
    }
    return value.lVal;
  }
  ComPtr<IServerObjectConfiguration> m_given;
};

// The file names the service "Other" with type "FeatureServer", yet the result keeps
// "Hosted/Roads" and "MapServer" from the given configuration. The definition item sd1 and the
// owner are filled in. No request to the hosting server is needed when the file can be read.
TEST_F(ServiceConfigurationTest, ReadFromTheServiceDefinitionWithTheHostedNamesAndOwner) {
  Content().SetRelatedItems("item1",
                            JsonValue::array({{{"id", "sd1"}, {"type", "Service Definition"}}}));
  Items().SetInfoFile("sd1", "serviceconfiguration.json",
                      R"({"service":{"serviceName":"Other","type":"FeatureServer",)"
                      R"("properties":{"maxRecordCount":"1000"}}})");
  ComPtr<IServerObjectConfiguration> made;
  ASSERT_EQ(m_admin->GetItemServiceConfiguration(m_given.Get(), made.Put()), S_OK);
  ASSERT_TRUE(made);
  Bstr text;
  made->get_Name(text.Put());
  EXPECT_EQ(text.View(), u"Hosted/Roads");
  made->get_TypeName(text.Put());
  EXPECT_EQ(text.View(), u"MapServer");
  const ComPtr<ILHBServerObjectConfiguration> values = Hosted(made.Get());
  values->get_ServiceURL(text.Put());
  EXPECT_EQ(text.ToUtf8(), ServiceUrl());
  values->get_ItemID(text.Put());
  EXPECT_EQ(text.View(), u"item1");
  values->get_ServiceDefinitionItemID(text.Put());
  EXPECT_EQ(text.View(), u"sd1");
  values->get_Owner(text.Put());
  EXPECT_EQ(text.View(), u"publisher");
  EXPECT_TRUE(HostingRequests().empty());
}

TEST_F(ServiceConfigurationTest, ATilePackageGetsItsLevelsOfDetailAndDrawingSettings) {
  struct Case {
    JsonValue levels;
    LONG lowest;
    LONG highest;
  };
  JsonValue twenty = JsonValue::array();
  for (int level = 19; level >= 0; --level) twenty.push_back({{"levelID", std::to_string(level)}});
  // The list running from 19 down to 0 gives LowestLOD 19 and HighestLOD 0, so the names do not
  // mean the numeric minimum and maximum. An empty list gives 0 and 100. In the last case the
  // empty levelID and the bare 3 are skipped, leaving 7 for both.
  const Case cases[] = {{twenty, 19, 0},
                        {JsonValue::array(), 0, 100},
                        {JsonValue::array({{{"levelID", "7"}}, {{"levelID", ""}}, 3}), 7, 7}};
  Content().SetRelatedItems("item1", JsonValue::array({{{"id", "tp1"}, {"type", "Tile Package"}}}));
  // This description belongs to the service's own item, item1, and not to the related tile package
  // tp1. No service configuration file is set up for tp1.
  Items().SetInfoFile("item1", "servicedescriptions/mapserver/mapserver.json",
                      R"({"contents":{"documentInfo":{}}})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levels.dump());
    Hosting().SetServiceJson(
        {{"sourceType", "TilePackage"}, {"lodInfos", c.levels}, {"tileInfo", {{"format", "PNG"}}}});
    ComPtr<IServerObjectConfiguration> made;
    // All three cases describe the same m_given, so each call has to replace the levels left by
    // the one before: 19 and 0 must become 0 and 100 in the second case.
    ASSERT_EQ(m_admin->GetItemServiceConfiguration(m_given.Get(), made.Put()), S_OK);
    // The given configuration itself, described in place.
    EXPECT_EQ(made.Get(), m_given.Get());
    ComPtr<IPropertySet> info;
    TryAs<IServerObjectConfiguration2>(made.Get())->get_Info(info.Put());
    EXPECT_EQ(Number(info.Get(), u"LowestLOD"), c.lowest);
    EXPECT_EQ(Number(info.Get(), u"HighestLOD"), c.highest);
    EXPECT_EQ(Text(info.Get(), u"ImageFormat"), u"PNG");
    ComPtr<IPropertySet> properties;
    made->get_Properties(properties.Put());
    EXPECT_EQ(Text(properties.Get(), u"antialiasingMode"), u"Best");
    EXPECT_EQ(Text(properties.Get(), u"textAntialiasingMode"), u"Force");
    // The hosting server wrote "TilePackage"; the property holds it in capitals.
    EXPECT_EQ(Text(properties.Get(), u"sourceType"), u"TILEPACKAGE");
    Bstr definition;
    Hosted(made.Get())->get_ServiceDefinitionItemID(definition.Put());
    EXPECT_EQ(definition.View(), u"tp1");
  }
}

// The related item is a tile package, but the hosting server reports "MAPSERVICE" as the source
// type, so the tile package route does not apply. The result must differ from E_FAIL, which shows
// that the failure of the file read is passed on and not replaced by a general code.
TEST_F(ServiceConfigurationTest, WithoutAFileAndNoTilePackageTheReadsFailureComesBack) {
  Content().SetRelatedItems("item1", JsonValue::array({{{"id", "tp1"}, {"type", "Tile Package"}}}));
  Hosting().SetServiceJson({{"sourceType", "MAPSERVICE"}, {"lodInfos", JsonValue::array()}});
  ComPtr<IServerObjectConfiguration> made;
  const HRESULT hr = m_admin->GetItemServiceConfiguration(m_given.Get(), made.Put());
  EXPECT_TRUE(FAILED(hr));
  EXPECT_NE(hr, E_FAIL);
  EXPECT_FALSE(made);
  EXPECT_EQ(m_admin->GetItemServiceConfiguration(nullptr, made.Put()), E_FAIL);
  EXPECT_EQ(m_admin->GetItemServiceConfiguration(m_given.Get(), nullptr), E_FAIL);
}

}  // namespace
}  // namespace ltv::test
