// Service listing against the local site: the folder reports and their entries, the scope of a
// listing, the configurations of the listed services, one service's status, whether a service
// exists and whether it may be created.
#include <string>
#include <vector>

#include "LTVClient/admin/IRESTServerObjectAdmin.h"
#include "LTVClient/model/IEnumServerObjectConfiguration.h"
#include "LTVClient/model/IEnumServerObjectConfigurationInfo.h"
#include "LTVClient/model/IMeridonServerObjectConfigurationInfo.h"
#include "LTVClient/model/IServerObjectConfigurationInfo2.h"
#include "LTVClient/model/IServerObjectConfigurationStatus.h"
#include "SiteAdminTestSupport.h"
#include "support/SiteReportsModule.h"

namespace ltv::test {
namespace {

// The tests fill the local site with folders, services or hand-written reports, call a listing or
// query method, and compare both the returned values and the exact requests sent. An enumerator is
// flattened into plain entries first, so that whole lists can be compared at once. Because an
// admin may keep answers it has read, tests that need a new request bind a new admin to the same
// site. Binding can itself send requests, so the log is cleared after it wherever requests are
// counted.
class MeridonListingTest : public SiteAdminTest {
 protected:
  SiteReportsModule& Reports() { return m_site.Module<SiteReportsModule>(); }
  ComPtr<IRESTServerObjectAdmin> Rest() { return m_admin.TryAs<IRESTServerObjectAdmin>(); }
  // A new administration bound to a site that reports `version`, with an empty request log.
  ComPtr<IMeridonServerObjectAdmin> AdminOfVersion(const char* version) {
    // The version is pasted in as a JSON number, so "10.1" gives {"currentVersion":10.1}. It has
    // to be set before the admin is bound, and it stays in force on the site for the rest of the
    // test.
    m_site.AdminRoot().SetRootAnswer(std::string(R"({"currentVersion":)") + version + "}");
    ComPtr<IMeridonServerObjectAdmin> admin = BoundSiteAdmin(m_site.Url("/admin"));
    m_site.ClearLog();
    return admin;
  }
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const RecordedRequest& request : Requests()) paths.push_back(request.path);
    return paths;
  }
};

// A plain copy of one listed service, free of COM pointers, so it stays usable after the
// enumerator is gone.
struct Entry {
  std::string name;
  std::string type;
  std::string description;
  std::string capabilities;
  bool hasStatus = false;
  // -1 means the value was not read. Zero would not do as a default, since 0 is a real state, the
  // one reported for a started service.
  LONG state = -1, configured = -1, busy = -1, free = -1;
};

// Reads the enumerator forward to its end without resetting it, so a list should be passed only
// once. A null list gives an empty vector.
std::vector<Entry> Entries(IEnumServerObjectConfigurationInfo* list) {
  std::vector<Entry> entries;
  ComPtr<IServerObjectConfigurationInfo> info;
  // Both the result and the pointer are checked, so the loop also ends if Next reports success
  // without handing out an object.
  while (list && list->Next(info.Put()) == S_OK && info) {
    Entry entry;
    Bstr text;
    info->get_Name(text.Put());
    entry.name = Utf8(text.Get());
    info->get_TypeName(text.Put());
    entry.type = Utf8(text.Get());
    info->get_Description(text.Put());
    entry.description = Utf8(text.Get());
    ComPtr<IUnknown> properties;
    info.TryAs<IServerObjectConfigurationInfo2>()->get_Info(properties.Put());
    Variant value;
    ComPtr<IPropertySet> set = properties.TryAs<IPropertySet>();
    EXPECT_TRUE(set);
    if (set && set->GetProperty(Bstr(u"WebCapabilities").Get(), value.Put()) == S_OK) {
      entry.capabilities = value.vt == VT_BSTR ? Utf8(value.bstrVal) : "<not text>";
    } else {
      entry.capabilities = "<none>";
    }
    auto meridon = info.TryAs<IMeridonServerObjectConfigurationInfo>();
    VARIANT_BOOL has = VARIANT_FALSE;
    meridon->get_HasStatus(&has);
    entry.hasStatus = has == VARIANT_TRUE;
    // The states and instance counts are read only when the entry says it has a status; otherwise
    // they keep their -1.
    if (entry.hasStatus) {
      meridon->get_RealTimeState(&entry.state);
      meridon->get_ConfiguredState(&entry.configured);
      meridon->get_BusyInstances(&entry.busy);
      meridon->get_FreeInstances(&entry.free);
    }
    entries.push_back(entry);
  }
  return entries;
}

// Uses up the enumerator as Entries does, so it cannot be combined with a second pass over the
// same list.
std::vector<std::string> Names(IEnumServerObjectConfigurationInfo* list) {
  std::vector<std::string> names;
  for (const Entry& entry : Entries(list)) names.push_back(entry.name);
  return names;
}

// One report holds four services, from complete to minimal, so each missing field shows its
// default next to an entry where the field is present.
TEST_F(MeridonListingTest, ReportEntriesCarryTheirStatesCapabilitiesAndNames) {
  // 121 characters is over what an entry accepts as a name. The service must still be listed with
  // its type, not dropped, and must not fail the list.
  const std::string longName(121, 'n');
  Reports().SetReport("", R"({"reports":[
    {"serviceName":"a","type":"MapServer","description":"Roads","capabilities":"Map,Query",
     "status":{"realTimeState":"STOPPED","configuredState":"started"},
     "instances":{"busy":2,"free":3}},
    {"serviceName":"b","type":"GPServer","status":{"realTimeState":"started"}},
    {"serviceName":"c","type":"MapServer","instances":{"busy":9}},
    {"serviceName":")" + longName + R"(","type":"MapServer"}]})");
  ComPtr<IEnumServerObjectConfigurationInfo> list;
  ASSERT_EQ(Rest()->GetConfigurationInfos(Bstr(u"/").Get(), list.Put()), S_OK);
  const auto entries = Entries(list.Get());
  ASSERT_EQ(entries.size(), 4u);
  struct Expected {
    const char* name;
    const char* type;
    const char* description;
    const char* capabilities;
    bool hasStatus;
    LONG state, configured, busy, free;
  };
  const Expected expected[] = {
      {"a", "MapServer", "Roads", "Map,Query", true, 2, 0, 2, 3},
      {"b", "GPServer", "", "", true, 0, 1, 0, 0},
      {"c", "MapServer", "", "", false, -1, -1, -1, -1},
      // Too long for the entry: listed without a name.
      {"", "MapServer", "", "", false, -1, -1, -1, -1},
  };
  // The ASSERT on the size above keeps this index inside both arrays, which have four elements
  // each.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].name, expected[i].name);
    EXPECT_EQ(entries[i].type, expected[i].type);
    EXPECT_EQ(entries[i].description, expected[i].description);
    EXPECT_EQ(entries[i].capabilities, expected[i].capabilities);
    EXPECT_EQ(entries[i].hasStatus, expected[i].hasStatus);
    EXPECT_EQ(entries[i].state, expected[i].state);
    EXPECT_EQ(entries[i].configured, expected[i].configured);
    EXPECT_EQ(entries[i].busy, expected[i].busy);
    EXPECT_EQ(entries[i].free, expected[i].free);
  }
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, Admin("/services/report/"));
  EXPECT_EQ(FieldsOf(requests[0]), std::vector<std::string>{"f=json"});
}

// A null folder and an empty one mean different things: null walks the whole site, while "" and
// "/" stay in the root folder. Services found in a folder are named with it, as in "Maps/m1".
TEST_F(MeridonListingTest, TheFolderArgumentChoosesTheScope) {
  Services().AddFolder("Maps");
  Services().AddFolder("Tools");
  Services().AddService("", "root1", "MapServer");
  Services().AddService("Maps", "m1", "MapServer");
  Services().AddService("Tools", "t1", "GPServer");
  struct Case {
    const char16_t* folder;  // NULL: the whole site
    std::vector<std::string> names;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {nullptr,
       {"root1", "Maps/m1", "Tools/t1"},
       {Admin("/services/report/"), Admin("/services/"), Admin("/services/Maps/report/"),
        Admin("/services/Tools/report/")}},
      {u"", {"root1"}, {Admin("/services/report/")}},
      {u"/", {"root1"}, {Admin("/services/report/")}},
      {u"Maps", {"Maps/m1"}, {Admin("/services/Maps/report/")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder ? Utf8(Bstr(c.folder).Get()) : "null");
    // A new admin each time, so that no kept answer hides a request.
    ComPtr<IMeridonServerObjectAdmin> admin = BoundSiteAdmin(m_site.Url("/admin"));
    // Has to come after the binding, or the requests made while binding would be counted in
    // Paths().
    m_site.ClearLog();
    ComPtr<IEnumServerObjectConfigurationInfo> list;
    ASSERT_EQ(admin.TryAs<IRESTServerObjectAdmin>()->GetConfigurationInfos(
                  c.folder ? Bstr(c.folder).Get() : nullptr, list.Put()),
              S_OK);
    EXPECT_EQ(Names(list.Get()), c.names);
    EXPECT_EQ(Paths(), c.paths);
  }
}

// A list is given whole or not at all. In the first report two good services come before one
// without a type, and they are dropped with it. The others have an empty name, an element that is
// not an object, and no "reports" array.
TEST_F(MeridonListingTest, ABadReportElementFailsTheWholeList) {
  const char* reports[] = {
      R"({"reports":[{"serviceName":"a","type":"MapServer"},{"serviceName":"b","type":"MapServer"},
                     {"serviceName":"c"}]})",
      R"({"reports":[{"serviceName":"","type":"MapServer"}]})",
      R"({"reports":[{"serviceName":"a","type":"MapServer"}, "b"]})",
      R"({"services":[]})",
  };
  for (const char* report : reports) {
    SCOPED_TRACE(report);
    // Each report needs its own admin, since an answer kept from the previous round would hide the
    // new one.
    ComPtr<IMeridonServerObjectAdmin> admin = BoundSiteAdmin(m_site.Url("/admin"));
    Reports().SetReport("", report);
    ComPtr<IEnumServerObjectConfigurationInfo> list;
    EXPECT_EQ(admin.TryAs<IRESTServerObjectAdmin>()->GetConfigurationInfos(Bstr(u"").Get(),
                                                                          list.Put()),
              E_FAIL);
    // No partial list may be handed out along with the failure.
    EXPECT_FALSE(list);
    EXPECT_FALSE(TakeThreadError().description.empty());
  }
  // With no place to put the list the call fails outright, even though the folder argument is
  // valid.
  EXPECT_EQ(Rest()->GetConfigurationInfos(nullptr, nullptr), E_FAIL);
}

// The root folder's report is left as the site gives it and only the one for Maps is broken, by an
// entry without a name. The failure of one folder is enough to lose the list of the whole site.
TEST_F(MeridonListingTest, AFailingFolderReportFailsTheWholeSiteList) {
  Services().AddFolder("Maps");
  Reports().SetReport("Maps", R"({"reports":[{"type":"MapServer"}]})");
  ComPtr<IEnumServerObjectConfigurationInfo> list;
  EXPECT_EQ(Rest()->GetConfigurationInfos(nullptr, list.Put()), E_FAIL);
  EXPECT_FALSE(list);
}

// Here the listing is followed by a read of each service, so the cost grows with the number of
// services: three requests to find the two services and two more to read them.
TEST_F(MeridonListingTest, FolderConfigurationsReadEachListedService) {
  Services().AddFolder("Maps");
  Services().AddService("", "r", "MapServer");
  Services().AddService("Maps", "m", "MapServer");
  ComPtr<IEnumServerObjectConfiguration> list;
  ASSERT_EQ(m_sixth->GetConfigurations(list.Put()), S_OK);
  LONG count = 0;
  ComPtr<IServerObjectConfiguration> configuration;
  while (list->Next(configuration.Put()) == S_OK && configuration) ++count;
  // One service at the root and one in Maps, which shows that this call covers the folders too.
  EXPECT_EQ(count, 2);
  // One report per folder and the folder list, then each listed service read once.
  EXPECT_EQ(Paths(), (std::vector<std::string>{
                         Admin("/services/report/"), Admin("/services/"),
                         Admin("/services/Maps/report/"), Admin("/services/r.MapServer/"),
                         Admin("/services/Maps/m.MapServer/")}));
  // A listed service the site cannot give ends the read with the site's failure.
  Reports().SetReport("", R"({"reports":[{"serviceName":"gone","type":"MapServer"}]})");
  ComPtr<IMeridonServerObjectAdmin> admin = BoundSiteAdmin(m_site.Url("/admin"));
  // Empties the pointer left from the first call, so that the final check speaks about the failed
  // call.
  list = nullptr;
  EXPECT_TRUE(FAILED(admin.TryAs<IServerObjectAdmin6>()->GetFolderConfigurations(
      Bstr(u"").Get(), list.Put())));
  EXPECT_FALSE(list);
}

// Two ways to ask for a status are compared. GetConfigurationStatus may answer from a recent read,
// while GetServiceStatus goes to the site each time it is called here. In this test 2 stands for
// the stopped service and 0 for the started one.
TEST_F(MeridonListingTest, StatusIsKeptBrieflyUnlessAFreshOneIsAsked) {
  Services().AddService("Maps", "m", "MapServer");
  Reports().SetStatus("r", "MapServer", R"({"configuredState":"STARTED"})");
  ComPtr<IServerObjectConfigurationStatus> status;
  ASSERT_EQ(m_sixth->GetConfigurationStatus(Bstr(u"Maps/m").Get(), Bstr(u"MapServer").Get(),
                                            status.Put()),
            S_OK);
  LONG code = -1;
  status->get_Status(&code);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(Paths(), std::vector<std::string>{Admin("/services/Maps/m.MapServer/status/")});
  // The site's change is seen only by a fresh read.
  ASSERT_EQ(m_sixth->StartConfiguration(Bstr(u"Maps/m").Get(), Bstr(u"MapServer").Get()), S_OK);
  // Removes the start request from the log, so the empty log below proves that the next status was
  // answered without asking the site.
  m_site.ClearLog();
  ASSERT_EQ(m_sixth->GetConfigurationStatus(Bstr(u"Maps/m").Get(), Bstr(u"MapServer").Get(),
                                            status.Put()),
            S_OK);
  status->get_Status(&code);
  // Still the old value: starting the service through the same admin does not discard the kept
  // status.
  EXPECT_EQ(code, 2);
  EXPECT_TRUE(Requests().empty());
  // The same service through the other method: one request, and the state is now 0.
  ASSERT_EQ(m_admin->GetServiceStatus(Bstr(u"Maps/m").Get(), Bstr(u"MapServer").Get(),
                                      status.Put()),
            S_OK);
  status->get_Status(&code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Requests().size(), 1u);
  // No run state in the answer: success and no status object.
  ASSERT_EQ(m_sixth->GetConfigurationStatus(Bstr(u"r").Get(), Bstr(u"MapServer").Get(),
                                            status.Put()),
            S_OK);
  EXPECT_FALSE(status);
  EXPECT_EQ(m_sixth->GetConfigurationStatus(Bstr(u"").Get(), Bstr(u"MapServer").Get(),
                                            status.Put()),
            E_FAIL);
  EXPECT_EQ(m_sixth->GetConfigurationStatus(Bstr(u"r").Get(), Bstr(u"MapServer").Get(), nullptr),
            E_FAIL);
}

// The full name is split for the request: "Maps/m" is sent as serviceName=m and folderName=Maps.
// For a service at the root the folderName field is left out, not sent empty.
TEST_F(MeridonListingTest, ServiceExistsAsksTheSiteFromItsVersion) {
  Services().AddService("Maps", "m", "MapServer");
  VARIANT_BOOL exists = VARIANT_TRUE;
  ASSERT_EQ(m_admin->ServiceExists(Bstr(u"Maps/m").Get(), Bstr(u"MapServer").Get(), &exists),
            S_OK);
  EXPECT_EQ(exists, VARIANT_TRUE);
  auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, Admin("/services/exists"));
  EXPECT_EQ(FieldsOf(requests[0]),
            (std::vector<std::string>{"f=json", "serviceName=m", "type=MapServer",
                                      "folderName=Maps"}));
  m_site.ClearLog();
  // The flag still holds VARIANT_TRUE from the first call, so the FALSE expected next must have
  // been written by this one.
  ASSERT_EQ(m_admin->ServiceExists(Bstr(u"other").Get(), Bstr(u"MapServer").Get(), &exists),
            S_OK);
  EXPECT_EQ(exists, VARIANT_FALSE);
  EXPECT_EQ(FieldsOf(Requests().at(0)),
            (std::vector<std::string>{"f=json", "serviceName=other", "type=MapServer"}));

  // This method answers a null result pointer with E_POINTER and an empty name with E_INVALIDARG,
  // where the listing and status methods use E_FAIL for both kinds of input.
  EXPECT_EQ(m_admin->ServiceExists(Bstr(u"m").Get(), Bstr(u"MapServer").Get(), nullptr), E_POINTER);
  EXPECT_EQ(m_admin->ServiceExists(Bstr(u"").Get(), Bstr(u"MapServer").Get(), &exists),
            E_INVALIDARG);
  ComPtr<IMeridonServerObjectAdmin> old = AdminOfVersion("10.1");
  ASSERT_TRUE(old);
  // A 10.1 site is not asked at all. The call fails with a text, so a caller cannot take it for
  // "does not exist".
  EXPECT_EQ(old->ServiceExists(Bstr(u"Maps/m").Get(), Bstr(u"MapServer").Get(), &exists), E_FAIL);
  EXPECT_FALSE(TakeThreadError().description.empty());
  EXPECT_TRUE(Requests().empty());
}

// Three results are kept apart: allowed, refused with a reason, and a failed call. A 401 answer
// counts as a refusal, so the call itself succeeds; a 500 answer makes the call fail.
TEST_F(MeridonListingTest, CanCreateServiceGivesTheSitesRefusalAsTheReason) {
  VARIANT_BOOL can = VARIANT_FALSE;
  Bstr reason;
  ASSERT_EQ(m_admin->CanCreateService(Bstr(u"Maps").Get(), Bstr(u"MapServer").Get(), nullptr,
                                      nullptr, &can, reason.Put()),
            S_OK);
  EXPECT_EQ(can, VARIANT_TRUE);
  auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, Admin("/services/canCreateService/"));
  EXPECT_EQ(FieldsOf(requests[0]),
            (std::vector<std::string>{"f=json", "folderName=Maps", "serviceType=MapServer"}));

  Reports().RefuseCreation(401, "Not allowed to create services.");
  ASSERT_EQ(m_admin->CanCreateService(Bstr(u"").Get(), Bstr(u"MapServer").Get(), nullptr, nullptr,
                                      &can, reason.Put()),
            S_OK);
  EXPECT_EQ(can, VARIANT_FALSE);
  // Looks for the site's message inside the reason, which may hold more text around it.
  EXPECT_NE(Utf8(reason.Get()).find("Not allowed to create services."), std::string::npos);
  // Another failure is the operation's own.
  m_site.ClearLog();
  Reports().RefuseCreation(500, "Broken.");
  // The reason pointer may be null, here with a failure and further down with a success. The flag
  // pointer may not.
  EXPECT_TRUE(FAILED(m_admin->CanCreateService(Bstr(u"").Get(), Bstr(u"MapServer").Get(), nullptr,
                                               nullptr, &can, nullptr)));
  EXPECT_EQ(can, VARIANT_FALSE);
  // No type and no configuration: nothing to ask about.
  EXPECT_TRUE(FAILED(m_admin->CanCreateService(nullptr, nullptr, nullptr, nullptr, &can, nullptr)));
  // The type is valid here, so the missing flag pointer alone causes the failure.
  EXPECT_EQ(m_admin->CanCreateService(nullptr, Bstr(u"MapServer").Get(), nullptr, nullptr, nullptr,
                                      nullptr),
            E_FAIL);

  // For a 10.2 site the answer is yes without any request, unlike ServiceExists, which fails on an
  // older site. The site is still set to refuse creation with a 500, so asking it would have made
  // the call fail.
  ComPtr<IMeridonServerObjectAdmin> old = AdminOfVersion("10.2");
  ASSERT_TRUE(old);
  // Reset first, so that the TRUE expected below can only come from this call.
  can = VARIANT_FALSE;
  ASSERT_EQ(old->CanCreateService(nullptr, Bstr(u"MapServer").Get(), nullptr, nullptr, &can,
                                  nullptr),
            S_OK);
  EXPECT_EQ(can, VARIANT_TRUE);
  EXPECT_TRUE(Requests().empty());
}

}  // namespace
}  // namespace ltv::test
