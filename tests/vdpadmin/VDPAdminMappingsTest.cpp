// The data source mappings of a mapping server and the licence of either kind of server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/Bstr.h"
#include "frame/Variant.h"
#include "support/LocalHttpServer.h"
#include "vdpadmin/VDPAdminSite.h"

namespace ltv::test {
namespace {

using Mapping = SpatialDataAdminModule::Mapping;

// Builds a mapping through its four setters. Each Bstr passed in is a temporary that dies at the
// end of its statement, so the mapping must keep its own copy of the text. The last test in this
// file checks that it does. A failing setter is reported, but the mapping is still handed back.
ComPtr<IVDPDataSourceMappingInfo> NewMapping(const char16_t* server, const char16_t* database,
                                             const char16_t* user, const char16_t* datasource) {
  ComPtr<IVDPDataSourceMappingInfo> mapping =
      CreateByClsid<IVDPDataSourceMappingInfo>(CLSID_VDPDataSourceMappingInfo);
  EXPECT_EQ(mapping->put_ServerName(Bstr(server).Get()), S_OK);
  EXPECT_EQ(mapping->put_DatabaseName(Bstr(database).Get()), S_OK);
  EXPECT_EQ(mapping->put_UserName(Bstr(user).Get()), S_OK);
  EXPECT_EQ(mapping->put_DatasourceName(Bstr(datasource).Get()), S_OK);
  return mapping;
}

// Reads the four texts back in the fixed order server, database, user, data source, so index 0 is
// the server name. Results of the getters are dropped; a text that is not filled shows up as an
// empty string in the comparison. The pointer must not be null.
std::vector<std::u16string> Texts(IVDPDataSourceMappingInfo* mapping) {
  Bstr server, database, user, datasource;
  mapping->get_ServerName(server.Put());
  mapping->get_DatabaseName(database.Put());
  mapping->get_UserName(user.Put());
  mapping->get_DatasourceName(datasource.Put());
  return {std::u16string(server.View()), std::u16string(database.View()),
          std::u16string(user.View()), std::u16string(datasource.View())};
}

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class VDPAdminMappingsTest : public VDPAdminSiteTest {};

TEST_F(VDPAdminMappingsTest, CreatesListsValidatesAndDeletesAMapping) {
  Server(m_site).AddDataSource("gis", {});
  // Binding sends a request too, but Bind clears the site's log afterwards, so the first request
  // recorded below is the creation itself.
  ComPtr<IVDPServerObjectAdmin> admin = Bind(m_site, Kind::MappingServer);
  // An empty database goes out as one blank.
  ComPtr<IVDPDataSourceMappingInfo> mapping = NewMapping(u"db1", u"", u"reader", u"gis");
  ASSERT_EQ(admin->CreateDataSourceMapping(mapping.Get()), S_OK);
  std::vector<RecordedRequest> requests = m_site.Server().Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/vdp/admin/datasources/createDatasourceMapping");
  // The whole field list is compared, so a surplus or missing field fails as well as a wrong
  // value.
  EXPECT_EQ(requests[0].fields, (NameValues{{"f", "json"},
                                            {"serverName", "db1"},
                                            {"databaseName", " "},
                                            {"userName", "reader"},
                                            {"datasourceName", "gis"}}));

  ComPtr<IEnumVDPDataSourceMappingInfo> list;
  ASSERT_EQ(admin->GetDataSourceMappings(list.Put()), S_OK);
  EXPECT_EQ(m_site.Server().Requests().back().path, "/vdp/admin/datasources/listDatasourceMappings");
  EXPECT_EQ(m_site.Server().Requests().back().method, "GET");
  ComPtr<IVDPDataSourceMappingInfo> listed;
  ASSERT_EQ(list->Next(listed.Put()), S_OK);
  // The database comes back as the blank that was sent, not as the empty text the caller first
  // set.
  EXPECT_EQ(Texts(listed.Get()), (std::vector<std::u16string>{u"db1", u" ", u"reader", u"gis"}));
  // The end of the list is S_FALSE with an empty pointer, although the same variable held a
  // mapping before the call.
  EXPECT_EQ(list->Next(listed.Put()), S_FALSE);
  EXPECT_FALSE(listed);

  // A check needs the database named; with it, the server's verdict comes back.
  m_site.ClearLog();
  VARIANT_BOOL valid = VARIANT_TRUE;
  EXPECT_EQ(admin->ValidateDataSourceMapping(mapping.Get(), &valid), E_INVALIDARG);
  EXPECT_TRUE(m_site.Server().Requests().empty());
  // Unlike creation, the check does not turn an empty database into a blank. A caller who means
  // the blank has to write it, as here. The empty data source is accepted.
  ASSERT_EQ(admin->ValidateDataSourceMapping(NewMapping(u"db1", u" ", u"reader", u"").Get(), &valid),
            S_OK);
  // A refused check leaves FALSE behind, as the refusal test below shows, so this TRUE comes from
  // the server's answer.
  EXPECT_EQ(valid, VARIANT_TRUE);
  ASSERT_EQ(admin->ValidateDataSourceMapping(NewMapping(u"db9", u"x", u"reader", u"").Get(), &valid),
            S_OK);
  EXPECT_EQ(valid, VARIANT_FALSE);
  // No datasourceName field goes out: a check is about the server, database and user.
  EXPECT_EQ(m_site.Server().Requests().back().fields,
            (NameValues{{"f", "json"}, {"serverName", "db9"}, {"databaseName", "x"},
                        {"userName", "reader"}}));

  // Deleting names no data source, so an empty one is fine.
  m_site.ClearLog();
  // The mapping was stored with a blank database. Deletion also sends a blank for an empty one, so
  // the two match.
  ASSERT_EQ(admin->DeleteDataSourceMapping(NewMapping(u"db1", u"", u"reader", u"").Get()), S_OK);
  requests = m_site.Server().Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/vdp/admin/datasources/deleteDatasourceMapping");
  EXPECT_EQ(requests[0].fields, (NameValues{{"f", "json"},
                                            {"serverName", "db1"},
                                            {"databaseName", " "},
                                            {"userName", "reader"}}));
  EXPECT_TRUE(Server(m_site).Mappings().empty());
  // The same complete mapping passes the argument checks again, but nothing is left to delete,
  // hence E_FAIL and not E_INVALIDARG.
  EXPECT_EQ(admin->DeleteDataSourceMapping(NewMapping(u"db1", u"", u"reader", u"").Get()), E_FAIL);
}

TEST_F(VDPAdminMappingsTest, IncompleteMappingsAreRefusedBeforeAnyRequest) {
  ComPtr<IVDPServerObjectAdmin> admin = Bind(m_site, Kind::MappingServer);
  struct Case {
    const char* what;
    ComPtr<IVDPDataSourceMappingInfo> mapping;
    bool create, remove, validate;  // whether each one refuses it
  };
  // Server and user are needed by all three operations, the data source by creation alone and the
  // database by the check alone. The order of the rows matters: the calls after the loop pick rows
  // 0 and 3 by index.
  const Case cases[] = {
      {"no data source", NewMapping(u"db1", u"d", u"u", u""), true, false, false},
      {"no server", NewMapping(u"", u"d", u"u", u"gis"), true, true, true},
      {"no user", NewMapping(u"db1", u"d", u"", u"gis"), true, true, true},
      {"no database", NewMapping(u"db1", u"", u"u", u"gis"), false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_site.ClearLog();
    // Starts as TRUE so that the FALSE expected after a refusal must have been written by the
    // call.
    VARIANT_BOOL valid = VARIANT_TRUE;
    // An operation that would accept the mapping is not called at all, because its request would
    // spoil the empty log expected at the end of the pass.
    if (c.create) {
      EXPECT_EQ(admin->CreateDataSourceMapping(c.mapping.Get()), E_INVALIDARG);
    }
    if (c.remove) {
      EXPECT_EQ(admin->DeleteDataSourceMapping(c.mapping.Get()), E_INVALIDARG);
    }
    if (c.validate) {
      EXPECT_EQ(admin->ValidateDataSourceMapping(c.mapping.Get(), &valid), E_INVALIDARG);
      EXPECT_EQ(valid, VARIANT_FALSE);
    }
    EXPECT_TRUE(m_site.Server().Requests().empty());
  }
  VARIANT_BOOL valid = VARIANT_FALSE;
  EXPECT_EQ(admin->CreateDataSourceMapping(nullptr), E_INVALIDARG);
  EXPECT_EQ(admin->DeleteDataSourceMapping(nullptr), E_INVALIDARG);
  EXPECT_EQ(admin->ValidateDataSourceMapping(nullptr, &valid), E_INVALIDARG);
  // Row 0 lacks just the data source, which a check does not need, so the missing result pointer
  // is what gets refused.
  EXPECT_EQ(admin->ValidateDataSourceMapping(cases[0].mapping.Get(), nullptr), E_POINTER);
  EXPECT_EQ(admin->GetDataSourceMappings(nullptr), E_POINTER);

  // The four mapping operations belong to a mapping server.
  ComPtr<IVDPServerObjectAdmin> other = Bind(m_site, Kind::DataSourceServer);
  IEnumVDPDataSourceMappingInfo* list = nullptr;
  EXPECT_EQ(other->GetDataSourceMappings(&list), E_UNEXPECTED);
  EXPECT_EQ(other->CreateDataSourceMapping(cases[3].mapping.Get()), E_UNEXPECTED);
  EXPECT_EQ(other->DeleteDataSourceMapping(cases[3].mapping.Get()), E_UNEXPECTED);
  // Row 3 has no database, which a mapping server answers with E_INVALIDARG. E_UNEXPECTED here
  // shows that the kind is tested before the arguments.
  EXPECT_EQ(other->ValidateDataSourceMapping(cases[3].mapping.Get(), &valid), E_UNEXPECTED);
  EXPECT_TRUE(m_site.Server().Requests().empty());
}

// A server of our own for the answers the test site does not give.
class VDPAdminRawAnswersTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterLibraryClasses(); }
  // The server type makes the object a mapping server, so the mapping operations get past the
  // check of the kind. Answers for other paths can be set before or after the bind, as long as
  // they precede the call that asks for them.
  ComPtr<IVDPServerObjectAdmin> Bind() {
    return BindToServer(m_server, R"({"currentVersion":11.1,"serverType":"Java VDP"})");
  }
  LocalHttpServer m_server;
};

TEST_F(VDPAdminRawAnswersTest, MappingListSkipsWhatIsNoObjectAndKeepsItsOrder) {
  // The number 7 is dropped without failing the list. The last entry lacks its database and user,
  // which then read as empty texts.
  m_server.Answer("/vdp/admin/datasources/listDatasourceMappings", 200,
                  R"([{"serverName":"a","databaseName":"d","userName":"u","datasourceName":"x"},
                      7,
                      {"serverName":"b","datasourceName":"y"}])");
  ComPtr<IVDPServerObjectAdmin> admin = Bind();
  ComPtr<IEnumVDPDataSourceMappingInfo> list;
  ASSERT_EQ(admin->GetDataSourceMappings(list.Put()), S_OK);
  ComPtr<IVDPDataSourceMappingInfo> first, second, end;
  ASSERT_EQ(list->Next(first.Put()), S_OK);
  ASSERT_EQ(list->Next(second.Put()), S_OK);
  EXPECT_EQ(list->Next(end.Put()), S_FALSE);
  EXPECT_EQ(Texts(first.Get()), (std::vector<std::u16string>{u"a", u"d", u"u", u"x"}));
  EXPECT_EQ(Texts(second.Get()), (std::vector<std::u16string>{u"b", u"", u"", u"y"}));
  // The mapping taken stays alive once the list is gone.
  list = nullptr;
  EXPECT_EQ(Texts(second.Get())[0], u"b");

  // An array inside an object does not count; the list must be the top-level value.
  m_server.Answer("/vdp/admin/datasources/listDatasourceMappings", 200, R"({"mappings":[]})");
  // Starts as a non-null junk value, so the null expected afterwards proves that the failing call
  // cleared it.
  IEnumVDPDataSourceMappingInfo* none = reinterpret_cast<IEnumVDPDataSourceMappingInfo*>(&none);
  EXPECT_EQ(admin->GetDataSourceMappings(&none), E_FAIL);  // no array
  EXPECT_EQ(none, nullptr);
}

TEST_F(VDPAdminRawAnswersTest, ValidationWithoutSuccessIsAnInvalidAnswerNotAFailure) {
  m_server.Answer("/vdp/admin/datasources/validateDatasourceMapping", 200, R"({})");
  ComPtr<IVDPServerObjectAdmin> admin = Bind();
  // TRUE beforehand, so an answer without a verdict has to be turned into FALSE by the call.
  VARIANT_BOOL valid = VARIANT_TRUE;
  EXPECT_EQ(admin->ValidateDataSourceMapping(NewMapping(u"a", u"d", u"u", u"").Get(), &valid),
            S_OK);
  EXPECT_EQ(valid, VARIANT_FALSE);
}

TEST_F(VDPAdminRawAnswersTest, LicenceWithoutEditionFails) {
  // The name stands at the top level and not inside "edition", so it must not be picked up.
  m_server.Answer("/vdp/admin/license", 200, R"({"name":"Standard"})");
  ComPtr<IVDPServerObjectAdmin> admin = Bind();
  Bstr name;
  // The cast holds because the object was created from the class id of VDPServerObjectAdmin. The
  // context belongs to it, so admin must outlive the call.
  EXPECT_EQ(static_cast<VDPServerObjectAdmin*>(admin.Get())
                ->Context()
                .GetLicenseInfo(nullptr, nullptr, name.Put(), nullptr),
            E_FAIL);
  EXPECT_FALSE(name.Get());
}

TEST_F(VDPAdminMappingsTest, LicenceOfEitherKindFillsWhatWasAskedFor) {
  for (const Kind kind : {Kind::MappingServer, Kind::DataSourceServer}) {
    SCOPED_TRACE(kind == Kind::MappingServer ? "mapping server" : "data source server");
    ComPtr<IVDPServerObjectAdmin> admin = Bind(m_site, kind);
    VDPRestAdminContext& context = ContextOf(admin.Get());
    VARIANT_BOOL canExpire = VARIANT_FALSE;
    Variant expiration;
    Bstr name, version;
    ASSERT_EQ(context.GetLicenseInfo(&canExpire, expiration.Put(), name.Put(), version.Put()),
              S_OK);
    EXPECT_EQ(canExpire, VARIANT_TRUE);
    EXPECT_EQ(name.View(), u"Standard");
    EXPECT_EQ(version.View(), u"11.1");
    ASSERT_EQ(expiration.vt, VT_DATE);
    // 1798761600000 ms after 1970-01-01 is 2027-01-01, day 46388 of the date scale.
    EXPECT_DOUBLE_EQ(expiration.date, 46388.0);
    const std::vector<RecordedRequest> requests = m_site.Server().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/vdp/admin/license");
    EXPECT_EQ(requests[0].fields, (NameValues{{"f", "json"}}));

    // Each out-pointer may be left out; members the edition lacks leave theirs as they were.
    Server(m_site).SetLicense({{"edition", {{"name", "Trial"}}}});
    Bstr onlyName;
    EXPECT_EQ(context.GetLicenseInfo(nullptr, nullptr, onlyName.Put(), nullptr), S_OK);
    EXPECT_EQ(onlyName.View(), u"Trial");
    // The Trial edition says nothing about expiry, so a call that wrote a default of FALSE would
    // be noticed.
    canExpire = VARIANT_TRUE;
    EXPECT_EQ(context.GetLicenseInfo(&canExpire, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(canExpire, VARIANT_TRUE);
    m_site.ClearLog();
    // With no place for any result the call is refused before a request is made.
    EXPECT_EQ(context.GetLicenseInfo(nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
    EXPECT_TRUE(m_site.Server().Requests().empty());
    // The next pass expects the Standard edition again, so the Trial one must be gone by then.
    m_site.Reset();
  }
  VDPRestAdminContext unbound;
  Bstr name;
  // One result is asked for, so the arguments are in order and the failure comes from the lack of
  // a connection.
  EXPECT_EQ(unbound.GetLicenseInfo(nullptr, nullptr, name.Put(), nullptr), E_FAIL);
}

TEST(VDPDataSourceMappingInfo, StartsEmptyAndCopiesItsTexts) {
  ComPtr<IVDPDataSourceMappingInfo> mapping =
      CreateByClsid<IVDPDataSourceMappingInfo>(CLSID_VDPDataSourceMappingInfo);
  ASSERT_TRUE(mapping);
  EXPECT_EQ(Texts(mapping.Get()), (std::vector<std::u16string>{u"", u"", u"", u""}));
  Bstr text(u"db1");
  ASSERT_EQ(mapping->put_ServerName(text.Get()), S_OK);
  // Replaces the caller's string after the setter has returned; the mapping must still read "db1".
  text = Bstr(u"changed");
  // A null text is accepted by a setter, whereas a getter refuses a null place for its result.
  ASSERT_EQ(mapping->put_UserName(nullptr), S_OK);
  EXPECT_EQ(Texts(mapping.Get())[0], u"db1");
  EXPECT_EQ(mapping->get_DatasourceName(nullptr), E_POINTER);
  EXPECT_FALSE(mapping.TryAs<ISupportErrorInfo>());
}

}  // namespace
}  // namespace ltv::test
