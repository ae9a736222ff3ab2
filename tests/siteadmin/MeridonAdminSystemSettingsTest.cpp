// The configuration store, log settings and system properties against the local site's log; a
// connection string with a password goes only over https.
#include <string>
#include <vector>

#include "LTVClient/model/IMeridonServerConfigStore.h"
#include "LTVClient/model/IMeridonServerLicense.h"
#include "LTVClient/model/IMeridonServerLicenseItem.h"
#include "LTVClient/model/IMeridonServerLogSettings.h"
#include "LTVClient/siteadmin/IEnumMeridonServerLicenseItem.h"
#include "SiteAdminTestSupport.h"
#include "frame/JsonMembers.h"
#include "siteadmin/MeridonRestAdminContext.h"
#include "support/SiteSystemModule.h"
#include "support/TestCertificates.h"

namespace ltv::test {
namespace {

// Each test calls the admin and checks two sides: the form fields the site received and the values
// read from the object handed out. Several of them compare with a freshly created object, because
// a member the answer lacks leaves the object's own default in place.
class MeridonSystemSettingsTest : public SiteAdminTest {
 protected:
  // Lets a test replace the body the site gives at one path, for answers that the site would not
  // send by itself.
  SiteSystemModule& System() { return m_site.Module<SiteSystemModule>(); }

  // Sets the type and the connection string, the two values an edit sends. The class text is left
  // alone, and the edit form has no field for it.
  ComPtr<IMeridonServerConfigStore> Store(LONG type, const char16_t* connectionString) {
    ComPtr<IMeridonServerConfigStore> store;
    EXPECT_EQ(BqCreateInstance(CLSID_MeridonServerConfigStore, store.Put()), S_OK);
    store->put_Type(type);
    store->put_ConnectionString(Bstr(connectionString).Get());
    return store;
  }
};

TEST_F(MeridonSystemSettingsTest, TheConfigurationStoreIsReadAndChanged) {
  ComPtr<IMeridonServerConfigStore> store;
  ASSERT_EQ(m_admin->GetConfigStore(store.Put()), S_OK);
  // Starts at -1 so that the 0 checked next must have come from the read. 0 is the type that an
  // edit sends as "FILESYSTEM".
  LONG type = -1;
  Bstr text;
  store->get_Type(&type);
  EXPECT_EQ(type, 0);
  store->get_ConnectionString(text.Put());
  EXPECT_EQ(Utf8(text.Get()), "/srv/site/config-store");
  store->get_Class(text.Put());
  EXPECT_EQ(Utf8(text.Get()), "com.site.FileStore");

  ASSERT_EQ(m_admin->EditConfigStore(Store(0, u"/srv/new-store").Get()), S_OK);
  // Type 3 has no text. The edit still goes out, with an empty "type" field, so the client leaves
  // it to the site to judge the value.
  ASSERT_EQ(m_admin->EditConfigStore(Store(3, u"/srv/other").Get()), S_OK);
  // The log is not cleared between the three calls, so the indexes follow their order: the read is
  // 0 and the edits are 1 and 2.
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, Admin("/system/configstore/"));
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].path, Admin("/system/configstore/edit/"));
  // The "move=on" field is sent without the caller having asked for it through the store object.
  EXPECT_EQ(FieldsOf(requests[1]), (std::vector<std::string>{"f=json", "type=FILESYSTEM",
                                                             "connectionString=/srv/new-store",
                                                             "move=on"}));
  EXPECT_EQ(FieldsOf(requests[2])[1], "type=");
}

TEST_F(MeridonSystemSettingsTest, StoreTypeTextsRead) {
  ComPtr<IMeridonServerConfigStore> fresh = Store(-7, u"");
  // The -7 is a mark of this test for "as a new object has it" and is swapped for the real default
  // in the last check. "filesystem" in small letters still gives 0, while "DATABASE" is not a
  // known text and sets nothing.
  for (const auto& [answer, expected] : std::vector<std::pair<const char*, LONG>>{
           {R"({"type":"filesystem"})", 0}, {R"({"type":"DATABASE"})", -7}}) {
    SCOPED_TRACE(answer);
    System().SetAnswer(Admin("/system/configstore/"), answer);
    ComPtr<IMeridonServerConfigStore> store;
    ASSERT_EQ(m_admin->GetConfigStore(store.Put()), S_OK);
    // A new object is the measure for the unknown text, so the test does not fix the default type
    // as a number.
    ComPtr<IMeridonServerConfigStore> blank;
    BqCreateInstance(CLSID_MeridonServerConfigStore, blank.Put());
    LONG type = -1;
    LONG blankType = -1;
    store->get_Type(&type);
    blank->get_Type(&blankType);
    EXPECT_EQ(type, expected == -7 ? blankType : expected);
  }
}

TEST_F(MeridonSystemSettingsTest, APasswordInTheConnectionStringIsRefusedOverPlainHttp) {
  // The three strings spell the member differently: "PASSWORD", "pwd" in small letters and
  // "ENCRYPTED_PASSWORD". An encrypted password is refused over plain http just like a readable
  // one.
  for (const char16_t* connection :
       {u"SERVER=db;USER=site;PASSWORD=secret", u"server=db;pwd=secret",
        u"SERVER=db;ENCRYPTED_PASSWORD=00ab"}) {
    EXPECT_EQ(m_admin->EditConfigStore(Store(1, connection).Get()), E_ACCESSDENIED);
  }
  // The refusal comes before sending, so the connection string has not left the client by the time
  // E_ACCESSDENIED is returned.
  EXPECT_TRUE(Requests().empty());
  ComPtr<IErrorInfo> error;
  // GetErrorInfo takes the thread's error object away, so this can be read once. It is the one
  // left by the last of the three refusals.
  ASSERT_EQ(GetErrorInfo(0, error.Put()), S_OK);
  Bstr text;
  error->GetDescription(text.Put());
  EXPECT_NE(Utf8(text.Get()).find("https"), std::string::npos);
}

// The counterpart of the plain http test. It brings its own site, because the connection must run
// over TLS here.
TEST(MeridonSystemSettingsHttps, APasswordInTheConnectionStringGoesOverHttps) {
  RegisterLibraryClasses();
  LocalTestSite site(ServerTls::CaSigned);
  // The authority's certificate is passed along because the site's certificate is signed by that
  // test authority, which a client would not know by itself.
  ComPtr<IMeridonServerObjectAdmin> admin =
      BoundSiteAdmin(site.Url("/admin"), TestCertificates::Get().authority.certificate);
  ASSERT_TRUE(admin);
  site.ClearLog();
  ComPtr<IMeridonServerConfigStore> store;
  ASSERT_EQ(BqCreateInstance(CLSID_MeridonServerConfigStore, store.Put()), S_OK);
  store->put_Type(0);
  store->put_ConnectionString(Bstr(u"SERVER=db;PASSWORD=secret").Get());
  ASSERT_EQ(admin->EditConfigStore(store.Get()), S_OK);
  const auto requests = site.Server().Requests();
  ASSERT_EQ(requests.size(), 1u);
  // Checks on the site's side that the request arrived over TLS, and the next line that the
  // connection string arrived unchanged.
  EXPECT_TRUE(requests[0].secure);
  EXPECT_EQ(requests[0].Field("connectionString"), "SERVER=db;PASSWORD=secret");
}

TEST_F(MeridonSystemSettingsTest, LogSettingsAreReadAndSentWithLevelTexts) {
  ComPtr<IMeridonServerLogSettings> settings;
  ASSERT_EQ(m_admin->GetLogSettings(settings.Put()), S_OK);
  LONG level = -1;
  LONG size = -1;
  LONG age = -1;
  Bstr dir;
  settings->get_LogLevel(&level);
  settings->get_MaxFileSize(&size);
  settings->get_MaxLogFileAge(&age);
  settings->get_LogDir(dir.Put());
  EXPECT_EQ(level, 2);
  EXPECT_EQ(size, 100);
  EXPECT_EQ(age, 90);
  EXPECT_EQ(Utf8(dir.Get()), "/srv/site/logs");

  struct Case {
    LONG level;
    const char* text;
  } cases[] = {{4, "FINE"}, {0, "OFF"}, {6, "DEBUG"}, {9, "INFO"}, {-1, "INFO"}};
  // The number is turned into a text for the form: 4 becomes "FINE", 0 "OFF" and 6 "DEBUG". A
  // number outside the known levels is not refused but sent as "INFO", as 9 and -1 show.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    m_site.ClearLog();
    // The object from the read above is changed and sent again in each round, which is why the log
    // directory in the form is the one the site gave.
    settings->put_LogLevel(c.level);
    settings->put_MaxLogFileAge(30);
    ASSERT_EQ(m_admin->EditLogSettings(settings.Get()), S_OK);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, Admin("/logs/settings/edit/"));
    // The maximum file size is read from the site but has no field in this form, so changing it on
    // the object would not reach the site.
    EXPECT_EQ(FieldsOf(requests[0]),
              (std::vector<std::string>{"f=json", "logDir=/srv/site/logs",
                                        std::string("logLevel=") + c.text, "maxLogFileAge=30"}));
  }
}

TEST_F(MeridonSystemSettingsTest, LogSettingsAnswersRead) {
  ComPtr<IMeridonServerLogSettings> blank;
  ASSERT_EQ(BqCreateInstance(CLSID_MeridonServerLogSettings, blank.Put()), S_OK);
  // Kept for the cases marked -2, where the answer sets no level.
  LONG blankLevel = -1;
  blank->get_LogLevel(&blankLevel);
  struct Case {
    const char* answer;
    LONG level;  // -2: as a new object has it
    const char* dir;
  } cases[] = {
      {R"({"logLevel":"DEBUG","logDir":"/outside"})", -2, ""},
      {R"({"settings":{"logLevel":"LOUD","logDir":"/l"}})", 3, "/l"},
      {R"({"settings":{"logLevel":"verbose","logDir":""}})", 5, ""},
      {R"({"settings":{"logLevel":""}})", -2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    System().SetAnswer(Admin("/logs/settings/"), c.answer);
    ComPtr<IMeridonServerLogSettings> settings;
    ASSERT_EQ(m_admin->GetLogSettings(settings.Put()), S_OK);
    LONG level = -1;
    Bstr dir;
    settings->get_LogLevel(&level);
    settings->get_LogDir(dir.Put());
    EXPECT_EQ(level, c.level == -2 ? blankLevel : c.level);
    EXPECT_EQ(Utf8(dir.Get()), c.dir);
  }
}

TEST_F(MeridonSystemSettingsTest, SystemPropertiesAreReplacedAndRead) {
  ComPtr<IPropertySet> properties;
  ASSERT_EQ(BqCreateInstance(CLSID_PropertySet, properties.Put()), S_OK);
  // The name is set with a capital W, while the form and the later read use "webContextURL". The
  // update puts the name into the site's spelling before sending it.
  properties->SetProperty(Bstr(u"WebContextURL").Get(), Variant::FromString(u"https://maps/site"));
  ASSERT_EQ(m_sixth->UpdateSystemProperties(properties.Get()), S_OK);
  ComPtr<IPropertySet> read;
  ASSERT_EQ(m_sixth->GetSystemProperties(read.Put()), S_OK);
  Variant url;
  ASSERT_EQ(read->GetProperty(Bstr(u"webContextURL").Get(), url.Put()), S_OK);
  ASSERT_EQ(url.vt, VT_BSTR);
  EXPECT_EQ(Utf8(url.bstrVal), "https://maps/site");
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, Admin("/system/properties/update/"));
  // The whole set travels as one JSON object in the single field "properties", not as a form field
  // for each property.
  EXPECT_EQ(FieldsOf(requests[0]),
            (std::vector<std::string>{"f=json", R"(properties={"webContextURL":"https://maps/site"})"}));
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].path, Admin("/system/properties/"));
  // A null set to send is E_INVALIDARG, while a null out pointer is E_POINTER.
  EXPECT_EQ(m_sixth->UpdateSystemProperties(nullptr), E_INVALIDARG);
  EXPECT_EQ(m_sixth->GetSystemProperties(nullptr), E_POINTER);
}

TEST_F(MeridonSystemSettingsTest, TheSecurityConfigurationIsAskedWithAPost) {
  // Gives the site a value that can be recognised in the answer below.
  m_site.SetPortalSecretKey("key-1");
  ComPtr<IJsonObject> config;
  ASSERT_EQ(m_admin->GetSecurityConfig(config.Put()), S_OK);
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, Admin("/security/config/"));
  EXPECT_EQ(FieldsOf(requests[0]), std::vector<std::string>{"f=json"});
  // The answer is handed over as the site sent it.
  Bstr key;
  // The key lies one level down, inside "portalProperties", so finding it shows that nested
  // objects arrive too.
  EXPECT_TRUE(detail::FindString(detail::FindObject(config.Get(), u"portalProperties").Get(),
                                 u"portalSecretKey", key));
  EXPECT_EQ(Utf8(key.Get()), "key-1");
  m_site.ClearLog();
  EXPECT_EQ(m_admin->GetSecurityConfig(nullptr), E_POINTER);
  EXPECT_TRUE(Requests().empty());
}

// A success without an answer object is a success with nothing handed out; a body the request
// component refuses is its failure, with its text.
TEST_F(MeridonSystemSettingsTest, TheSecurityConfigurationIsTheRequestsResult) {
  struct Case {
    const char* body;
    HRESULT expected;
  };
  // "[]" is valid JSON but not an object, so the call succeeds with nothing to hand out. A caller
  // must therefore check the pointer as well as the result.
  const Case cases[] = {
      {"[]", S_OK},
      {"", platform::E_HTTP_ENDPOINT_UNSUPPORTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    m_site.AdminRoot().SetSecurityConfigBody(c.body);
    m_site.ClearLog();
    // Removes an error text that an earlier call may have left on this thread, which would
    // otherwise be taken for this call's own.
    SetErrorInfo(0, nullptr);
    ComPtr<IJsonObject> config;
    EXPECT_EQ(m_admin->GetSecurityConfig(config.Put()), c.expected);
    EXPECT_FALSE(config);
    EXPECT_EQ(Requests().size(), 1u);
    // Ties the two together: a text is there exactly when the call failed.
    EXPECT_EQ(TakeThreadError().description.empty(), SUCCEEDED(c.expected));
  }
}

// An admin that was created but not bound returns a code of its own for both directions, different
// from the codes for bad arguments.
TEST(MeridonSystemSettingsUnbound, SystemPropertiesWaitForABoundSite) {
  RegisterLibraryClasses();
  ComPtr<IServerObjectAdmin6> admin = CreateByClsid<IServerObjectAdmin6>(CLSID_MeridonServerObjectAdmin);
  ASSERT_TRUE(admin);
  ComPtr<IPropertySet> read;
  // The cast is needed because the unsigned literal has its top bit set and HRESULT is a signed
  // type.
  EXPECT_EQ(admin->GetSystemProperties(read.Put()), static_cast<HRESULT>(0x8000000AU));
  // The read hands out a property set even though it does not succeed, and the count below shows
  // that it is empty.
  ASSERT_TRUE(read);
  LONG count = -1;
  read->get_Count(&count);
  EXPECT_EQ(count, 0);
  ComPtr<IPropertySet> properties;
  ASSERT_EQ(BqCreateInstance(CLSID_PropertySet, properties.Put()), S_OK);
  EXPECT_EQ(admin->UpdateSystemProperties(properties.Get()), static_cast<HRESULT>(0x8000000AU));
}

}  // namespace
}  // namespace ltv::test

namespace ltv::test {
namespace {

// The licence read is an operation of the request context, kept by its holder.
class MeridonSiteLicenseTest : public ::testing::Test {
 protected:
  // The order matters: the classes are registered before objects are created by CLSID, the
  // requester is built from the properties, and the context is bound with both. The log is cleared
  // last so that the tests count only their own requests.
  void SetUp() override {
    RegisterLibraryClasses();
    ComPtr<IPropertySet> properties;
    ASSERT_EQ(BqCreateInstance(CLSID_PropertySet, properties.Put()), S_OK);
    properties->SetProperty(
        Bstr(u"adminUrl").Get(),
        Variant::FromString(platform::Utf8ToUtf16(m_site.Url("/admin")).c_str()));
    ComPtr<IRestRequester> requester;
    ASSERT_EQ(CreateRequester(properties.Get(), requester), S_OK);
    ASSERT_EQ(m_context.BindConnection(
                  MakeObject<BindingConnection>(requester.Get(), properties.Get()).Get()),
              S_OK);
    // The tests still reach the site after this, so a licence read does not depend on the
    // connection object being remembered.
    m_context.ForgetConnection();
    m_site.ClearLog();
  }
  static std::string NameOf(IMeridonServerLicenseItem* item) {
    Bstr name;
    if (item) item->get_Name(name.Put());
    return Utf8(name.Get());
  }
  // The names of the licence's edition, level and data feature items, "-" for one it lacks.
  static std::vector<std::string> ItemNames(IMeridonServerLicense* license) {
    // The getters' results are not checked. A pointer that stays null is what marks an item the
    // licence lacks, and it becomes "-" in the list.
    ComPtr<IMeridonServerLicenseItem> items[3];
    license->get_Edition(items[0].Put());
    license->get_Level(items[1].Put());
    license->get_DataFeature(items[2].Put());
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(item ? NameOf(item.Get()) : "-");
    return names;
  }

  // Declared before the context, so it is destroyed after it: the site is still running while the
  // context goes away.
  LocalTestSite m_site;
  MeridonRestAdminContext m_context;
};

TEST_F(MeridonSiteLicenseTest, TheLicenceItemsAreReadAndTheObjectIsKept) {
  KeptSiteLicense kept;
  ComPtr<IMeridonServerLicense> first;
  ComPtr<IMeridonServerLicense> second;
  ASSERT_EQ(kept.Get(m_context, first.Put()), S_OK);
  ASSERT_EQ(kept.Get(m_context, second.Put()), S_OK);
  ASSERT_TRUE(first);
  // Here the object itself is kept, so both callers share one licence. This differs from
  // configurations and statistics, where the answer is kept and a second read gives a new object.
  EXPECT_EQ(first.Get(), second.Get());
  const auto requests = m_site.Server().Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/admin/system/licenses/");
  EXPECT_EQ(FieldsOf(requests[0]), std::vector<std::string>{"f=json"});

  // The site's licence has no data feature, so its place holds "-" while the edition and the level
  // have names.
  EXPECT_EQ(ItemNames(first.Get()), (std::vector<std::string>{"Standard", "Advanced", "-"}));
  ComPtr<IMeridonServerLicenseItem> edition;
  first->get_Edition(edition.Put());
  ASSERT_TRUE(edition);
  Variant expiration;
  edition->get_Expiration(expiration.Put());
  ASSERT_EQ(expiration.vt, VT_R8);
  // The number is handed over as a double. It is a whole number well below 2^53, so the comparison
  // is exact.
  EXPECT_EQ(expiration.dblVal, 1893456000000.0);
  ComPtr<IEnumMeridonServerLicenseItem> extensions;
  ASSERT_EQ(first->get_Extensions(extensions.Put()), S_OK);
  std::vector<std::string> names;
  ComPtr<IMeridonServerLicenseItem> item;
  while (extensions->Next(item.Put()) == S_OK) names.push_back(NameOf(item.Get()));
  // The extensions come in this order, and the loop above ends at the first result other than
  // S_OK.
  EXPECT_EQ(names, (std::vector<std::string>{"Network", "3D"}));
}

TEST_F(MeridonSiteLicenseTest, ALicenceWithoutExtensionsHasOnlyWhatItNames) {
  m_site.Module<SiteSystemModule>().SetAnswer("/admin/system/licenses/",
                                              R"({"edition":{"name":"Standard"}})");
  ComPtr<IMeridonServerLicense> license;
  // Called directly and not through a KeptSiteLicense, since this test is about reading one
  // answer.
  ASSERT_EQ(ReadSiteLicense(m_context, license.Put()), S_OK);
  ASSERT_TRUE(license);
  EXPECT_EQ(ItemNames(license.Get()), (std::vector<std::string>{"Standard", "-", "-"}));
  ComPtr<IEnumMeridonServerLicenseItem> extensions;
  ASSERT_EQ(license->get_Extensions(extensions.Put()), S_OK);
  ComPtr<IMeridonServerLicenseItem> item;
  // A licence without extensions still gives an enumerator, just one with nothing in it. A caller
  // can start its loop without checking for null.
  EXPECT_EQ(extensions->Next(item.Put()), S_FALSE);
}

TEST_F(MeridonSiteLicenseTest, AFailedReadIsAskedAgainAndHandsOutNothing) {
  m_site.Module<SiteSystemModule>().SetAnswer("/admin/system/licenses/", "not json");
  KeptSiteLicense kept;
  ComPtr<IMeridonServerLicense> license;
  // A body that is not JSON gives S_OK with no licence, so the result alone does not tell whether
  // there is one. The holder must not keep this empty outcome.
  EXPECT_EQ(kept.Get(m_context, license.Put()), S_OK);
  EXPECT_FALSE(license);
  // The null out pointer is refused before a request goes out, which the count at the end of the
  // test confirms.
  EXPECT_EQ(ReadSiteLicense(m_context, nullptr), E_FAIL);
  // Puts the site's usual answer back, so the same holder can succeed on its next try.
  m_site.Module<SiteSystemModule>().Reset();
  EXPECT_EQ(kept.Get(m_context, license.Put()), S_OK);
  EXPECT_TRUE(license);
  // One request for each of the two Get calls: the failed one was not kept, and the refused read
  // added none.
  EXPECT_EQ(m_site.Server().Requests().size(), 2u);
}

}  // namespace
}  // namespace ltv::test
