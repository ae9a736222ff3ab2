// Registered data items, their validation and the data-store configuration against the local
// test site: URLs, fields, the items read back, the validation messages and the version gate.
#include <cstdlib>

#include "LTVClient/model/IMeridonDataSpaceItem.h"
#include "LTVClient/model/IMeridonDataStoreConfiguration.h"
#include "LTVClient/siteadmin/IEnumMeridonDataSpaceItem.h"
#include "frame/EnumBSTR.h"
#include "siteadmin/SiteAdminTestSupport.h"
#include "support/AdminRootModule.h"
#include "support/SiteDataModule.h"
#include "support/TestCertificates.h"

namespace ltv::test {
namespace {

// Checks the data item, validation and data-store calls from the caller's side and from the
// site's. SetUp stores three items in the local site; a test then makes a call, reads the logged
// request back and compares the returned object, message or error text. NewItem builds items to
// send, Paths flattens an enumerator and ErrorText fetches the text behind a refusal. Several
// refusals are also expected to leave the request log empty. The data-store tests reuse the same
// fixture, in part with an admin object bound at a chosen site version.
class DataItemsTest : public SiteAdminTest {
 protected:
  SiteDataModule& Data() { return m_site.Module<SiteDataModule>(); }

  void SetUp() override {
    SiteAdminTest::SetUp();
    // The seeds carry what later tests lean on: references with a lone slash and an empty text to
    // be dropped, type texts in capitals, and an item below db1 that tells a parent search from an
    // ancestor search. Their number is built into the counts after registering (4) and
    // unregistering (2).
    Data().AddItem({{"path", "/fileShares/share1"},
                    {"type", "folder"},
                    {"id", "i1"},
                    {"clientPath", "/data/share1"},
                    {"references", {"/", "", "svc1"}},
                    {"info", {{"path", "/srv/share1"}, {"dataStorePath", "d1"}}}});
    Data().AddItem({{"path", "/enterpriseDatabases/db1"},
                    {"type", "EGDB"},
                    {"id", "i2"},
                    {"info",
                     {{"connectionString", "SERVER=s;PASSWORD=p"}, {"password", "secret"}}}});
    Data().AddItem({{"path", "/enterpriseDatabases/db1/sub"}, {"type", "NOSQL"}, {"id", "i3"}});
  }

  static ComPtr<IMeridonDataSpaceItem> NewItem(LONG type, const char16_t* path) {
    ComPtr<IMeridonDataSpaceItem> item =
        CreateByClsid<IMeridonDataSpaceItem>(CLSID_MeridonDataSpaceItem);
    item->put_Type(type);
    item->put_Path(Bstr(path).Get());
    return item;
  }

  static std::vector<std::string> Paths(IEnumMeridonDataSpaceItem* items) {
    std::vector<std::string> paths;
    ComPtr<IMeridonDataSpaceItem> item;
    while (items && items->Next(item.Put()) == S_OK) {
      Bstr path;
      item->get_Path(path.Put());
      paths.push_back(path.ToUtf8());
    }
    return paths;
  }

  static std::string ErrorText() {
    ComPtr<IErrorInfo> error;
    // S_FALSE, the answer when no error is pending, is a success code, so the test is for S_OK
    // itself. By COM's rules this call also clears the pending error, and a second one would find
    // nothing.
    if (GetErrorInfo(0, error.Put()) != S_OK || !error) return "";
    Bstr text;
    error->GetDescription(text.Put());
    return text.ToUtf8();
  }
};

TEST_F(DataItemsTest, FindsSendTheirFieldsAndReadTheItems) {
  using Find = HRESULT (*)(IMeridonServerObjectAdmin*, IEnumMeridonDataSpaceItem**);
  struct Case {
    const char* name;
    Find find;
    std::vector<std::string> fields;
    std::vector<std::string> paths;
  } cases[] = {
      {"parent",
       [](IMeridonServerObjectAdmin* a, IEnumMeridonDataSpaceItem** out) {
         return a->FindDataItemsByParent(Bstr(u"/enterpriseDatabases").Get(), out);
       },
       {"f=json", "parentPath=/enterpriseDatabases"},
       {"/enterpriseDatabases/db1"}},
      {"parent and type",
       [](IMeridonServerObjectAdmin* a, IEnumMeridonDataSpaceItem** out) {
         return a->FindDataItemsByParentAndType(Bstr(u"/fileShares").Get(), 1, out);
       },
       {"f=json", "parentPath=/fileShares", "types=folder"},
       {"/fileShares/share1"}},
      {"a type without a text sends no types",
       [](IMeridonServerObjectAdmin* a, IEnumMeridonDataSpaceItem** out) {
         // Type 9 has no text, so the types field is left out and the search is not narrowed,
         // where type 1 above sent types=folder.
         return a->FindDataItemsByParentAndType(Bstr(u"/fileShares").Get(), 9, out);
       },
       {"f=json", "parentPath=/fileShares"},
       {"/fileShares/share1"}},
      {"ancestor",
       [](IMeridonServerObjectAdmin* a, IEnumMeridonDataSpaceItem** out) {
         return a->FindDataItemsByAncestor(Bstr(u"/enterpriseDatabases").Get(), out);
       },
       {"f=json", "ancestorPath=/enterpriseDatabases"},
       {"/enterpriseDatabases/db1", "/enterpriseDatabases/db1/sub"}},
      {"ancestor and type",
       [](IMeridonServerObjectAdmin* a, IEnumMeridonDataSpaceItem** out) {
         // Type 3 goes out as egdb, but the stored item says EGDB and the site finds no match.
         // That yields the one case of an answer without items.
         return a->FindDataItemsByAncestorAndType(Bstr(u"/enterpriseDatabases").Get(), 3, out);
       },
       {"f=json", "ancestorPath=/enterpriseDatabases", "types=egdb"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_site.ClearLog();
    ComPtr<IEnumMeridonDataSpaceItem> items;
    ASSERT_EQ(c.find(m_admin.Get(), items.Put()), S_OK);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, Admin("/data/findItems/"));
    EXPECT_EQ(FieldsOf(requests[0]), c.fields);
    // An answer without items hands out no enumerator at all.
    EXPECT_EQ(items == nullptr, c.paths.empty());
    EXPECT_EQ(Paths(items.Get()), c.paths);
  }
}

TEST_F(DataItemsTest, FindByIdReadsTheItemsFields) {
  ComPtr<IMeridonDataSpaceItem> item;
  ASSERT_EQ(m_admin->FindDataItemById(Bstr(u"i1").Get(), item.Put()), S_OK);
  EXPECT_EQ(FieldsOf(Requests().at(0)), (std::vector<std::string>{"f=json", "id=i1"}));
  Bstr text;
  LONG type = -1;
  item->get_Type(&type);
  EXPECT_EQ(type, 1);
  item->get_ClientPath(text.Put());
  EXPECT_EQ(text.ToUtf8(), "/data/share1");
  ComPtr<IEnumBSTR> references;
  item->get_References(references.Put());
  // The seed lists a lone slash, an empty text and svc1; the first two are dropped on reading.
  EXPECT_EQ(Drain(references.Get()), std::vector<std::string>{"svc1"});
  ComPtr<IPropertySet> info;
  item->get_Info(info.Put());
  Variant value;
  ASSERT_EQ(info->GetProperty(Bstr(u"dataStorePath").Get(), value.Put()), S_OK);
  EXPECT_EQ(Utf8(value.bstrVal), "d1");

  // Type texts in capitals, and an id that names nothing.
  ASSERT_EQ(m_admin->FindDataItemById(Bstr(u"i3").Get(), item.Put()), S_OK);
  item->get_Type(&type);
  EXPECT_EQ(type, 5);
  EXPECT_EQ(m_admin->FindDataItemById(Bstr(u"none").Get(), item.Put()), E_FAIL);
  EXPECT_FALSE(item);
}

TEST_F(DataItemsTest, GetDataItemPutsThePathIntoTheUrlPerSegment) {
  ComPtr<IMeridonDataSpaceItem> item;
  ASSERT_EQ(m_admin->GetDataItem(Bstr(u"/fileShares/share1").Get(), item.Put()), S_OK);
  ASSERT_TRUE(item);
  Bstr id;
  item->get_Id(id.Put());
  EXPECT_EQ(id.ToUtf8(), "i1");
  auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The path is added with its own leading slash, which gives the double slash after items. This
  // address takes no closing slash, unlike the one for findItems.
  EXPECT_EQ(requests[0].path, Admin("/data/items//fileShares/share1"));
  EXPECT_EQ(FieldsOf(requests[0]), std::vector<std::string>{"f=json"});

  // A segment that would move the request elsewhere is refused before anything is sent.
  m_site.ClearLog();
  // Left in, the two dots would cancel fileShares and turn the address into that of an item called
  // config.
  EXPECT_EQ(m_admin->GetDataItem(Bstr(u"/fileShares/../config").Get(), item.Put()), E_INVALIDARG);
  EXPECT_TRUE(Requests().empty());
}

TEST_F(DataItemsTest, DecryptOverPlainHttpIsRefusedWithNothingSent) {
  ComPtr<IPropertySet> options;
  ASSERT_EQ(BqCreateInstance(CLSID_PropertySet, options.Put()), S_OK);
  options->SetProperty(Bstr(u"decrypt").Get(), Variant::FromBool(true));
  ComPtr<IMeridonDataSpaceItem> item;
  // The refusal comes from the client, as the empty log shows, and its text names HTTPS so that
  // the caller can tell what is needed.
  EXPECT_EQ(m_admin->GetDataItemWithOptions(Bstr(u"/enterpriseDatabases/db1").Get(),
                                            options.Get(), item.Put()),
            E_ACCESSDENIED);
  EXPECT_FALSE(item);
  EXPECT_TRUE(Requests().empty());
  EXPECT_NE(ErrorText().find("HTTPS"), std::string::npos);

  // "decrypt" given as a text is not set: the read goes out without it.
  options->SetProperty(Bstr(u"decrypt").Get(), Variant::FromString(u"true"));
  ASSERT_EQ(m_admin->GetDataItemWithOptions(Bstr(u"/enterpriseDatabases/db1").Get(),
                                            options.Get(), item.Put()),
            S_OK);
  EXPECT_EQ(FieldsOf(Requests().at(0)), std::vector<std::string>{"f=json"});
}

TEST_F(DataItemsTest, DecryptOverHttpsSendsTheFlag) {
  const std::string caFile = TestCertificates::Get().authority.certificate;
  // The variable holds for the whole process. It is set before the site and the admin object exist
  // and removed after the inner block has destroyed them, so that the TLS connection made in
  // between can find the test authority.
  ASSERT_EQ(setenv("LTV_CA_FILE", caFile.c_str(), 1), 0);
  {
    // The fixture's site is reached over plain HTTP, where decrypt is refused, so this test runs
    // its own site with a certificate and seeds it anew.
    LocalTestSite site(ServerTls::CaSigned);
    site.Module<SiteDataModule>().AddItem(
        {{"path", "/enterpriseDatabases/db1"}, {"type", "egdb"}, {"info", {{"password", "pw"}}}});
    ComPtr<IMeridonServerObjectAdmin> admin = BoundSiteAdmin(site.Url("/admin"));
    ASSERT_TRUE(admin);
    site.ClearLog();
    ComPtr<IPropertySet> options;
    ASSERT_EQ(BqCreateInstance(CLSID_PropertySet, options.Put()), S_OK);
    options->SetProperty(Bstr(u"decrypt").Get(), Variant::FromBool(true));
    // useHttps is an option for the client and is not sent: the fields below hold decrypt alone
    // beside f=json.
    options->SetProperty(Bstr(u"useHttps").Get(), Variant::FromBool(true));
    ComPtr<IMeridonDataSpaceItem> item;
    EXPECT_EQ(admin->GetDataItemWithOptions(Bstr(u"/enterpriseDatabases/db1").Get(),
                                            options.Get(), item.Put()),
              S_OK);
    const auto requests = site.Server().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].secure);
    EXPECT_EQ(FieldsOf(requests[0]), (std::vector<std::string>{"f=json", "decrypt=true"}));
    ASSERT_TRUE(item);
    ComPtr<IPropertySet> info;
    item->get_Info(info.Put());
    Variant password;
    ASSERT_EQ(info->GetProperty(Bstr(u"password").Get(), password.Put()), S_OK);
    EXPECT_EQ(Utf8(password.bstrVal), "pw");

    // Over HTTPS an item with a password may be edited.
    site.ClearLog();
    // The item still carries the password it was read with. Over plain HTTP an edit with a
    // password ends in E_ACCESSDENIED, as a later test checks.
    EXPECT_EQ(admin->EditDataItem(Bstr(u"db1").Get(), item.Get()), S_OK);
    ASSERT_EQ(site.Server().Requests().size(), 1u);
  }
  unsetenv("LTV_CA_FILE");
}

TEST_F(DataItemsTest, RegisterSendsTheItemsJsonForm) {
  // Type 9 has no text. An item being registered then sends an empty type member instead of
  // leaving it out, unlike the find calls.
  ComPtr<IMeridonDataSpaceItem> item = NewItem(9, u"/fileShares/new");
  item->put_Id(Bstr(u"n1").Get());
  // Detach takes the strings out of their Bstr owners, so this test has to free them itself. It
  // does so before RegisterDataItem runs, and r1 and r2 are still sent, so the item does not
  // depend on these raw strings.
  const BSTR references[] = {Bstr::FromUtf8("r1").Detach(), Bstr::FromUtf8("r2").Detach()};
  HeapArray<BSTR> list;
  for (BSTR r : references) list.InsertAt(r, list.Count());
  item->put_References(MakeObject<EnumBSTR>(list).Get());
  for (BSTR r : references) SysFreeString(r);
  ComPtr<IPropertySet> info;
  // A new item already has a property set, and changing it in place changes the item: no put_Info
  // follows.
  item->get_Info(info.Put());
  // Just the first letter of a property name is lowered for sending: ConnectionString becomes
  // connectionString and ABC becomes aBC.
  info->SetProperty(Bstr(u"ConnectionString").Get(), Variant::FromString(u"SERVER=s"));
  info->SetProperty(Bstr(u"ABC").Get(), Variant::FromInt32(7));

  ASSERT_EQ(m_admin->RegisterDataItem(item.Get()), S_OK);
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, Admin("/data/registerItem/"));
  ASSERT_EQ(requests[0].fields.size(), 2u);
  EXPECT_EQ(FieldsOf(requests[0])[0], "f=json");
  EXPECT_EQ(requests[0].fields[1].first, "item");
  const JsonValue sent = JsonValue::parse(requests[0].fields[1].second);
  EXPECT_EQ(sent, JsonValue::parse(R"({"path":"/fileShares/new","type":"","id":"n1",
      "clientPath":"","references":["r1","r2"],
      "info":{"connectionString":"SERVER=s","aBC":7}})"));
  EXPECT_EQ(Data().Items().size(), 4u);

  EXPECT_EQ(m_admin->RegisterDataItem(nullptr), E_POINTER);
}

TEST_F(DataItemsTest, UnregisterAlwaysForces) {
  ASSERT_EQ(m_admin->UnregisterDataItem(Bstr(u"/fileShares/share1").Get()), S_OK);
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, Admin("/data/unregisterItem/"));
  // The caller has no say in force: the call takes just the path, and force=true is added to it.
  EXPECT_EQ(FieldsOf(requests[0]),
            (std::vector<std::string>{"f=json", "itemPath=/fileShares/share1", "force=true"}));
  EXPECT_EQ(Data().Items().size(), 2u);
}

TEST_F(DataItemsTest, EditGoesToTheItemsCategoryAndRefusesOthers) {
  ComPtr<IMeridonDataSpaceItem> folder = NewItem(1, u"/fileShares/share1");
  ASSERT_EQ(m_admin->EditDataItem(Bstr(u"share1").Get(), folder.Get()), S_OK);
  auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, Admin("/data/items/fileShares/share1/edit"));

  for (LONG type : {0, 2, 4, 5}) {
    SCOPED_TRACE(type);
    m_site.ClearLog();
    EXPECT_EQ(m_admin->EditDataItem(Bstr(u"x").Get(), NewItem(type, u"/x").Get()), E_FAIL);
    EXPECT_TRUE(Requests().empty());
  }
  // The codes differ by cause: an empty name gives E_FAIL, a null item E_POINTER and a name with a
  // slash E_INVALIDARG, since the name has to be a single path segment.
  EXPECT_EQ(m_admin->EditDataItem(Bstr(u"").Get(), folder.Get()), E_FAIL);
  EXPECT_EQ(m_admin->EditDataItem(Bstr(u"x").Get(), nullptr), E_POINTER);
  EXPECT_EQ(m_admin->EditDataItem(Bstr(u"a/b").Get(), folder.Get()), E_INVALIDARG);
}

TEST_F(DataItemsTest, EditWithAPasswordOverPlainHttpIsRefused) {
  // A password may sit in a property of its own, here written with a capital, or inside the
  // connection string. There the encrypted form counts as well: SERVER=s;ENCRYPTED_PASSWORD=00ab
  // is refused.
  struct Case {
    const char16_t* name;
    Variant value;
  } cases[] = {{u"Password", Variant::FromString(u"p")},
               {u"connectionString", Variant::FromString(u"SERVER=s;ENCRYPTED_PASSWORD=00ab")}};
  for (const Case& c : cases) {
    ComPtr<IMeridonDataSpaceItem> database = NewItem(3, u"/enterpriseDatabases/db1");
    ComPtr<IPropertySet> info;
    database->get_Info(info.Put());
    info->SetProperty(Bstr(c.name).Get(), c.value);
    m_site.ClearLog();
    EXPECT_EQ(m_admin->EditDataItem(Bstr(u"db1").Get(), database.Get()), E_ACCESSDENIED);
    EXPECT_TRUE(Requests().empty());
    EXPECT_NE(ErrorText().find("HTTPS"), std::string::npos);
  }
}

TEST_F(DataItemsTest, ComputeTotalRefCountReadsTheCount) {
  Data().SetTotalRefCount(12);
  LONG count = 0;
  ASSERT_EQ(m_admin->ComputeTotalRefCount(Bstr(u"/fileShares/share1").Get(), &count), S_OK);
  EXPECT_EQ(count, 12);
  EXPECT_EQ(FieldsOf(Requests().at(0)),
            (std::vector<std::string>{"f=json", "itemPath=/fileShares/share1"}));
  EXPECT_EQ(Requests().at(0).path, Admin("/data/computeTotalRefCount/"));
}

TEST_F(DataItemsTest, ValidationReportsBecomeOneMessage) {
  struct Case {
    // A status at the top level makes the answer valid whatever its text, as the second case
    // shows. Without one the data counts as invalid, and the machines list, if there is one,
    // supplies the message.
    const char* answer;
    VARIANT_BOOL valid;
    // Tells a null message from an empty one: null goes with a valid answer, while an invalid one
    // gets a text even when there is nothing to report.
    bool hasMessage;
    // Machines are reported if their status is error, in either letter case, and of their items
    // just the failed ones. /p/a is shortened to its last segment, so the first report reads
    // "Machine: m1 [a: x, b: y]". An empty machine name becomes "no machine name", a missing item
    // name stays empty, and the tab and line break in the message y, z, w turn into spaces. An
    // error machine without dataItems gives a fixed sentence.
    const char* message;
  } cases[] = {
      {R"({"status":"success"})", VARIANT_TRUE, false, ""},
      {R"({"status":"anything"})", VARIANT_TRUE, false, ""},
      {R"({})", VARIANT_FALSE, true, ""},
      {R"({"machines":[{"status":"error","machine":"m1","dataItems":[
          {"dataItem":"/p/a","validationState":"FAILED","message":"x"},
          {"dataItem":"/p/c","validationState":"SUCCESS","message":"ok"},
          {"dataItem":"/p/b","validationState":"failed","message":"y"}]}]})",
       VARIANT_FALSE, true, "Machine: m1 [a: x, b: y]"},
      {R"({"machines":[
          {"status":"ERROR","machine":"m1","dataItems":[{"dataItem":"a","validationState":"FAILED","message":"x"}]},
          {"status":"ok","machine":"m3","dataItems":[{"dataItem":"c","validationState":"FAILED","message":"z"}]},
          {"status":"error","machine":"","dataItems":[{"validationState":"FAILED","message":"y\tz\nw"}]}]})",
       VARIANT_FALSE, true, "Machine: m1 [a: x],  Machine: no machine name [: y z w]"},
      {R"({"machines":[{"status":"error","machine":"m1"}]})", VARIANT_FALSE, true,
       "No data items for machine in server validation report."},
      {R"({"machines":[{"status":"error","machine":"m1","dataItems":[
          {"dataItem":"a","validationState":"SUCCESS"}]}]})",
       VARIANT_FALSE, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Data().SetValidationAnswer(c.answer);
    m_site.ClearLog();
    VARIANT_BOOL valid = VARIANT_TRUE;
    Bstr message;
    // The call succeeds for invalid data too: the HRESULT says that the report was read, and valid
    // holds the verdict.
    ASSERT_EQ(m_admin->ValidateAllDataItems(&valid, message.Put()), S_OK);
    EXPECT_EQ(valid, c.valid);
    EXPECT_EQ(message.Get() != nullptr, c.hasMessage);
    EXPECT_EQ(message.ToUtf8(), c.message);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, Admin("/data/validateAllDataItems/"));
    EXPECT_EQ(FieldsOf(requests[0]), std::vector<std::string>{"f=json"});
  }
}

TEST_F(DataItemsTest, ValidateDataItemSendsTheItem) {
  VARIANT_BOOL valid = VARIANT_FALSE;
  Bstr message;
  // No validation answer is set in this test, so the site module's own default decides, and it is
  // read as valid.
  ASSERT_EQ(m_admin->ValidateDataItem(NewItem(1, u"/fileShares/share1").Get(), &valid,
                                      message.Put()),
            S_OK);
  EXPECT_EQ(valid, VARIANT_TRUE);
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, Admin("/data/validateDataItem/"));
  ASSERT_EQ(requests[0].fields.size(), 2u);
  EXPECT_EQ(JsonValue::parse(requests[0].fields[1].second).at("type"), "folder");

  // A null item is E_INVALIDARG here, where RegisterDataItem and EditDataItem return E_POINTER. A
  // null result pointer gives E_POINTER.
  EXPECT_EQ(m_admin->ValidateDataItem(nullptr, &valid, message.Put()), E_INVALIDARG);
  EXPECT_EQ(m_admin->ValidateDataItem(NewItem(1, u"/x").Get(), nullptr, message.Put()), E_POINTER);
  EXPECT_EQ(m_admin->ValidateAllDataItems(&valid, nullptr), E_POINTER);
}

// Inherits the data item fixture and its site. An admin object bound at a version talks to that
// same m_site, so Data() and Requests() serve these tests unchanged.
class DataStoreConfigurationTest : public DataItemsTest {
 protected:
  ComPtr<IMeridonServerObjectAdmin> AdminAtVersion(const char* version) {
    return BoundSiteAdminAtVersion(m_site, version);
  }
};

TEST_F(DataStoreConfigurationTest, ASiteOf10_1IsNotAsked) {
  // The site would answer true if asked. The variable block also starts as true, so reading false
  // shows a default configuration made without the site.
  Data().SetConfigAnswer(R"({"blockDataCopy":true})");
  ComPtr<IMeridonServerObjectAdmin> admin = AdminAtVersion("10.1");
  ASSERT_TRUE(admin);
  ComPtr<IMeridonDataStoreConfiguration> configuration;
  ASSERT_EQ(admin->GetDataStoreConfiguration(configuration.Put()), S_OK);
  VARIANT_BOOL block = VARIANT_TRUE;
  configuration->get_BlockDataCopy(&block);
  EXPECT_EQ(block, VARIANT_FALSE);
  EXPECT_TRUE(Requests().empty());
}

TEST_F(DataStoreConfigurationTest, ANewerSiteIsAskedAndItsAnswerRead) {
  ComPtr<IMeridonServerObjectAdmin> admin = AdminAtVersion("10.2");
  ASSERT_TRUE(admin);
  // The boolean true and the text TRUE both set the flag. Another text, false or a missing member
  // reads as false without an error.
  struct Case {
    const char* answer;
    VARIANT_BOOL block;
  } cases[] = {{R"({"blockDataCopy":true})", VARIANT_TRUE},
               {R"({"blockDataCopy":"TRUE"})", VARIANT_TRUE},
               {R"({"blockDataCopy":"yes"})", VARIANT_FALSE},
               {R"({"blockDataCopy":false})", VARIANT_FALSE},
               {R"({})", VARIANT_FALSE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Data().SetConfigAnswer(c.answer);
    m_site.ClearLog();
    ComPtr<IMeridonDataStoreConfiguration> configuration;
    ASSERT_EQ(admin->GetDataStoreConfiguration(configuration.Put()), S_OK);
    VARIANT_BOOL block = VARIANT_FALSE;
    configuration->get_BlockDataCopy(&block);
    EXPECT_EQ(block, c.block);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, Admin("/data/config/"));
  }
}

TEST_F(DataStoreConfigurationTest, UpdateSendsTheConfiguration) {
  ComPtr<IMeridonDataStoreConfiguration> configuration =
      CreateByClsid<IMeridonDataStoreConfiguration>(CLSID_MeridonDataStoreConfiguration);
  configuration->put_BlockDataCopy(VARIANT_TRUE);
  ASSERT_EQ(m_admin->UpdateDataStoreConfiguration(configuration.Get()), S_OK);
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, Admin("/data/config/update/"));
  // The configuration travels as JSON text in a single field, and the site then holds that same
  // text as its own answer.
  EXPECT_EQ(FieldsOf(requests[0]),
            (std::vector<std::string>{"f=json", R"(datastoreConfig={"blockDataCopy":true})"}));
  EXPECT_EQ(Data().ConfigAnswer(), R"({"blockDataCopy":true})");
  EXPECT_EQ(m_admin->UpdateDataStoreConfiguration(nullptr), E_INVALIDARG);
}

}  // namespace
}  // namespace ltv::test
