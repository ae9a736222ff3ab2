// Service statistics, indexing status and clearing the site's REST answer cache against the
// local site: the URLs, what each answer member sets, the kept statistics and the refusals.
#include <string>
#include <vector>

#include "LTVClient/model/IMeridonIndexingStatus.h"
#include "LTVClient/model/IMeridonServiceStatistics.h"
#include "SiteAdminTestSupport.h"
#include "model/ValueLists.h"
#include "support/SiteReportsModule.h"

namespace ltv::test {
namespace {

// The tests give the local site a body for one operation of one service, call m_admin, and compare
// both the request in the log and the values read from the object handed out.
class MeridonStatisticsTest : public SiteAdminTest {
 protected:
  // An answer set here is chosen by operation name, service name with its folder, and type, so
  // several services can have different bodies at the same time.
  SiteReportsModule& Reports() { return m_site.Module<SiteReportsModule>(); }
};

// The start values 7 and -9 are neither VARIANT_TRUE nor VARIANT_FALSE nor a possible count, so a
// getter that writes nothing can be seen in a failure message.
struct Statistics {
  VARIANT_BOOL available = 7;
  // The cases fill this struct by position, so the order of the members matters: {VARIANT_TRUE, 2,
  // 3, 1, 4, 8, 50, 700} means busy 2, free 3, initializing 1, notCreated 4, max 8, 50
  // transactions and a busy time of 700.
  LONG busy = -9, free = -9, initializing = -9, notCreated = -9, max = -9, transactions = -9,
       busyTime = -9;
  bool operator==(const Statistics&) const = default;
};

// Takes the whole object in one go so that a case can be compared with a single ==. The getters'
// results are not looked at; the start values of the struct take that part.
Statistics Read(IMeridonServiceStatistics* stats) {
  Statistics s;
  stats->get_IsStatisticsAvailable(&s.available);
  stats->get_Busy(&s.busy);
  stats->get_Free(&s.free);
  stats->get_Initializing(&s.initializing);
  stats->get_NotCreated(&s.notCreated);
  stats->get_Max(&s.max);
  stats->get_Transactions(&s.transactions);
  stats->get_TotalBusyTime(&s.busyTime);
  return s;
}

TEST_F(MeridonStatisticsTest, StatisticsReadTheSummaryAndAreKept) {
  ComPtr<IMeridonServiceStatistics> blank;
  ASSERT_EQ(BqCreateInstance(CLSID_MeridonServiceStatistics, blank.Put()), S_OK);
  // The defaults are read from a new object instead of being written down, so the cases below say
  // "unchanged" without fixing what the values are.
  const Statistics defaults = Read(blank.Get());
  Reports().SetServiceAnswer("statistics", "Maps/Roads", "MapServer",
                             R"({"summary":{"isStatisticsAvailable":true,"max":8,"busy":2,
                                 "free":3,"initializing":1,"notCreated":4,"transactions":50,
                                 "totalBusyTime":700}})");
  // One member alone: "busy" becomes 5 and the other values must stay as a new object has them,
  // since a missing member is not read as 0.
  Reports().SetServiceAnswer("statistics", "Only", "MapServer", R"({"summary":{"busy":5}})");
  struct Case {
    const char16_t* name;
    Statistics expected;
  };
  Statistics onlyBusy = defaults;
  onlyBusy.busy = 5;
  // "None" has no answer set for it. It still succeeds and gives the defaults, so S_OK by itself
  // does not mean that the site sent statistics.
  const Case cases[] = {
      {u"Maps/Roads", {VARIANT_TRUE, 2, 3, 1, 4, 8, 50, 700}},
      {u"Only", onlyBusy},
      {u"None", defaults},  // no "summary"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(Bstr(c.name).Get()));
    m_site.ClearLog();
    ComPtr<IMeridonServiceStatistics> stats;
    // Each name is new to this admin, so none of these reads can be answered from what an earlier
    // one kept.
    ASSERT_EQ(m_admin->GetServiceStatistics(Bstr(c.name).Get(), Bstr(u"MapServer").Get(),
                                            stats.Put()),
              S_OK);
    EXPECT_EQ(Read(stats.Get()), c.expected);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path,
              Admin("/services/" + Utf8(Bstr(c.name).Get()) + ".MapServer/statistics/"));
    EXPECT_EQ(FieldsOf(requests[0]), std::vector<std::string>{"f=json"});
  }
  // A second read is answered from the kept answer, with an object of its own.
  m_site.ClearLog();
  ComPtr<IMeridonServiceStatistics> again;
  ASSERT_EQ(m_admin->GetServiceStatistics(Bstr(u"Only").Get(), Bstr(u"MapServer").Get(),
                                          again.Put()),
            S_OK);
  EXPECT_EQ(Read(again.Get()).busy, 5);
  EXPECT_TRUE(Requests().empty());

  // A missing name, type or out pointer gives E_INVALIDARG here, where the indexing status call
  // gives E_FAIL for an empty name or a null out pointer.
  EXPECT_EQ(m_admin->GetServiceStatistics(Bstr(u"").Get(), Bstr(u"MapServer").Get(), again.Put()),
            E_INVALIDARG);
  EXPECT_EQ(m_admin->GetServiceStatistics(Bstr(u"a").Get(), nullptr, again.Put()), E_INVALIDARG);
  EXPECT_EQ(m_admin->GetServiceStatistics(Bstr(u"a").Get(), Bstr(u"MapServer").Get(), nullptr),
            E_INVALIDARG);
  // The log was last cleared before the second read, so this covers the three refused calls too.
  EXPECT_TRUE(Requests().empty());
}

TEST_F(MeridonStatisticsTest, IndexingStatusMapsItsTexts) {
  ComPtr<IMeridonIndexingStatus> blank;
  ASSERT_EQ(BqCreateInstance(CLSID_MeridonIndexingStatus, blank.Put()), S_OK);
  // Neither 7 nor -9 is a value the object would hold, so the defaults compared below are known to
  // come from its getters.
  VARIANT_BOOL defaultRunning = 7;
  LONG defaultType = -9;
  blank->get_IsRunning(&defaultRunning);
  blank->get_IndexingType(&defaultType);
  struct Case {
    const char* answer;
    VARIANT_BOOL running;
    LONG type;
    LONG nextType;
  };
  // Case does not matter: "TRUE" is true, the incremental text gives 0 and the full one gives 1.
  // An unknown text also gives 1, and a running text such as "yes" or "1" is false. A missing or
  // empty text sets nothing, so the new object's value stays.
  const Case cases[] = {
      {R"({"IsRunning":"TRUE","IndexingType":"QUORINDEXINGTYPEINCREMENTAL",
           "NextIndexingType":"quorIndexingTypeFull","ItemsIndexed":12,"TimeUsed":30,
           "NextFullIndexingStartTime":"Sun 02:00","NextIncrementalIndexingStartTime":"01:00"})",
       VARIANT_TRUE, 0, 1},
      {R"({"IsRunning":"yes","IndexingType":"other","NextIndexingType":"x"})", VARIANT_FALSE, 1, 1},
      {R"({"IsRunning":"1"})", VARIANT_FALSE, defaultType, defaultType},
      {R"({"IsRunning":"","IndexingType":""})", defaultRunning, defaultType, defaultType},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // The same service gets a new body in each round. If an answer were kept, the second round
    // would show the first round's values.
    Reports().SetServiceAnswer("indexingStatus", "Maps/Search", "SearchServer", c.answer);
    m_site.ClearLog();
    ComPtr<IMeridonIndexingStatus> status;
    ASSERT_EQ(m_admin->GetIndexingStatus(Bstr(u"Maps/Search").Get(), Bstr(u"SearchServer").Get(),
                                         status.Put()),
              S_OK);
    VARIANT_BOOL running = 7;
    LONG type = -9, nextType = -9;
    status->get_IsRunning(&running);
    status->get_IndexingType(&type);
    status->get_NextIndexingType(&nextType);
    EXPECT_EQ(running, c.running);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(nextType, c.nextType);
    // Never kept: every read asks.
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, Admin("/services/Maps/Search.SearchServer/indexingStatus/"));
  }
  ComPtr<IMeridonIndexingStatus> status;
  ASSERT_EQ(m_admin->GetIndexingStatus(Bstr(u"Maps/Search").Get(), Bstr(u"SearchServer").Get(),
                                       status.Put()),
            S_OK);
  LONG items = 0, used = 0;
  Bstr full;
  // The first case is the one whose body carries the counts and start times, so it is set again
  // for the checks below.
  Reports().SetServiceAnswer("indexingStatus", "Maps/Search", "SearchServer", cases[0].answer);
  ASSERT_EQ(m_admin->GetIndexingStatus(Bstr(u"Maps/Search").Get(), Bstr(u"SearchServer").Get(),
                                       status.Put()),
            S_OK);
  status->get_ItemsIndexed(&items);
  status->get_TimeUsed(&used);
  status->get_NextFullIndexingStartTime(full.Put());
  EXPECT_EQ(items, 12);
  EXPECT_EQ(used, 30);
  // The start time is handed over as text, without being turned into a date.
  EXPECT_EQ(Utf8(full.Get()), "Sun 02:00");
  // The argument checks of this call answer E_FAIL for an empty name and for a null out pointer.
  EXPECT_EQ(m_admin->GetIndexingStatus(Bstr(u"").Get(), Bstr(u"SearchServer").Get(), status.Put()),
            E_FAIL);
  EXPECT_EQ(m_admin->GetIndexingStatus(Bstr(u"a").Get(), Bstr(u"SearchServer").Get(), nullptr),
            E_FAIL);
}

TEST_F(MeridonStatisticsTest, ClearRestCacheUsesTheConnectionsRestUrl) {
  // The fixture's connection names no REST URL: nothing is sent.
  EXPECT_EQ(m_admin->ClearRestCache(), E_FAIL);
  EXPECT_FALSE(TakeThreadError().description.empty());
  EXPECT_TRUE(Requests().empty());

  ComPtr<IPropertySet> properties;
  ASSERT_EQ(BqCreateInstance(CLSID_PropertySet, properties.Put()), S_OK);
  // Both addresses go into one property set: "adminUrl" for the admin calls and "restUrl" for this
  // one. The text is held in a local string until the property has been set.
  for (const auto& [key, path] : {std::pair{u"adminUrl", "/admin"}, std::pair{u"restUrl", "/rest"}}) {
    const platform::String url(platform::Utf8ToUtf16(m_site.Url(path)));
    properties->SetProperty(Bstr(key).Get(), Variant::FromString(url.c_str()));
  }
  ComPtr<IRestRequester> requester;
  ASSERT_EQ(CreateRequester(properties.Get(), requester), S_OK);
  auto admin = CreateByClsid<IRESTServerObjectAdminImpl2>(CLSID_MeridonServerObjectAdmin);
  ASSERT_TRUE(admin);
  // The connection is held in a named pointer so that it outlives the bind and is still there when
  // ClearRestCache looks for the REST URL.
  ComPtr<IUnknown> connection(
      MakeObject<BindingConnection>(requester.Get(), properties.Get()).Get());
  ASSERT_EQ(admin->BindConnection(connection.Get()), S_OK);
  // Cleared after binding, so the single request counted below is the clear itself and not
  // something the bind may have sent.
  m_site.ClearLog();
  ASSERT_EQ(admin.TryAs<IMeridonServerObjectAdmin>()->ClearRestCache(), S_OK);
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  // Built on "restUrl" and not on "adminUrl": the "/admin" here is part of the operation's own
  // path below "/rest".
  EXPECT_EQ(requests[0].path, "/rest/admin/cache/clear/");
  EXPECT_EQ(FieldsOf(requests[0]), std::vector<std::string>{"f=json"});
  // The site's own counter shows that it took the request as a cache clear, beyond the path and
  // form being right.
  EXPECT_EQ(Reports().RestCacheClears(), 1);
}

TEST_F(MeridonStatisticsTest, ClearServiceRestCacheSplitsTheName) {
  struct Case {
    const char16_t* name;
    std::vector<std::string> fields;
  };
  // The name is split only at a slash that has something in front of it. "Maps/Roads" gives the
  // service "Roads" and the folder "Maps". In "/Roads" the slash comes first, so the name is sent
  // whole and no folderName field is added.
  const Case cases[] = {
      {u"Maps/Roads", {"f=json", "serviceName=Roads", "type=MapServer", "folderName=Maps"}},
      {u"Roads", {"f=json", "serviceName=Roads", "type=MapServer"}},
      {u"/Roads", {"f=json", "serviceName=/Roads", "type=MapServer"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(Bstr(c.name).Get()));
    m_site.ClearLog();
    ASSERT_EQ(m_admin->ClearServiceRestCache(Bstr(c.name).Get(), Bstr(u"MapServer").Get()), S_OK);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // This operation lies below the admin URL, so it works with the fixture's admin, which has no
    // REST URL. The path ends without a slash.
    EXPECT_EQ(requests[0].path, Admin("/system/handlers/rest/cache/clear"));
    EXPECT_EQ(FieldsOf(requests[0]), c.fields);
  }
}

TEST_F(MeridonStatisticsTest, RegisteredFoldersReadBackWhatWasRegistered) {
  // A folder holding a quote or a backslash stays inside its JSON string.
  const std::vector<const char16_t*> folders = {u"a", u"b\\c", u"d\"e", u"", u"late"};
  std::vector<Bstr> texts;
  for (const char16_t* folder : folders) texts.emplace_back(folder);
  ComPtr<IEnumBSTR> list;
  ASSERT_EQ(detail::MakeTextEnumerator(texts, list.Put()), S_OK);
  ASSERT_EQ(m_admin->RegisterFolders(Bstr(u"Maps/Roads").Get(), Bstr(u"MapServer").Get(),
                                     list.Get()),
            S_OK);
  // Drops the registration's own request, so the log shows just the read that follows.
  m_site.ClearLog();
  ComPtr<IEnumBSTR> registered;
  ASSERT_EQ(m_admin->GetRegisteredFolders(Bstr(u"Maps/Roads").Get(), Bstr(u"MapServer").Get(),
                                          registered.Put()),
            S_OK);
  EXPECT_EQ(Drain(registered.Get()), (std::vector<std::string>{"a", "b\\c", "d\"e"}));
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, Admin("/services/Maps/Roads.MapServer/registerFolders/"));

  // When reading, "/" and the empty text are skipped and the list goes on, so "x" after them still
  // arrives.
  Reports().SetServiceAnswer("registerFolders", "Other", "MapServer",
                             R"({"folders":["/","","x"]})");
  ASSERT_EQ(m_admin->GetRegisteredFolders(Bstr(u"Other").Get(), Bstr(u"MapServer").Get(),
                                          registered.Put()),
            S_OK);
  EXPECT_EQ(Drain(registered.Get()), std::vector<std::string>{"x"});
  // An answer without "folders" is a failure and not an empty list, so the caller does not take a
  // wrong answer for a service with no folders.
  Reports().SetServiceAnswer("registerFolders", "Other", "MapServer", "{}");
  EXPECT_EQ(m_admin->GetRegisteredFolders(Bstr(u"Other").Get(), Bstr(u"MapServer").Get(),
                                          registered.Put()),
            E_FAIL);
  EXPECT_EQ(m_admin->GetRegisteredFolders(Bstr(u"").Get(), Bstr(u"MapServer").Get(),
                                          registered.Put()),
            E_FAIL);
}

}  // namespace
}  // namespace ltv::test
