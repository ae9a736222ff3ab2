// The data sources of a spatial data server: list, read, metadata, create, delete, validate,
// against the test site's spatial data server.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LTVClient/frame/IEnumBSTR.h"
#include "frame/Bstr.h"
#include "frame/Variant.h"
#include "platform/http/HttpResults.h"
#include "support/LocalHttpServer.h"
#include "vdpadmin/VDPAdminSite.h"

namespace ltv::test {
namespace {

using DataSource = SpatialDataAdminModule::DataSource;

// The loop ends at the first result other than S_OK, so a failure halfway looks like the end of
// the list. Callers compare the whole vector, which exposes a list cut short.
std::vector<std::u16string> Names(IEnumBSTR* names) {
  std::vector<std::u16string> out;
  // One Bstr serves all rounds, so each text is copied into `out` before the next call to Next
  // replaces it.
  Bstr name;
  while (names->Next(name.Put()) == S_OK) out.emplace_back(name.View());
  return out;
}

// The text of `key` in the data source's set; "<absent>" when it has none.
std::u16string PropertyText(IVDPDataSourceConfiguration* dataSource, const char16_t* key) {
  // get_Properties can succeed and still give a null set, as a new data source does, so the
  // pointer is tested as well as the result. The checks are EXPECT because ASSERT needs a function
  // returning void.
  ComPtr<IPropertySet> set;
  EXPECT_EQ(dataSource->get_Properties(set.Put()), S_OK);
  Variant value;
  // A value that is not text also counts as "<absent>". A test that expects u"true" for a flag
  // therefore proves that the property is a string and not a VT_BOOL.
  if (!set || FAILED(set->GetProperty(Bstr(key).Get(), value.Put())) || value.vt != VT_BSTR) {
    return u"<absent>";
  }
  // The length is taken from the BSTR itself, so zero characters inside the text are kept and a
  // null BSTR gives an empty string.
  return std::u16string(value.bstrVal, SysStringLen(value.bstrVal));
}

// A data source to create: every property a creation needs, `skip` left out.
ComPtr<IVDPDataSourceConfiguration> NewDataSource(const char16_t* name,
                                                  const char16_t* skip = u"") {
  ComPtr<IVDPDataSourceConfiguration> dataSource =
      CreateByClsid<IVDPDataSourceConfiguration>(CLSID_VDPDataSourceConfiguration);
  EXPECT_EQ(dataSource->put_Name(Bstr(name).Get()), S_OK);
  ComPtr<IPropertySet> set;
  EXPECT_EQ(BqCreateInstance(CLSID_PropertySet, set.Put()), S_OK);
  // The description is present but empty on purpose: creation asks that the property exists, not
  // that it has content, while leaving it out is refused.
  const std::pair<const char16_t*, const char16_t*> texts[] = {
      {u"description", u""}, {u"server", u"db1"}, {u"database", u"parcels"},
      {u"userName", u"gis"}, {u"password", u"s3cret pass"}};
  for (const auto& [key, text] : texts) {
    // The view makes this a comparison of characters; two char16_t pointers would compare by
    // address. The default `skip` is empty and equals no key, so nothing is left out.
    if (std::u16string_view(key) != skip) {
      EXPECT_EQ(set->SetProperty(Bstr(key).Get(), Variant::FromString(text)), S_OK);
    }
  }
  // The flag is set apart from the texts because creation takes it as a VT_BOOL. The text "true"
  // that a read puts into the set is not accepted in its place.
  if (std::u16string_view(skip) != u"useDatabaseAuthentication") {
    Variant flag;
    flag.vt = VT_BOOL;
    flag.boolVal = VARIANT_TRUE;
    EXPECT_EQ(set->SetProperty(Bstr(u"useDatabaseAuthentication").Get(), flag), S_OK);
  }
  // The data source keeps this very set rather than a copy, so a test can later fetch it with
  // get_Properties and alter the data source through it.
  EXPECT_EQ(dataSource->put_Properties(set.Get()), S_OK);
  return dataSource;
}

class VDPAdminDataSourcesTest : public VDPAdminSiteTest {};

TEST_F(VDPAdminDataSourcesTest, ListsAndReadsTheDataSourcesOfEitherKind) {
  for (const Kind kind : {Kind::DataSourceServer, Kind::MappingServer}) {
    SCOPED_TRACE(kind == Kind::MappingServer ? "mapping server" : "data source server");
    // Both passes share one site. The exact counts below, two names and two requests, hold in the
    // second pass only if the first has left nothing behind.
    m_site.Reset();
    // The initializer runs description, server, database, user name, authentication flag. The
    // empty description here is what the "<absent>" check further down relies on.
    Server(m_site).AddDataSource("gis", DataSource{"", "db1", "parcels", "reader", true});
    Server(m_site).AddDataSource("roads", DataSource{"Roads", "db2", "roads", "editor", false});
    ComPtr<IVDPServerObjectAdmin> admin = Bind(m_site, kind);

    ComPtr<IEnumBSTR> names;
    ASSERT_EQ(admin->GetDataSources(names.Put()), S_OK);
    EXPECT_EQ(Names(names.Get()), (std::vector<std::u16string>{u"gis", u"roads"}));

    ComPtr<IVDPDataSourceConfiguration> gis;
    ASSERT_EQ(admin->GetDataSource(Bstr(u"gis").Get(), gis.Put()), S_OK);
    Bstr name;
    ASSERT_EQ(gis->get_Name(name.Put()), S_OK);
    EXPECT_EQ(name.View(), u"gis");
    EXPECT_EQ(PropertyText(gis.Get(), u"server"), u"db1");
    EXPECT_EQ(PropertyText(gis.Get(), u"userName"), u"reader");
    // This property is not among the values given to AddDataSource; its text joins the server
    // "db1" and the database "parcels" of this entry.
    EXPECT_EQ(PropertyText(gis.Get(), u"URL"), u"jdbc:local://db1/parcels");
    // The server's boolean becomes text; an empty text is not put into the set.
    EXPECT_EQ(PropertyText(gis.Get(), u"useDatabaseAuthentication"), u"true");
    EXPECT_EQ(PropertyText(gis.Get(), u"description"), u"<absent>");

    const std::vector<RecordedRequest> requests = m_site.Server().Requests();
    // One request belongs to the list and one to the read, so neither call asks twice. ASSERT
    // stops the test here, since the indexing below would otherwise run past the end.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/vdp/admin/datasources");
    EXPECT_EQ(requests[1].path, "/vdp/admin/datasources/gis");
    EXPECT_EQ(requests[1].fields, (NameValues{{"f", "json"}}));
    // One time-out is noted for each of the two requests. The next line checks that the request
    // object has its own value back, so a call must not leave its time-out behind.
    EXPECT_EQ(Noted().seen, (std::vector<LONG>{240, 240}));
    EXPECT_EQ(TimeoutAfter(), TimeoutNotingRequester::kOwnTimeout);
  }
}

TEST_F(VDPAdminDataSourcesTest, ReadsAnswerOnlyWhatTheyMust) {
  LocalHttpServer server;
  // The list mixes two usable names with an empty string and a number. Bad entries are dropped one
  // by one and do not fail the list.
  server.Answer("/vdp/admin/datasources", 200, R"({"datasources":["a","",7,"b"]})");
  server.Answer("/vdp/admin/datasources/a", 200,
                R"({"name":"other","properties":{"server":"","database":"d","userName":"u"}})");
  // Here "properties" is an array where an object is needed, so the answer parses as JSON but
  // cannot fill a property set.
  server.Answer("/vdp/admin/datasources/b", 200, R"({"properties":[]})");
  ComPtr<IVDPServerObjectAdmin> admin = BindToServer(server);

  ComPtr<IEnumBSTR> names;
  ASSERT_EQ(admin->GetDataSources(names.Put()), S_OK);
  EXPECT_EQ(Names(names.Get()), (std::vector<std::u16string>{u"a", u"b"}));  // "" and 7 skipped

  ComPtr<IVDPDataSourceConfiguration> a;
  ASSERT_EQ(admin->GetDataSource(Bstr(u"a").Get(), a.Put()), S_OK);
  Bstr name;
  a->get_Name(name.Put());
  EXPECT_EQ(name.View(), u"a");  // the name asked for, not the answer's
  // The answer does hold "server", but as an empty text, which is left out of the set just like a
  // key that is missing.
  EXPECT_EQ(PropertyText(a.Get(), u"server"), u"<absent>");
  EXPECT_EQ(PropertyText(a.Get(), u"database"), u"d");

  // The pointer starts as a non-null junk value, its own address. The null check after the failed
  // read thus proves that the method cleared it and did not merely leave it alone.
  IVDPDataSourceConfiguration* out = reinterpret_cast<IVDPDataSourceConfiguration*>(&out);
  EXPECT_EQ(admin->GetDataSource(Bstr(u"b").Get(), &out), E_FAIL);  // "properties" no object
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(admin->GetDataSource(Bstr(u"").Get(), &out), E_INVALIDARG);
  EXPECT_EQ(admin->GetDataSource(Bstr(u"a").Get(), nullptr), E_POINTER);
  EXPECT_EQ(admin->GetDataSources(nullptr), E_POINTER);
  // A name is one path segment.
  EXPECT_EQ(admin->GetDataSource(Bstr(u"a/../b").Get(), &out), E_INVALIDARG);
  // ".." holds no slash, yet as a path segment it would climb one level, so looking for slashes
  // alone would not be enough to refuse it.
  EXPECT_EQ(admin->GetDataSource(Bstr(u"..").Get(), &out), E_INVALIDARG);
}

TEST_F(VDPAdminDataSourcesTest, CreatesOverHttpsWithEveryFieldInOrderAndDeletes) {
  // Creation carries the password and is therefore refused over plain http; this test needs the
  // https site to get as far as a request.
  LocalTestSite& site = SecureSite();
  ComPtr<IVDPServerObjectAdmin> admin = Bind(site, Kind::DataSourceServer);
  ASSERT_EQ(admin->CreateDataSource(NewDataSource(u"gis").Get()), S_OK);
  const std::vector<RecordedRequest> created = site.Server().Requests();
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].method, "POST");
  EXPECT_EQ(created[0].path, "/vdp/admin/datasources/createDatasource");
  // The comparison covers order as well as content. The empty description is still sent as a
  // field, the blank in the password survives the encoding, and VARIANT_TRUE arrives as the text
  // "true".
  EXPECT_EQ(created[0].fields, (NameValues{{"f", "json"},
                                           {"name", "gis"},
                                           {"description", ""},
                                           {"server", "db1"},
                                           {"database", "parcels"},
                                           {"userName", "gis"},
                                           {"password", "s3cret pass"},
                                           {"useDatabaseAuthentication", "true"}}));
  EXPECT_EQ(Server(site).DataSourceNames(), (std::vector<std::string>{"gis"}));
  // The server refuses a second one of that name.
  EXPECT_EQ(admin->CreateDataSource(NewDataSource(u"gis").Get()), E_FAIL);

  // The refused second creation is in the log too. Clearing it leaves only the deletion to count,
  // while the data source itself stays on the server.
  site.ClearLog();
  ASSERT_EQ(admin->DeleteDataSource(Bstr(u"gis").Get()), S_OK);
  ASSERT_EQ(site.Server().Requests().size(), 1u);
  EXPECT_EQ(site.Server().Requests()[0].path, "/vdp/admin/datasources/gis/deleteDatasource");
  EXPECT_EQ(site.Server().Requests()[0].method, "POST");
  EXPECT_TRUE(Server(site).DataSourceNames().empty());
  EXPECT_EQ(admin->DeleteDataSource(Bstr(u"gis").Get()), E_FAIL);  // "success" false
  EXPECT_EQ(admin->DeleteDataSource(nullptr), E_INVALIDARG);
}

TEST_F(VDPAdminDataSourcesTest, PasswordIsNeverSentOverPlainHttp) {
  ComPtr<IVDPServerObjectAdmin> admin = Bind(m_site, Kind::DataSourceServer);
  // Clearing the thread's error object first means that the description read below can only come
  // from this call.
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(admin->CreateDataSource(NewDataSource(u"gis").Get()), E_ACCESSDENIED);
  EXPECT_EQ(TakeThreadError().description,
            u"A database password is sent to a spatial data server only over https.");
  // An empty log shows that the refusal comes before anything is sent, not after the server has
  // seen the fields.
  EXPECT_TRUE(m_site.Server().Requests().empty());
  EXPECT_TRUE(Server(m_site).DataSourceNames().empty());
}

TEST_F(VDPAdminDataSourcesTest, CreationRefusesAnIncompleteDataSourceBeforeAnyRequest) {
  ComPtr<IVDPServerObjectAdmin> admin = Bind(SecureSite(), Kind::DataSourceServer);
  // Each round leaves out exactly one property and keeps the other five, so a refusal can be put
  // down to the one named in the trace.
  for (const char16_t* missing : {u"description", u"server", u"database", u"userName",
                                  u"password", u"useDatabaseAuthentication"}) {
    SCOPED_TRACE(Bstr(missing).ToString().ToUtf8());
    EXPECT_EQ(admin->CreateDataSource(NewDataSource(u"gis", missing).Get()), E_INVALIDARG);
  }
  EXPECT_EQ(admin->CreateDataSource(NewDataSource(u"").Get()), E_INVALIDARG);
  EXPECT_EQ(admin->CreateDataSource(nullptr), E_INVALIDARG);

  // A data source as read back has the flag as text and no password: not creatable as it is.
  Server(SecureSite()).AddDataSource("gis", DataSource{"", "db1", "parcels", "reader", true});
  ComPtr<IVDPDataSourceConfiguration> read;
  ASSERT_EQ(admin->GetDataSource(Bstr(u"gis").Get(), read.Put()), S_OK);
  // The read above made a request of its own. With the log cleared, the final check speaks only of
  // the creation that follows.
  SecureSite().ClearLog();
  EXPECT_EQ(admin->CreateDataSource(read.Get()), E_INVALIDARG);
  EXPECT_TRUE(SecureSite().Server().Requests().empty());
}

TEST_F(VDPAdminDataSourcesTest, ValidationSendsTheConnectionOnlyAndReportsTheServersVerdict) {
  ComPtr<IVDPServerObjectAdmin> admin = Bind(m_site, Kind::DataSourceServer);
  VARIANT_BOOL valid = VARIANT_FALSE;
  // This succeeds over plain http, where creation is refused, because validation leaves the
  // password out of the request.
  ASSERT_EQ(admin->ValidateDataSource(NewDataSource(u"gis").Get(), &valid), S_OK);
  EXPECT_EQ(valid, VARIANT_TRUE);
  const std::vector<RecordedRequest> requests = m_site.Server().Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/vdp/admin/datasources/validateDatasource");
  // Name, description, password and authentication flag are all set on the data source but none is
  // sent; only server, database and user name follow "f".
  EXPECT_EQ(requests[0].fields, (NameValues{{"f", "json"},
                                            {"server", "db1"},
                                            {"database", "parcels"},
                                            {"userName", "gis"}}));

  // The server's "no" is an answer, not a failure.
  ComPtr<IVDPDataSourceConfiguration> offline = NewDataSource(u"gis");
  ComPtr<IPropertySet> set;
  offline->get_Properties(set.Put());
  // `set` is the object that `offline` holds, so this changes the data source without another
  // put_Properties.
  set->SetProperty(Bstr(u"server").Get(), Variant::FromString(u"offline"));
  // The flag starts as the opposite of the expected verdict, so a call that returned S_OK without
  // writing it would fail the next check.
  valid = VARIANT_TRUE;
  ASSERT_EQ(admin->ValidateDataSource(offline.Get(), &valid), S_OK);
  EXPECT_EQ(valid, VARIANT_FALSE);

  m_site.ClearLog();
  // A missing "server" gives E_FAIL, whereas one that is present but empty gives E_INVALIDARG
  // below. Callers can tell the two apart.
  EXPECT_EQ(admin->ValidateDataSource(NewDataSource(u"gis", u"server").Get(), &valid), E_FAIL);
  set->SetProperty(Bstr(u"server").Get(), Variant::FromString(u""));
  EXPECT_EQ(admin->ValidateDataSource(offline.Get(), &valid), E_INVALIDARG);
  EXPECT_EQ(admin->ValidateDataSource(offline.Get(), nullptr), E_POINTER);
  EXPECT_EQ(admin->ValidateDataSource(nullptr, &valid), E_INVALIDARG);
  EXPECT_TRUE(m_site.Server().Requests().empty());
}

// Both checks: the server's "no" (an answer with "success" false and an "error" object) is a
// verdict; a request the server refuses to answer (the login gate) is a failure with its text.
TEST_F(VDPAdminDataSourcesTest, ChecksGiveTheServersVerdictAndFailOnlyWhenUnanswered) {
  ComPtr<IVDPDataSourceConfiguration> reachable = NewDataSource(u"gis");
  ComPtr<IVDPDataSourceConfiguration> offline = NewDataSource(u"gis");
  ComPtr<IPropertySet> set;
  offline->get_Properties(set.Put());
  set->SetProperty(Bstr(u"server").Get(), Variant::FromString(u"offline"));
  // Each call builds a fresh mapping info. Only the server name varies: "db1" matches the mapping
  // added to the site in the loop, and "db9" matches none.
  auto mapping = [](const char16_t* server) {
    ComPtr<IVDPDataSourceMappingInfo> info =
        CreateByClsid<IVDPDataSourceMappingInfo>(CLSID_VDPDataSourceMappingInfo);
    info->put_ServerName(Bstr(server).Get());
    info->put_DatabaseName(Bstr(u"parcels").Get());
    info->put_UserName(Bstr(u"reader").Get());
    return info;
  };
  using Check = std::function<HRESULT(IVDPServerObjectAdmin*, bool, VARIANT_BOOL*)>;
  // The table hides which method is called. Each check takes `passes` to pick an input the server
  // accepts or rejects, so one loop body can hold both methods to the same contract.
  const struct {
    const char* name;
    Kind kind;
    Check check;
  } cases[] = {
      {"data source", Kind::DataSourceServer,
       [&](IVDPServerObjectAdmin* admin, bool passes, VARIANT_BOOL* valid) {
         return admin->ValidateDataSource(passes ? reachable.Get() : offline.Get(), valid);
       }},
      {"mapping", Kind::MappingServer,
       [&](IVDPServerObjectAdmin* admin, bool passes, VARIANT_BOOL* valid) {
         return admin->ValidateDataSourceMapping(mapping(passes ? u"db1" : u"db9").Get(), valid);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_site.Reset();
    Server(m_site).AddMapping({"db1", "parcels", "reader", "gis"});
    ComPtr<IVDPServerObjectAdmin> admin = Bind(m_site, c.kind);
    VARIANT_BOOL valid = VARIANT_FALSE;
    EXPECT_EQ(c.check(admin.Get(), true, &valid), S_OK);
    EXPECT_EQ(valid, VARIANT_TRUE);
    valid = VARIANT_TRUE;
    EXPECT_EQ(c.check(admin.Get(), false, &valid), S_OK);
    EXPECT_EQ(valid, VARIANT_FALSE);
    ASSERT_EQ(m_site.Server().Requests().size(), 2u);
    EXPECT_EQ(m_site.Server().Requests()[1].method, "POST");

    // From here on the site demands a login that `admin` has not made. The input is the one that
    // passed before, so the failure can only come from the gate.
    m_site.SetAdminLogin("ann", "secret", "tok");
    // Starting from VARIANT_TRUE shows that a failed check also resets the flag; a caller that
    // ignores the result does not see a stale "valid".
    valid = VARIANT_TRUE;
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(c.check(admin.Get(), true, &valid), platform::E_UNAUTHORIZED);
    EXPECT_EQ(valid, VARIANT_FALSE);
    EXPECT_EQ(TakeThreadError().description, u"Token Required");
  }
}

TEST_F(VDPAdminDataSourcesTest, MetadataOnlyOnAMappingServerAndCreationOnlyOnTheOther) {
  Server(m_site).AddDataSource("gis", DataSource{"", "db1", "parcels", "reader", true});
  ComPtr<IVDPServerObjectAdmin> mapping = Bind(m_site, Kind::MappingServer);
  ComPtr<IVDPDataSourceConfiguration> metadata;
  ASSERT_EQ(mapping->GetDataSourceMetadata(Bstr(u"gis").Get(), metadata.Put()), S_OK);
  EXPECT_EQ(PropertyText(metadata.Get(), u"driverName"), u"Local driver");
  EXPECT_EQ(m_site.Server().Requests().back().path, "/vdp/admin/datasources/gis/getMetadata");
  m_site.ClearLog();
  SetErrorInfo(0, nullptr);
  // The site is plain http, so a data source server would give E_ACCESSDENIED here. E_UNEXPECTED
  // shows that the kind of server is checked before the password rule.
  EXPECT_EQ(mapping->CreateDataSource(NewDataSource(u"x").Get()), E_UNEXPECTED);
  EXPECT_EQ(TakeThreadError().description, u"Only a data source server offers this.");
  EXPECT_EQ(mapping->DeleteDataSource(Bstr(u"gis").Get()), E_UNEXPECTED);
  EXPECT_TRUE(m_site.Server().Requests().empty());

  ComPtr<IVDPServerObjectAdmin> dataSource = Bind(m_site, Kind::DataSourceServer);
  EXPECT_EQ(dataSource->GetDataSourceMetadata(Bstr(u"gis").Get(), metadata.Put()), E_UNEXPECTED);
  EXPECT_TRUE(m_site.Server().Requests().empty());
}

TEST(VDPDataSourceConfiguration, HoldsItsPropertySetItself) {
  ComPtr<IVDPDataSourceConfiguration> dataSource =
      CreateByClsid<IVDPDataSourceConfiguration>(CLSID_VDPDataSourceConfiguration);
  ASSERT_TRUE(dataSource);
  Bstr name;
  ASSERT_EQ(dataSource->get_Name(name.Put()), S_OK);
  EXPECT_TRUE(name.Empty());
  // A null name is accepted by the setter; an empty name is refused only when the data source is
  // handed to CreateDataSource.
  EXPECT_EQ(dataSource->put_Name(nullptr), S_OK);
  ComPtr<IPropertySet> none;
  ASSERT_EQ(dataSource->get_Properties(none.Put()), S_OK);
  // Success with a null set is the normal state before put_Properties, so callers must test the
  // pointer and not just the result.
  EXPECT_FALSE(none);
  ComPtr<IPropertySet> set;
  ASSERT_EQ(BqCreateInstance(CLSID_PropertySet, set.Put()), S_OK);
  ASSERT_EQ(dataSource->put_Properties(set.Get()), S_OK);
  ComPtr<IPropertySet> held;
  ASSERT_EQ(dataSource->get_Properties(held.Put()), S_OK);
  // Pointer equality shows that the set is shared and not copied: later changes through either
  // reference are seen by both.
  EXPECT_EQ(held.Get(), set.Get());
  EXPECT_EQ(dataSource->get_Name(nullptr), E_POINTER);
  EXPECT_EQ(dataSource->get_Properties(nullptr), E_POINTER);
  EXPECT_FALSE(dataSource.TryAs<ISupportErrorInfo>());
}

}  // namespace
}  // namespace ltv::test
