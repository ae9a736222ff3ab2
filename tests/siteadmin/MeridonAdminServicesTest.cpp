// Service configurations against the local site: create, read (kept answers), write, delete,
// their paths and fields, the site's verdict on a write and the arguments refused.
#include <string>

#include <nlohmann/json.hpp>

#include "LTVClient/ResultCodes.h"
#include "LTVClient/model/IMeridonCluster.h"
#include "LTVClient/model/IServerDirectory.h"
#include "LTVClient/model/IServerMachine.h"
#include "LTVClient/model/IServerObjectConfiguration5.h"
#include "SiteAdminTestSupport.h"
#include "support/JsonReply.h"

namespace ltv::test {
namespace {

// Runs against a local site whose folder "Maps" is made before the test body. Calls go through
// m_sixth, and the tests then look at two things: the requests in the site's log and the services
// the site holds afterwards. A test that needs an existing service adds it through Services()
// first, which puts it on the site without going through the code under test.
class MeridonServicesTest : public SiteAdminTest {
 protected:
  void SetUp() override {
    SiteAdminTest::SetUp();
    Services().AddFolder("Maps");
  }
  // A new configuration of the site's kind, named and typed, started automatically or not.
  ComPtr<IServerObjectConfiguration> Configuration(const char16_t* name, const char16_t* type,
                                                   bool automatic = true) {
    ComPtr<IServerObjectConfiguration> configuration;
    // EXPECT and not ASSERT, because ASSERT leaves the function with a bare return and does not
    // compile in one that returns a value.
    EXPECT_EQ(m_sixth->CreateConfiguration(configuration.Put()), S_OK);
    EXPECT_TRUE(configuration.TryAs<IServerObjectConfiguration5>());
    configuration->put_Name(Bstr(name).Get());
    configuration->put_TypeName(Bstr(type).Get());
    // The number given here decides the state an update sends: 0 becomes "STARTED" and 1 becomes
    // "STOPPED", as the update test checks.
    configuration->put_StartupType(automatic ? 0 : 1);
    return configuration;
  }
  // The last argument turns exceptions off, so a field that is not JSON gives a discarded value
  // instead of throwing from the parse.
  static nlohmann::json PostedService(const RecordedRequest& request) {
    return nlohmann::json::parse(request.Field("service"), nullptr, false);
  }
};

// The folder goes into the URL and leaves the name: "Maps/Roads" is posted to
// /services/Maps/createService/ with the serviceName "Roads". A name without a slash goes to the
// root's createService.
TEST_F(MeridonServicesTest, AddPostsTheServiceJsonToItsFolder) {
  struct Case {
    const char16_t* name;
    const char* path;
    const char* folder;
  };
  const Case cases[] = {{u"Roads", "/services/createService/", ""},
                        {u"Maps/Roads", "/services/Maps/createService/", "Maps"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Clearing at the start of the round makes the count of one below stand for this case's add
    // alone.
    m_site.ClearLog();
    EXPECT_EQ(m_sixth->AddConfiguration(Configuration(c.name, u"MapServer").Get()), S_OK);
    const auto requests = Requests();
    // ASSERT, because requests[0] is read next and an empty log must end the test here.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, Admin(c.path));
    ASSERT_EQ(requests[0].fields.size(), 2u);
    // The order of the fields is checked as well as their content: "f" comes first, then
    // "service".
    EXPECT_EQ(requests[0].fields[0], (std::pair<std::string, std::string>{"f", "json"}));
    EXPECT_EQ(requests[0].fields[1].first, "service");
    const nlohmann::json service = PostedService(requests[0]);
    EXPECT_EQ(service["serviceName"], "Roads");
    EXPECT_EQ(service["type"], "MapServer");
    // Looks at the site's own list, so a post with the right form but the wrong folder would still
    // be noticed.
    EXPECT_TRUE(Services().FindService(c.folder, "Roads", "MapServer"));
  }
  // The site refuses a second service of that name.
  EXPECT_EQ(m_sixth->AddConfiguration(Configuration(u"Roads", u"MapServer").Get()),
            platform::E_HTTP_SERVER_ERROR);
}

// A read is asked for with the caller's spelling, and the kept answer is found again under the
// same spelling. The result mixes two sources, as the name and type checks show.
TEST_F(MeridonServicesTest, GetReadsTheServiceOnceAndKeepsTheAnswer) {
  Services().AddService("Maps", "Roads", "MapServer");
  ComPtr<IServerObjectConfiguration> configuration;
  ASSERT_EQ(m_sixth->GetConfiguration(Bstr(u"maps/ROADS").Get(), Bstr(u"mapserver").Get(),
                                      configuration.Put()),
            S_OK);
  Bstr name, type;
  configuration->get_Name(name.Put());
  configuration->get_TypeName(type.Put());
  // The folder keeps the caller's spelling while the service name and the type take the site's:
  // "maps/ROADS" and "mapserver" come back as "maps/Roads" and "MapServer".
  EXPECT_EQ(name.View(), u"maps/Roads");
  EXPECT_EQ(type.View(), u"MapServer");
  auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, Admin("/services/maps/ROADS.mapserver/"));
  EXPECT_EQ(FieldsOf(requests[0]), (std::vector<std::string>{"f=json"}));

  // A write does not remove the kept answer: the next read gives it without a request.
  ComPtr<IServerObjectConfiguration> edited = Configuration(u"Maps/Roads", u"MapServer");
  edited->put_Description(Bstr(u"changed").Get());
  ASSERT_EQ(m_sixth->UpdateConfiguration(edited.Get()), S_OK);
  // Cleared after the update, whose own POST would otherwise make the empty log check below fail.
  m_site.ClearLog();
  ComPtr<IServerObjectConfiguration> again;
  ASSERT_EQ(m_sixth->GetConfiguration(Bstr(u"maps/ROADS").Get(), Bstr(u"mapserver").Get(),
                                      again.Put()),
            S_OK);
  EXPECT_TRUE(Requests().empty());
  // What is kept is the answer and not the object. The second read hands out a new configuration,
  // so a caller who still holds the first one does not share it.
  EXPECT_NE(again.Get(), configuration.Get());
  Bstr description;
  again->get_Description(description.Put());
  // The description is still the one from before the update. Code that reads straight after its
  // own write must not count on seeing the change.
  EXPECT_NE(description.View(), u"changed");
}

TEST_F(MeridonServicesTest, GetRefusesAnAnswerAboutAnotherService) {
  // The scripted answer stands in for the next reply at this path. It is well formed but names
  // "Lakes" where "Roads" was asked for, so only a comparison of the names can turn it down.
  Services().ScriptNext(Admin("/services/Roads.MapServer/"),
                        JsonReply(JsonValue{{"serviceName", "Lakes"}, {"type", "MapServer"}}));
  ComPtr<IServerObjectConfiguration> configuration;
  EXPECT_EQ(m_sixth->GetConfiguration(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(),
                                      configuration.Put()),
            E_FAIL);
  // A refused answer leaves the out pointer empty, so no half-read configuration reaches the
  // caller.
  EXPECT_FALSE(configuration);
  EXPECT_EQ(TakeThreadError().description, u"The site's answer is about another service.");
  // An unknown service is the request component's failure.
  EXPECT_EQ(m_sixth->GetConfiguration(Bstr(u"Lakes").Get(), Bstr(u"MapServer").Get(),
                                      configuration.Put()),
            E_HTTP_NOT_FOUND);
}

// Covers the three outcomes of an edit: the site accepts it, the site reports an error with a
// message, and the site answers without giving a status at all.
TEST_F(MeridonServicesTest, UpdateSendsTheConfiguredStateOnceAndReadsTheVerdict) {
  Services().AddService("Maps", "Roads", "MapServer");
  for (const bool automatic : {true, false}) {
    SCOPED_TRACE(automatic);
    m_site.ClearLog();
    ASSERT_EQ(
        m_sixth->UpdateConfiguration(Configuration(u"Maps/Roads", u"MapServer", automatic).Get()),
        S_OK);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, Admin("/services/Maps/Roads.MapServer/edit/"));
    const std::string text = requests[0].Field("service");
    EXPECT_EQ(PostedService(requests[0])["configuredState"], automatic ? "STARTED" : "STOPPED");
    // The first and the last place of the word are the same, so the raw text holds it once. The
    // parsed JSON could not show this, since the parser folds a repeated member into one.
    EXPECT_EQ(text.find("configuredState"), text.rfind("configuredState"));
  }
  // The site's message becomes the thread's error text with "ERROR: " before it, and the call
  // returns the request-failed code rather than a plain E_FAIL.
  Services().ScriptNext(Admin("/services/Maps/Roads.MapServer/edit/"),
                        ServiceAdminModule::ErrorStatusReply("Bad instances."));
  EXPECT_EQ(m_sixth->UpdateConfiguration(Configuration(u"Maps/Roads", u"MapServer").Get()),
            E_LTV_SERVER_REQUEST_FAILED);
  EXPECT_EQ(TakeThreadError().description, u"ERROR: Bad instances.");
  // Messages without a status are not taken as success. The result is E_FAIL here, which sets a
  // missing verdict apart from a negative one.
  Services().ScriptNext(Admin("/services/Maps/Roads.MapServer/edit/"),
                        JsonTextReply(R"({"messages":["no status"]})"));
  EXPECT_EQ(m_sixth->UpdateConfiguration(Configuration(u"Maps/Roads", u"MapServer").Get()),
            E_FAIL);
}

TEST_F(MeridonServicesTest, DeleteSplitsAtTheFirstSlashOnly) {
  struct Case {
    const char16_t* name;
    const char* path;
  };
  // "Maps/A/B" is the folder "Maps" and the service "A/B", and the later slash stays in the path
  // as it is. A leading slash is not trimmed either, so "/Roads" gives a double slash after
  // "services".
  const Case cases[] = {{u"Roads", "/services/Roads.MapServer/delete/"},
                        {u"Maps/Roads", "/services/Maps/Roads.MapServer/delete/"},
                        {u"Maps/A/B", "/services/Maps/A/B.MapServer/delete/"},
                        {u"/Roads", "/services//Roads.MapServer/delete/"}};
  Services().AddService("", "Roads", "MapServer");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    m_site.ClearLog();
    // The result is not checked, because "Roads" in the root is the one service the site has here.
    // The loop is about the request that goes out for each name.
    m_sixth->DeleteConfiguration(Bstr(c.name).Get(), Bstr(u"MapServer").Get());
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, Admin(c.path));
    EXPECT_EQ(FieldsOf(requests[0]), (std::vector<std::string>{"f=json"}));
  }
  // The first case deleted the service for real, which shows that the path and the empty form are
  // what the site expects.
  EXPECT_FALSE(Services().FindService("", "Roads", "MapServer"));
}

TEST_F(MeridonServicesTest, BadArgumentsChangeNothingOnTheSite) {
  ComPtr<IServerObjectConfiguration> configuration;
  // Has a name but an empty type, so it passes a null check and must be caught by its content.
  ComPtr<IServerObjectConfiguration> untyped = Configuration(u"Roads", u"");
  // A host object that is a configuration in name only.
  ComPtr<IPropertySet> notAConfiguration;
  BqCreateInstance(CLSID_PropertySet, notAConfiguration.Put());
  // The calls run while this array is built, in the order written, and the loop below just
  // compares the results. A missing object, name, type or out pointer gives E_FAIL, except that
  // CreateConfiguration answers E_POINTER. An object of another kind, a ".." segment in the name
  // or a slash in the type gives E_INVALIDARG.
  const std::pair<HRESULT, HRESULT> cases[] = {
      {m_sixth->AddConfiguration(nullptr), E_FAIL},
      {m_sixth->AddConfiguration(
           reinterpret_cast<IServerObjectConfiguration*>(notAConfiguration.Get())),
       E_INVALIDARG},
      {m_sixth->UpdateConfiguration(nullptr), E_FAIL},
      {m_sixth->UpdateConfiguration(untyped.Get()), E_FAIL},
      {m_sixth->GetConfiguration(Bstr(u"").Get(), Bstr(u"MapServer").Get(), configuration.Put()),
       E_FAIL},
      {m_sixth->GetConfiguration(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(), nullptr),
       E_FAIL},
      {m_sixth->DeleteConfiguration(Bstr(u"Roads").Get(), nullptr), E_FAIL},
      {m_sixth->DeleteConfiguration(Bstr(u"../Roads").Get(), Bstr(u"MapServer").Get()),
       E_INVALIDARG},
      {m_sixth->GetConfiguration(Bstr(u"Roads").Get(), Bstr(u"Map/Server").Get(), configuration.Put()),
       E_INVALIDARG},
      {m_sixth->CreateConfiguration(nullptr), E_POINTER},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].first, cases[i].second);
  }
  // Looked at once after the whole list: a single request from one of the refused calls would show
  // up here.
  EXPECT_TRUE(Requests().empty());
  EXPECT_TRUE(Services().Services().empty());
  // Each refusal says why.
  EXPECT_EQ(m_sixth->AddConfiguration(nullptr), E_FAIL);
  EXPECT_EQ(TakeThreadError().description, u"A service configuration is needed.");
  EXPECT_EQ(m_sixth->DeleteConfiguration(Bstr(u"Roads").Get(), nullptr), E_FAIL);
  EXPECT_EQ(TakeThreadError().description, u"A service name and a service type are needed.");
}

// The admin object is created but not bound to a connection, so the creators must work without a
// site to ask. That is also why this test does not use the fixture.
TEST(MeridonCreators, HandOutNewValueObjectsWithoutARequest) {
  ComPtr<IMeridonServerObjectAdmin> site =
      CreateByClsid<IMeridonServerObjectAdmin>(CLSID_MeridonServerObjectAdmin);
  ComPtr<IServerObjectAdmin6> admin = site.TryAs<IServerObjectAdmin6>();
  ComPtr<IServerObjectConfiguration> configuration;
  ASSERT_EQ(admin->CreateConfiguration(configuration.Put()), S_OK);
  // Starts at 0 so that the 1 checked below must have been written by the new configuration.
  LONG minimum = 0;
  configuration.TryAs<IServerObjectConfiguration5>()->get_MinInstances(&minimum);
  EXPECT_EQ(minimum, 1);
  ComPtr<IServerMachine> machine;
  EXPECT_EQ(admin->CreateMachine(machine.Put()), S_OK);
  EXPECT_TRUE(machine);
  ComPtr<IServerDirectory> directory;
  EXPECT_EQ(admin->CreateServerDirectory(directory.Put()), S_OK);
  EXPECT_TRUE(directory);
  ComPtr<IMeridonCluster> cluster;
  ASSERT_EQ(site->CreateCluster(cluster.Put()), S_OK);
  // A new cluster already holds a protocol object, so a caller can go on to it without making one
  // first.
  ComPtr<IMeridonClusterProtocol> protocol;
  cluster->get_ClusterProtocol(protocol.Put());
  EXPECT_TRUE(protocol);
  EXPECT_EQ(admin->CreateMachine(nullptr), E_POINTER);
  EXPECT_EQ(admin->CreateServerDirectory(nullptr), E_POINTER);
  EXPECT_EQ(site->CreateCluster(nullptr), E_POINTER);
}

TEST_F(MeridonServicesTest, ImageServicePathReadsTheServicesAdminUrl) {
  ComPtr<IUnknown> connection;
  // The fixture's m_admin no longer has a connection, and this call needs one, so the test binds
  // an admin of its own and holds the connection beside it until the end.
  ComPtr<IMeridonServerObjectAdmin> admin = BoundSiteAdmin(m_site.Url("/admin"), "", &connection);
  ASSERT_TRUE(admin);
  struct Case {
    const char* label;
    const char16_t* name;
    const char* answer;
    HRESULT result;
    const char* path;
  };
  // A missing "path" inside "properties" is a success with an empty path, while a missing
  // "properties" is a failure. The caller can thus tell a service without a path from an answer of
  // the wrong shape.
  const Case cases[] = {
      {"path", u"Elev", R"({"properties":{"path":"/data/elev.crf"}})", S_OK, "/data/elev.crf"},
      {"in a folder", u"Maps/Elev", R"({"properties":{"path":"/d/e"}})", S_OK, "/d/e"},
      {"no path", u"Elev", R"({"properties":{}})", S_OK, ""},
      {"no properties", u"Elev", R"({"other":1})", E_FAIL, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string urlPath = "/services/" + Utf8(Bstr(c.name).Get()) + ".ImageServer";
    Services().ScriptNext(Admin(urlPath), JsonTextReply(c.answer));
    m_site.ClearLog();
    Bstr url, path;
    EXPECT_EQ(admin->GetImageServicePath(Bstr(c.name).Get(), url.Put(), path.Put()), c.result);
    // Checked for the failing case too: the URL is handed out even when the answer gives no path.
    EXPECT_EQ(Utf8(url.Get()), m_site.Url("/admin") + urlPath);
    EXPECT_EQ(Utf8(path.Get()), c.path);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    // This path has no slash at its end, unlike the configuration read, which asks for
    // "/services/maps/ROADS.mapserver/".
    EXPECT_EQ(requests[0].path, Admin(urlPath));
    EXPECT_EQ(FieldsOf(requests[0]), std::vector<std::string>{"f=json"});
  }
  // A "." or ".." segment is refused before the connection or the site is asked.
  for (const char16_t* name : {u"..", u".", u"Maps/..", u"../x"}) {
    m_site.ClearLog();
    Bstr url, path;
    EXPECT_EQ(admin->GetImageServicePath(Bstr(name).Get(), url.Put(), path.Put()), E_INVALIDARG);
    EXPECT_TRUE(Requests().empty());
    // The refusal also leaves a text for the caller, not just the code.
    EXPECT_FALSE(TakeThreadError().description.empty());
  }
  // The usual fixture's admin has forgotten its connection: nothing to ask.
  Bstr url, path;
  EXPECT_EQ(m_admin->GetImageServicePath(Bstr(u"Elev").Get(), url.Put(), path.Put()), E_FAIL);
  EXPECT_TRUE(Requests().empty());
}

}  // namespace
}  // namespace ltv::test
