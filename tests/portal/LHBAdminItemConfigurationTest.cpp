// The initial cache settings of a hosted service, read from its first related item.
#include <gtest/gtest.h>

#include "LTVClient/model/ILHBServerObjectConfiguration.h"
#include "LTVClient/servicedef/ISVCInitialCache.h"
#include "portal/PortalSiteFixture.h"
#include "support/PortalItemsModule.h"

namespace ltv::test {
namespace {

class ItemConfigurationTest : public PortalSiteTest {
 protected:
  void SetUp() override {
    PortalSiteTest::SetUp();
    Content().AddItem(MakePortalItem("item1", kPortalUser, "Roads", "Map Service", "Roads"));
  }
  PortalItemsModule& Items() { return m_site.Module<PortalItemsModule>(); }
  HRESULT Read(ComPtr<ISVCInitialCache>& outSettings) {
    return m_admin->GetInitialCacheSettings(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(),
                                            outSettings.Put());
  }
};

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
  LONG method = -1;
  settings->get_CacheMethod(&method);
  EXPECT_EQ(method, 1);
  ComPtr<ISVCInitialCacheInfos> levels;
  ASSERT_EQ(settings->get_InitialCacheInfos(levels.Put()), S_OK);
  ASSERT_TRUE(levels);
  LONG count = 0;
  levels->Count(&count);
  EXPECT_EQ(count, 2);
  bool asked = false;
  for (const RecordedRequest& request : Requests()) {
    asked |= request.path == "/portal/sharing/content/items/data7/info/initialcachesettings.json";
    EXPECT_NE(request.path, "/portal/sharing/content/items/sd1/info/initialcachesettings.json");
  }
  EXPECT_TRUE(asked);
}

TEST_F(ItemConfigurationTest, InitialCacheSettingsFailures) {
  ComPtr<ISVCInitialCache> settings;
  // No related item.
  EXPECT_EQ(Read(settings), E_FAIL);
  // A related item without the file: the request's failure.
  Content().SetRelatedItems("item1",
                            JsonValue::array({{{"id", "sd1"}, {"type", "Service Definition"}}}));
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
