// Hosted service configurations: the paged listing, what a search result becomes, the list
// entries, the status and the failures that hand out no list.
#include <gtest/gtest.h>

#include "LTVClient/model/IEnumServerObjectConfiguration.h"
#include "LTVClient/model/IEnumServerObjectConfigurationInfo.h"
#include "LTVClient/model/ILHBServerObjectConfiguration.h"
#include "LTVClient/model/IServerObjectConfiguration.h"
#include "LTVClient/model/IServerObjectConfigurationInfo.h"
#include "LTVClient/model/IServerObjectConfigurationStatus.h"
#include "portal/PortalSiteFixture.h"

namespace ltv::test {
namespace {

// Lists hosted services through the admin object and compares what comes back with the search
// requests the test portal recorded. AddServices fills the portal's content, Names drains a
// returned list, and Pages turns the request log into start/num pairs, so a test can check both
// the listing and the paging that produced it.
class HostedServicesTest : public PortalSiteTest {
 protected:
  // Titles count from 0, so the last of 250 services is "Service 249".
  void AddServices(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string n = std::to_string(i);
      Content().AddItem(MakePortalItem("id" + n, kPortalUser, "Service " + n, "Map Service"));
    }
  }
  // The names of a listing, in order.
  static std::vector<std::string> Names(IEnumServerObjectConfiguration* list) {
    std::vector<std::string> names;
    ComPtr<IServerObjectConfiguration> configuration;
    // Reading moves the enumerator to its end, so a list can be turned into names once. Both the
    // S_OK and the pointer are checked because the loop body dereferences the configuration.
    while (list->Next(configuration.Put()) == S_OK && configuration) {
      Bstr name;
      configuration->get_Name(name.Put());
      names.push_back(name.ToUtf8());
    }
    return names;
  }
  // Every recorded request adds a pair, not just searches, so an unexpected extra request makes
  // the comparison with the expected pages fail.
  std::vector<std::pair<std::string, std::string>> Pages() const {
    std::vector<std::pair<std::string, std::string>> pages;
    for (const RecordedRequest& request : Requests()) {
      pages.emplace_back(request.Field("start"), request.Field("num"));
    }
    return pages;
  }
};

// A number of services in the portal, and the start and num of each request that listing them
// should cause, in order.
struct PagingCase {
  int services;
  std::vector<std::pair<std::string, std::string>> pages;
};

class HostedPaging : public HostedServicesTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(HostedPaging, ListsEveryServicePageAfterPage) {
  AddServices(GetParam().services);
  ComPtr<IEnumServerObjectConfiguration> list;
  ASSERT_EQ(As<IServerObjectAdmin>()->GetConfigurations(list.Put()), S_OK);
  const std::vector<std::string> names = Names(list.Get());
  ASSERT_EQ(names.size(), static_cast<std::size_t>(GetParam().services));
  if (!names.empty()) {
    // Together with the size check, the last title shows that the final page was appended at the
    // end: 250 names must finish with "Service 249".
    EXPECT_EQ(names.back(), "Service " + std::to_string(names.size() - 1));
  }
  EXPECT_EQ(Pages(), GetParam().pages);
  EXPECT_EQ(Requests().front().Field("q"),
            "owner:\"publisher\" AND typekeywords:\"Hosted Service\"");
}

// Starts count from 1. With 250 services the third page holds 50, fewer than the 100 asked for,
// and ends the listing. Exactly 100 services fill the first page, which cannot tell whether more
// follow, so a second request at 101 is expected. An empty portal still costs one request.
INSTANTIATE_TEST_SUITE_P(
    Sizes, HostedPaging,
    ::testing::Values(PagingCase{250, {{"1", "100"}, {"101", "100"}, {"201", "100"}}},
                      PagingCase{100, {{"1", "100"}, {"101", "100"}}},
                      PagingCase{0, {{"1", "100"}}}));

// The middle result has an empty title and is dropped, so the list holds Roads and Parks. Empty
// "url" and "id" values do not drop Roads; they come back as empty strings. An unknown folder name
// still gives S_OK and the listing.
TEST_F(HostedServicesTest, ResultsBecomeConfigurationsAndOddOnesAreLeftOut) {
  Content().SetSearchAnswer(R"({"results":[
      {"title":"Roads","type":"Feature Service","url":"","id":"","owner":"publisher"},
      {"title":"","type":"Map Service","id":"x"},
      {"title":"Parks","type":"Map Service","url":"https://h/Parks/MapServer","id":"p1"}]})");
  ComPtr<IEnumServerObjectConfiguration> list;
  ASSERT_EQ(
      As<IServerObjectAdmin2>()->GetFolderConfigurations(Bstr(u"NoSuchFolder").Get(), list.Put()),
      S_OK);
  ComPtr<IServerObjectConfiguration> roads;
  ASSERT_EQ(list->Next(roads.Put()), S_OK);
  ComPtr<ILHBServerObjectConfiguration> hosted = roads.TryAs<ILHBServerObjectConfiguration>();
  Bstr text;
  hosted->get_ServiceURL(text.Put());
  EXPECT_TRUE(text.Empty());
  hosted->get_ItemID(text.Put());
  EXPECT_TRUE(text.Empty());
  roads->get_TypeName(text.Put());
  EXPECT_EQ(text.View(), u"FeatureServer");
  ComPtr<IServerObjectConfiguration> parks;
  ASSERT_EQ(list->Next(parks.Put()), S_OK);
  parks->get_Name(text.Put());
  EXPECT_EQ(text.View(), u"Parks");
  parks.TryAs<ILHBServerObjectConfiguration>()->get_ItemID(text.Put());
  EXPECT_EQ(text.View(), u"p1");
  EXPECT_EQ(list->Next(parks.Put()), S_FALSE);

  // The list entries carry name, type and service URL.
  ComPtr<IEnumServerObjectConfigurationInfo> infos;
  ASSERT_EQ(m_admin->GetConfigurationInfos(Bstr(u"").Get(), infos.Put()), S_OK);
  ComPtr<IServerObjectConfigurationInfo> info;
  ASSERT_EQ(infos->Next(info.Put()), S_OK);
  // Steps past Roads to the second entry, Parks, whose type "Map Service" has become "MapServer".
  ASSERT_EQ(infos->Next(info.Put()), S_OK);
  info->get_Name(text.Put());
  EXPECT_EQ(text.View(), u"Parks");
  info->get_TypeName(text.Put());
  EXPECT_EQ(text.View(), u"MapServer");
}

// One result that is no object, the 7, fails the whole listing although the entry before it is
// usable; an answer without "results" fails as well.
TEST_F(HostedServicesTest, AFailedPageHandsOutNoList) {
  struct Case {
    const char* answer;
    HRESULT expected;
  };
  for (const Case& c : {Case{R"({"results":[{"title":"A","type":"Map Service"},7]})", E_FAIL},
                        Case{R"({"total":0})", E_FAIL}}) {
    SCOPED_TRACE(c.answer);
    Content().SetSearchAnswer(c.answer);
    // Starts the pointer at a non-null value, so the later comparison with nullptr proves that the
    // failing call cleared it.
    IEnumServerObjectConfiguration* list = reinterpret_cast<IEnumServerObjectConfiguration*>(&list);
    EXPECT_EQ(As<IServerObjectAdmin>()->GetConfigurations(&list), c.expected);
    EXPECT_EQ(list, nullptr);
  }
  ComPtr<IEnumServerObjectConfiguration> list;
  EXPECT_EQ(As<IServerObjectAdmin2>()->GetFolderConfigurations(nullptr, list.Put()), E_FAIL);

  // The third page of 250 services fails: the request's failure, and no list of the first two.
  Content().SetSearchAnswer(std::nullopt);
  AddServices(250);
  Content().FailSearchPage(201);
  const HRESULT failed = As<IServerObjectAdmin>()->GetConfigurations(list.Put());
  EXPECT_TRUE(FAILED(failed));
  EXPECT_FALSE(list);
  // The last recorded start shows that the listing got as far as the failing page and sent nothing
  // after it.
  EXPECT_EQ(Requests().back().Field("start"), "201");
}

TEST_F(HostedServicesTest, StatusIsStartedWithoutAnyRequest) {
  ComPtr<IServerObjectConfigurationStatus> status;
  ASSERT_EQ(As<IServerObjectAdmin>()->GetConfigurationStatus(
                Bstr(u"Unknown").Get(), Bstr(u"MapServer").Get(), status.Put()),
            S_OK);
  // Starts at -1 so that the expected 0 must have been written by get_Status.
  LONG state = -1;
  ASSERT_EQ(status->get_Status(&state), S_OK);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(As<IServerObjectAdmin>()->GetConfigurationStatus(
                Bstr(u"").Get(), Bstr(u"MapServer").Get(), status.Put()),
            E_FAIL);
  EXPECT_TRUE(Requests().empty());
}

}  // namespace
}  // namespace ltv::test
