// Feature services of a spatial data server: created from a configuration or JSON in or out of
// a folder, edited, started, stopped, listed, read and deleted, against the test site.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "LTVClient/model/IServerObjectConfigurationInfo.h"
#include "LTVClient/model/IServerObjectConfigurationStatus.h"
#include "LTVClient/vdpadmin/IVDPServerObjectConfiguration.h"
#include "frame/Bstr.h"
#include "support/LocalHttpServer.h"
#include "vdpadmin/VDPAdminSite.h"

namespace ltv::test {
namespace {

// A JSON array with one layer. Its extent, 0 to 10 both ways, is what lets a service read back
// from the server offer an extent of its own.
constexpr const char16_t* kLayers =
    u"[{\"id\":0,\"name\":\"Parcels\",\"extent\":{\"xmin\":0,\"ymin\":0,\"xmax\":10,\"ymax\":10}}]";

// Builds a configuration complete enough to be created. No data source called "gis" is added in
// these tests, so the default is only a name that must travel to the server and back.
ComPtr<IServerObjectConfiguration> NewService(const char16_t* name, const char16_t* type,
                                              const char16_t* datasource = u"gis") {
  ComPtr<IServerObjectConfiguration> configuration =
      CreateByClsid<IServerObjectConfiguration>(CLSID_VDPServerObjectConfiguration);
  EXPECT_EQ(configuration->put_Name(Bstr(name).Get()), S_OK);
  EXPECT_EQ(configuration->put_TypeName(Bstr(type).Get()), S_OK);
  // Name and type are set through the general interface, data source and layers through this
  // second one. Both belong to the same object, so what is returned carries all four.
  ComPtr<IVDPServerObjectConfiguration> vdp = configuration.TryAs<IVDPServerObjectConfiguration>();
  EXPECT_EQ(vdp->put_DatasourceName(Bstr(datasource).Get()), S_OK);
  EXPECT_EQ(vdp->put_Layers(Bstr(kLayers).Get()), S_OK);
  return configuration;
}

// The run state the server reports: 0 started, 2 stopped, -1 for no status object.
LONG StateOf(IServerObjectAdmin5* admin, const char16_t* name) {
  ComPtr<IServerObjectConfigurationStatus> status;
  EXPECT_EQ(admin->GetConfigurationStatus(Bstr(name).Get(), Bstr(u"FeatureServer").Get(),
                                          status.Put()),
            S_OK);
  // The call may succeed and give no status object. The state then stays at -1, which cannot be
  // confused with 0 for started.
  LONG state = -1;
  if (status) status->get_Status(&state);
  return state;
}

class VDPAdminFeatureServicesTest : public VDPAdminSiteTest {};

TEST_F(VDPAdminFeatureServicesTest, ServiceInAFolderFromCreationToDeletion) {
  ComPtr<IVDPServerObjectAdmin> vdp = Bind(m_site, Kind::DataSourceServer);
  // The second interface of the same admin object: services go through this one, data sources and
  // JSON texts through `vdp`, and both reach the same server.
  ComPtr<IServerObjectAdmin5> admin = vdp.TryAs<IServerObjectAdmin5>();
  // The name is split at its slash. "Cad" becomes the folder segment of the URL and "Parcels" the
  // name inside the definition, as the checks below show.
  ASSERT_EQ(admin->AddConfiguration(NewService(u"Cad/Parcels", u"FeatureServer").Get()), S_OK);
  std::vector<RecordedRequest> requests = m_site.Server().Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/vdp/admin/services/Cad/createFeatureService");
  // The count is asserted before fields 0 and 1 are looked at; it also shows that nothing travels
  // beside "f" and the definition.
  ASSERT_EQ(requests[0].fields.size(), 2u);
  EXPECT_EQ(requests[0].fields[0], (std::pair<std::string, std::string>{"f", "json"}));
  EXPECT_EQ(requests[0].fields[1].first, "serviceDefinition");
  // Parsing the text keeps the checks independent of key order and spacing, which the definition
  // does not promise.
  const auto sent = nlohmann::json::parse(requests[0].Field("serviceDefinition"));
  EXPECT_EQ(sent["adminServiceInfo"]["name"], "Parcels");  // the folder is in the URL only
  EXPECT_EQ(sent["adminServiceInfo"]["database"],
            nlohmann::json::parse(R"({"datasource":{"name":"gis"}})"));
  // A definition is sent under the long time-out; the request object keeps its own after.
  EXPECT_EQ(Noted().seen, (std::vector<LONG>{1800}));
  EXPECT_EQ(TimeoutAfter(), TimeoutNotingRequester::kOwnTimeout);

  ComPtr<IServerObjectConfiguration> read;
  ASSERT_EQ(admin->GetConfiguration(Bstr(u"Cad/Parcels").Get(), Bstr(u"FeatureServer").Get(),
                                    read.Put()),
            S_OK);
  // Outside creation, a service is addressed as folder, then name and type joined by a dot.
  // Creation has only the folder to go by.
  EXPECT_EQ(m_site.Server().Requests().back().path, "/vdp/admin/services/Cad/Parcels.FeatureServer");
  Bstr datasource;
  read.TryAs<IVDPServerObjectConfiguration>()->get_DatasourceName(datasource.Put());
  EXPECT_EQ(datasource.View(), u"gis");

  EXPECT_EQ(StateOf(admin.Get(), u"Cad/Parcels"), 0);  // a new definition says "Started"
  m_site.ClearLog();
  // Requests and time-outs are recorded in two places. Both are cleared at the same point so that
  // the five requests below match the five noted values.
  Noted().seen.clear();
  ASSERT_EQ(admin->StopConfiguration(Bstr(u"Cad/Parcels").Get(), Bstr(u"FeatureServer").Get()),
            S_OK);
  EXPECT_EQ(StateOf(admin.Get(), u"Cad/Parcels"), 2);
  ASSERT_EQ(admin->StartConfiguration(Bstr(u"Cad/Parcels").Get(), Bstr(u"FeatureServer").Get()),
            S_OK);
  EXPECT_EQ(StateOf(admin.Get(), u"Cad/Parcels"), 0);
  ASSERT_EQ(admin->DeleteConfiguration(Bstr(u"Cad/Parcels").Get(), Bstr(u"FeatureServer").Get()),
            S_OK);
  EXPECT_FALSE(Server(m_site).FindService("Cad/Parcels", "FeatureServer"));
  requests = m_site.Server().Requests();
  ASSERT_EQ(requests.size(), 5u);
  // One entry for each request in order; the empty ones are the reads made by StateOf. Entry 0
  // expects a POST to ".../Parcels.FeatureServer/stop", entry 1 a GET of the same path with
  // nothing added.
  const char* const expected[] = {"stop", "", "start", "", "delete"};
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const std::string action = expected[i];
    EXPECT_EQ(requests[i].path,
              "/vdp/admin/services/Cad/Parcels.FeatureServer" + (action.empty() ? "" : "/" + action));
    EXPECT_EQ(requests[i].method, action.empty() ? "GET" : "POST");
    EXPECT_EQ(requests[i].fields, (NameValues{{"f", "json"}}));
  }
  // Stop, start, delete and the status reads all use 240, unlike the 1800 noted when the
  // definition was sent.
  EXPECT_EQ(Noted().seen, (std::vector<LONG>(5, 240)));
  // A service that is gone: the server's refusal comes back.
  EXPECT_TRUE(FAILED(admin->StartConfiguration(Bstr(u"Cad/Parcels").Get(),
                                               Bstr(u"FeatureServer").Get())));
}

TEST_F(VDPAdminFeatureServicesTest, DataSourceToFeatureServiceToDeletion) {
  // The data source created below carries a password, which is only sent over https, so the whole
  // chain runs on the secure site.
  LocalTestSite& site = SecureSite();
  ComPtr<IVDPServerObjectAdmin> vdp = Bind(site, Kind::DataSourceServer);
  ComPtr<IServerObjectAdmin5> admin = vdp.TryAs<IServerObjectAdmin5>();
  ComPtr<IVDPDataSourceConfiguration> dataSource =
      CreateByClsid<IVDPDataSourceConfiguration>(CLSID_VDPDataSourceConfiguration);
  dataSource->put_Name(Bstr(u"city").Get());
  ComPtr<IPropertySet> set;
  ASSERT_EQ(BqCreateInstance(CLSID_PropertySet, set.Put()), S_OK);
  const std::pair<const char16_t*, const char16_t*> texts[] = {
      {u"description", u"City"}, {u"server", u"db1"}, {u"database", u"city"},
      {u"userName", u"editor"}, {u"password", u"pw"}};
  for (const auto& [key, text] : texts) set->SetProperty(Bstr(key).Get(), Variant::FromString(text));
  Variant flag;
  flag.vt = VT_BOOL;
  // False is a value like any other: creation needs the flag to be present as a VT_BOOL, not to be
  // true.
  flag.boolVal = VARIANT_FALSE;
  set->SetProperty(Bstr(u"useDatabaseAuthentication").Get(), flag);
  dataSource->put_Properties(set.Get());
  ASSERT_EQ(vdp->CreateDataSource(dataSource.Get()), S_OK);

  // The service names "city" as its data source, so the data source is created first. The
  // deletions further down run in the opposite order.
  ASSERT_EQ(admin->AddConfiguration(NewService(u"City/Blocks", u"FeatureServer", u"city").Get()),
            S_OK);
  ComPtr<IServerObjectConfiguration> read;
  ASSERT_EQ(admin->GetConfiguration(Bstr(u"City/Blocks").Get(), Bstr(u"FeatureServer").Get(),
                                    read.Put()),
            S_OK);
  Bstr datasource;
  read.TryAs<IVDPServerObjectConfiguration>()->get_DatasourceName(datasource.Put());
  EXPECT_EQ(datasource.View(), u"city");
  ComPtr<IExtent> extent;
  read.TryAs<IVDPServerObjectConfiguration>()->get_Extent(extent.Put());
  ASSERT_TRUE(extent);  // the layer's extent came back with it

  ASSERT_EQ(admin->DeleteConfiguration(Bstr(u"City/Blocks").Get(), Bstr(u"FeatureServer").Get()),
            S_OK);
  ASSERT_EQ(vdp->DeleteDataSource(Bstr(u"city").Get()), S_OK);
  EXPECT_FALSE(Server(site).FindService("City/Blocks", "FeatureServer"));
  EXPECT_TRUE(Server(site).DataSourceNames().empty());
  std::vector<std::string> paths;
  for (const RecordedRequest& request : site.Server().Requests()) paths.push_back(request.path);
  // Five calls must give exactly these five paths in this order. The list would show an extra
  // request, such as a look-up before a deletion, as well as a missing one.
  EXPECT_EQ(paths, (std::vector<std::string>{"/vdp/admin/datasources/createDatasource",
                                             "/vdp/admin/services/City/createFeatureService",
                                             "/vdp/admin/services/City/Blocks.FeatureServer",
                                             "/vdp/admin/services/City/Blocks.FeatureServer/delete",
                                             "/vdp/admin/datasources/city/deleteDatasource"}));
}

TEST_F(VDPAdminFeatureServicesTest, NamesGoIntoThePathSegmentBySegment) {
  // The object returned by Bind is a temporary that is gone after this statement; `admin` holds
  // its own reference and keeps the server object alive.
  ComPtr<IServerObjectAdmin5> admin =
      Bind(m_site, Kind::DataSourceServer).TryAs<IServerObjectAdmin5>();
  struct Case {
    const char16_t* name;
    const char* created;  // the creation's path
    const char* started;  // the start's path; refused before any request when empty
  };
  // Creation puts only the folder into the path, so an odd name part can still be created. Start
  // needs the whole name there: "Cad/Sub/Parcels" splits into "Cad" and "Sub/Parcels", whose slash
  // is then refused.
  const Case cases[] = {
      {u"Parcels", "/vdp/admin/services/createFeatureService",
       "/vdp/admin/services/Parcels.FeatureServer/start"},
      {u"Old Town/Roads", "/vdp/admin/services/Old Town/createFeatureService",
       "/vdp/admin/services/Old Town/Roads.FeatureServer/start"},
      // A name with a slash first is not split, and the name part holds no slash: such names
      // never reach a path.
      {u"/Cad/Parcels", "/vdp/admin/services/createFeatureService", ""},
      {u"Cad/Sub/Parcels", "/vdp/admin/services/Cad/createFeatureService", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Bstr(c.name).ToUtf8());
    // Only the log is cleared between the cases. The services stay on the site, which the look-ups
    // at the end of the test depend on.
    m_site.ClearLog();
    EXPECT_EQ(admin->AddConfiguration(NewService(c.name, u"FeatureServer").Get()), S_OK);
    EXPECT_EQ(admin->StartConfiguration(Bstr(c.name).Get(), Bstr(u"FeatureServer").Get()),
              *c.started ? S_OK : E_INVALIDARG);
    const std::vector<RecordedRequest> requests = m_site.Server().Requests();
    // A start that goes through adds a second request, and a refused one adds none, so the count
    // proves that the refusal happens on this side.
    ASSERT_EQ(requests.size(), *c.started ? 2u : 1u);
    EXPECT_EQ(requests[0].path, c.created);
    if (*c.started) {
      EXPECT_EQ(requests[1].path, c.started);
    }
  }
  // A folder of ".." is refused as well.
  m_site.ClearLog();
  // Here creation itself is refused, since the folder part does go into the path and ".." would
  // climb out of the services.
  EXPECT_EQ(admin->AddConfiguration(NewService(u"../Parcels", u"FeatureServer").Get()),
            E_INVALIDARG);
  EXPECT_TRUE(m_site.Server().Requests().empty());
  // The look-up is asserted first because the next line follows its result to read the run state.
  ASSERT_TRUE(Server(m_site).FindService("Old Town/Roads", "FeatureServer"));
  EXPECT_TRUE(Server(m_site).FindService("Old Town/Roads", "FeatureServer")->started);
}

TEST_F(VDPAdminFeatureServicesTest, RefusalsBeforeAnyRequest) {
  ComPtr<IVDPServerObjectAdmin> vdp = Bind(m_site, Kind::MappingServer);
  ComPtr<IServerObjectAdmin5> admin = vdp.TryAs<IServerObjectAdmin5>();
  const Bstr type(u"FeatureServer"), name(u"Parcels"), empty(u"");
  // The out pointers start as null and are compared with null at the end, so a refused call that
  // stored something would be noticed.
  IServerObjectConfiguration* configuration = nullptr;
  IServerObjectConfigurationStatus* status = nullptr;
  IEnumServerObjectConfigurationInfo* infos = nullptr;
  // Null and empty arguments give E_FAIL in this group, not the E_POINTER or E_INVALIDARG of the
  // data source methods. Callers may depend on the difference.
  EXPECT_EQ(admin->AddConfiguration(nullptr), E_FAIL);
  EXPECT_EQ(admin->UpdateConfiguration(nullptr), E_FAIL);
  // A complete configuration, refused for its type alone: updates are taken for feature services
  // only.
  EXPECT_EQ(admin->UpdateConfiguration(NewService(u"Parcels", u"MapServer").Get()), E_FAIL);
  EXPECT_EQ(admin->DeleteConfiguration(name.Get(), empty.Get()), E_FAIL);
  EXPECT_EQ(admin->StartConfiguration(nullptr, type.Get()), E_FAIL);
  EXPECT_EQ(admin->StopConfiguration(name.Get(), nullptr), E_FAIL);
  EXPECT_EQ(admin->GetConfiguration(name.Get(), type.Get(), nullptr), E_FAIL);
  EXPECT_EQ(admin->GetConfiguration(empty.Get(), type.Get(), &configuration), E_FAIL);
  EXPECT_EQ(admin->GetConfigurationStatus(name.Get(), empty.Get(), &status), E_FAIL);
  EXPECT_EQ(admin->GetConfigurations(nullptr), E_FAIL);
  EXPECT_EQ(vdp->GetConfigurationInfos(nullptr, nullptr), E_FAIL);
  // Layers that are no JSON array: the definition cannot be built.
  ComPtr<IServerObjectConfiguration> noLayers = NewService(u"Parcels", u"FeatureServer");
  // Everything else in this configuration is usable, so the failure below comes from the layers.
  // The setter is not where bad text is caught; that happens when the definition is built.
  noLayers.TryAs<IVDPServerObjectConfiguration>()->put_Layers(Bstr(u"").Get());
  EXPECT_TRUE(FAILED(admin->AddConfiguration(noLayers.Get())));
  // A JSON text must parse and name its service.
  EXPECT_TRUE(FAILED(vdp->CreateFeatureServiceFromJson(Bstr(u"{not json").Get())));
  // This text is valid JSON and even has the info object, but no name in it. The name is needed to
  // form the URL, so there is nowhere to send it.
  EXPECT_EQ(vdp->CreateFeatureServiceFromJson(Bstr(u"{\"adminServiceInfo\":{}}").Get()),
            E_INVALIDARG);
  EXPECT_EQ(vdp->EditFeatureServiceFromJson(Bstr(u"{\"layers\":[]}").Get()), E_INVALIDARG);
  // The log is never cleared in this test, so this one check covers all the calls above.
  EXPECT_TRUE(m_site.Server().Requests().empty());
  EXPECT_EQ(configuration, nullptr);
  EXPECT_EQ(status, nullptr);
  EXPECT_EQ(infos, nullptr);
}

TEST_F(VDPAdminFeatureServicesTest, JsonTextsAreSentAsTheyAre) {
  // The service must exist on the site before it can be edited; the second text below creates a
  // new one instead.
  Server(m_site).AddService("Cad/Parcels", "FeatureServer",
                            {{"adminServiceInfo", {{"name", "Cad/Parcels"}}}}, false);
  ComPtr<IVDPServerObjectAdmin> admin = Bind(m_site, Kind::DataSourceServer);
  // "extra" and "x" are keys that a definition built from a configuration would not carry. They
  // would be lost if the text were taken apart and put together again.
  const char16_t* text =
      u"{\"adminServiceInfo\":{\"name\":\"Cad/Parcels\",\"extra\":1},\"layers\":[],\"x\":\"y\"}";
  ASSERT_EQ(admin->EditFeatureServiceFromJson(Bstr(text).Get()), S_OK);
  ASSERT_EQ(admin->CreateFeatureServiceFromJson(
                Bstr(u"{\"adminServiceInfo\":{\"name\":\"Roads\"},\"layers\":[]}").Get()),
            S_OK);
  const std::vector<RecordedRequest> requests = m_site.Server().Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The folder is taken from the name inside the text. The text itself keeps "Cad/Parcels" in
  // full, whereas AddConfiguration sends the name without its folder.
  EXPECT_EQ(requests[0].path, "/vdp/admin/services/Cad/Parcels.FeatureServer/edit");
  EXPECT_EQ(nlohmann::json::parse(requests[0].Field("serviceDefinition")),
            nlohmann::json::parse(Bstr(text).ToUtf8()));
  EXPECT_EQ(requests[1].path, "/vdp/admin/services/createFeatureService");
  // Edit and creation both send a definition, so both run under the long time-out.
  EXPECT_EQ(Noted().seen, (std::vector<LONG>{1800, 1800}));
  EXPECT_EQ(Server(m_site).FindService("Cad/Parcels", "FeatureServer")->json["x"], "y");
}

TEST_F(VDPAdminFeatureServicesTest, ListsAFolderAndReadsEachServiceAsACopy) {
  // All five services share this body. Its name "-" does not turn up in the results: the list
  // below gives "Cad/Lines", the name the service was added under.
  const JsonValue json = {{"adminServiceInfo", {{"name", "-"}, {"database", {{"datasource", {{"name", "gis"}}}}}}},
                          {"maxRecordCount", 500},
                          {"layers", {{{"extent", {{"xmin", 0}, {"ymin", 0}, {"xmax", 4}, {"ymax", 4}}}}}}};
  // Two services lie at the root, one in "Cad" and two in "Mixed", where the MapServer is the
  // entry that spoils the list.
  Server(m_site).AddService("Parcels", "FeatureServer", json, true);
  Server(m_site).AddService("Roads", "FeatureServer", json, false);
  Server(m_site).AddService("Cad/Lines", "FeatureServer", json, false);
  Server(m_site).AddService("Mixed/Lines", "FeatureServer", json, false);
  Server(m_site).AddService("Mixed/Map", "MapServer", json, false);
  ComPtr<IVDPServerObjectAdmin> vdp = Bind(m_site, Kind::DataSourceServer);

  ComPtr<IEnumServerObjectConfigurationInfo> infos;
  ASSERT_EQ(vdp->GetConfigurationInfos(Bstr(u"Cad").Get(), infos.Put()), S_OK);
  EXPECT_EQ(m_site.Server().Requests().back().path, "/vdp/admin/services/Cad");
  ComPtr<IServerObjectConfigurationInfo> info;
  ASSERT_EQ(infos->Next(info.Put()), S_OK);
  Bstr name;
  info->get_Name(name.Put());
  // The listed name includes the folder, so it can be passed straight back to calls such as
  // GetConfiguration.
  EXPECT_EQ(name.View(), u"Cad/Lines");
  EXPECT_EQ(infos->Next(info.Put()), S_FALSE);
  // One entry that is no feature service fails the whole list.
  EXPECT_EQ(vdp->GetConfigurationInfos(Bstr(u"Mixed").Get(), infos.Put()), E_FAIL);
  // The feature service in the same folder is not handed out either: a failed call gives no
  // partial list.
  EXPECT_FALSE(infos);

  m_site.ClearLog();
  ComPtr<IEnumServerObjectConfiguration> configurations;
  ASSERT_EQ(vdp.TryAs<IServerObjectAdmin5>()->GetConfigurations(configurations.Put()), S_OK);
  std::vector<std::string> paths;
  for (const RecordedRequest& request : m_site.Server().Requests()) paths.push_back(request.path);
  // One request lists the root and one more reads each service found there. "Cad" and "Mixed" are
  // not entered, so the MapServer in "Mixed" does not make this call fail.
  EXPECT_EQ(paths, (std::vector<std::string>{"/vdp/admin/services",
                                             "/vdp/admin/services/Parcels.FeatureServer",
                                             "/vdp/admin/services/Roads.FeatureServer"}));
  ComPtr<IServerObjectConfiguration> copy;
  ASSERT_EQ(configurations->Next(copy.Put()), S_OK);
  ComPtr<IVDPServerObjectConfiguration> copied = copy.TryAs<IVDPServerObjectConfiguration>();
  // Starting from 0 means that the 500 must have come from the copy and so from the service's
  // JSON.
  LONG count = 0;
  copied->get_MaxRecordCount(&count);
  EXPECT_EQ(count, 500);
  ComPtr<IJsonObject> serviceJson;
  ComPtr<IExtent> extent;
  copied->get_ServiceJson(serviceJson.Put());
  copied->get_Extent(extent.Put());
  // The copies carry plain values such as the record count but neither the service JSON nor an
  // extent, although the layer has one. A caller who needs the extent reads the service with
  // GetConfiguration.
  EXPECT_FALSE(serviceJson);
  EXPECT_FALSE(extent);
}

// A server of our own for answers the test site does not give.
TEST_F(VDPAdminFeatureServicesTest, AnswersForAnotherServiceOrWithoutAStatusAreNotTaken) {
  LocalHttpServer server;
  // The answer names "Parcels" while the request is for "Cad/Parcels". The folder counts in the
  // comparison, so this is taken for another service and the read fails.
  server.Answer("/vdp/admin/services/Cad/Parcels.FeatureServer", 200,
                R"({"adminServiceInfo":{"name":"Parcels","type":"FeatureServer"}})");
  // The name fits but the type does not, which is enough to refuse the configuration. The same
  // answer still serves for the status check further down.
  server.Answer("/vdp/admin/services/Roads.FeatureServer", 200,
                R"({"adminServiceInfo":{"name":"Roads","type":"MapServer","status":"started"}})");
  server.Answer("/vdp/admin/services/Parcels.featureserver/edit", 200, R"({"status":"success"})");
  ComPtr<IServerObjectAdmin5> admin = BindToServer(server).TryAs<IServerObjectAdmin5>();
  const Bstr type(u"FeatureServer");
  ComPtr<IServerObjectConfiguration> read;
  EXPECT_EQ(admin->GetConfiguration(Bstr(u"Cad/Parcels").Get(), type.Get(), read.Put()), E_FAIL);
  EXPECT_EQ(admin->GetConfiguration(Bstr(u"Roads").Get(), type.Get(), read.Put()), E_FAIL);
  EXPECT_FALSE(read);
  // The run state is read whatever the type says; without "status" there is no status object.
  ComPtr<IServerObjectConfigurationStatus> status;
  ASSERT_EQ(admin->GetConfigurationStatus(Bstr(u"Roads").Get(), type.Get(), status.Put()), S_OK);
  // Starting from -1 keeps an untouched variable from passing for 0, the value for started.
  LONG state = -1;
  status->get_Status(&state);
  EXPECT_EQ(state, 0);
  // The answer for this service has no "status". The call still succeeds, so callers must test the
  // pointer before they ask for the state.
  ASSERT_EQ(admin->GetConfigurationStatus(Bstr(u"Cad/Parcels").Get(), type.Get(), status.Put()),
            S_OK);
  EXPECT_FALSE(status);
  // The type goes into the edit URL as the configuration spells it.
  EXPECT_EQ(admin->UpdateConfiguration(NewService(u"Parcels", u"featureserver").Get()), S_OK);
  EXPECT_EQ(server.Requests().back().path, "/vdp/admin/services/Parcels.featureserver/edit");
}

}  // namespace
}  // namespace ltv::test
