// In-server connection names from the server environment and hosted-portal connection names from
// the portal sign-in state, with every error text.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "ConnectionTestSupport.h"
#include "LTVClient/Clsids.h"
#include "LTVClient/connection/IEnumLTVServerConnectionName.h"
#include "LTVClient/connection/ILTVServerConnectionFactory3.h"
#include "LTVClient/connection/ILTVServerConnectionFactoryImpl3.h"
#include "LTVClient/connection/ILTVServerConnectionName.h"
#include "connection/UserInterfaceGate.h"
#include "frame/ComObject.h"
#include "platform/core/HxCoreUtil.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/IProxyCredentialsStore.h"
#include "platform/http/PortalSignIn.h"
#include "support/LibraryClasses.h"
#include "support/TestServerEnvironment.h"

namespace ltv::test {
namespace {

// Checks the connection names that the factory makes from its surroundings: one for in-server use,
// built from the entries of an installed server environment, and one for the portal the user is
// signed in to. Both depend on state outside the factory, namely the environment, the sign-in
// settings, the user-interface gate, the proxy credentials store and the thread's error object. A
// test installs that state first, then calls the factory, then reads the name's property set or
// the error text. The fixture replaces the gate with one that answers from a field, and its
// TearDown undoes what the tests installed.
class FixedGate final : public detail::UserInterfaceGate {
 public:
  HRESULT MayShowUserInterface(bool& outMayShow) override {
    outMayShow = mayShow;
    return S_OK;
  }
  // Returns at once without opening a box, so a test run cannot hang waiting for a click.
  int MessageBox(const char16_t*, const char16_t*, UINT) override { return -1; }
  bool mayShow = true;
};

// GetErrorInfo takes the error object away from the thread, so a second call without a new failure
// gives an empty text. With no object set it returns S_FALSE, which is why the test is for S_OK
// and not for success in general.
platform::String ErrorText() {
  ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.Put()) != S_OK || !info) return platform::String();
  Bstr description;
  info->GetDescription(description.Put());
  return description.ToString();
}

std::u16string TextIn(IPropertySet* set, const char16_t* key) {
  Variant value;
  if (!HasProperty(set, key, &value) || value.vt != VT_BSTR) return u"<none>";
  return value.bstrVal;
}

// Drops the result of HasProperty, so a caller who must know whether the property exists has to
// ask HasProperty itself.
Variant ValueIn(IPropertySet* set, const char16_t* key) {
  Variant value;
  HasProperty(set, key, &value);
  return value;
}

ComPtr<IPropertySet> PropertiesOf(ILTVServerConnectionName* name) {
  ComPtr<IPropertySet> set;
  EXPECT_EQ(name->get_ConnectionProperties(set.Put()), S_OK);
  return set;
}

// Keeps the shared state apart between tests. GoogleTest makes a new fixture object for each test,
// so m_gate starts with mayShow true every time, while the factory's default time-out and the
// installed settings outlive the object and must be put back by hand.
class InServerConnectionNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_factory = CreateByClsid<ILTVServerConnectionFactoryImpl3>(CLSID_LTVServerConnectionFactory);
    ASSERT_TRUE(m_factory);
    // Install hands back the gate that was in place. TearDown needs it, because m_gate dies with
    // the fixture and must not stay installed after that.
    m_previousGate = detail::UserInterfaceGate::Install(&m_gate);
    // An error object left on the thread by earlier code would otherwise show up in the tests that
    // expect an empty text.
    SetErrorInfo(0, nullptr);
    ASSERT_EQ(Factory2()->get_DefaultHttpTimeout(&m_defaultTimeout), S_OK);
  }
  void TearDown() override {
    // The factory is the thread's for every later test.
    Factory2()->put_DefaultHttpTimeout(m_defaultTimeout);
    platform::HxCoreUtil::SetServerEnvironment(nullptr);
    // Default settings mean not connected to a portal, the state that
    // NotConnectedFailsAtOnceWithoutAnErrorObject starts from without installing anything.
    platform::SetPortalSignIn({});
    detail::UserInterfaceGate::Install(m_previousGate);
    // The sign-in tests write to this store, and a user left in it would be seen by later tests.
    if (auto store = CreateByClsid<IProxyCredentialsStore>(CLSID_ProxyCredentialsStore)) {
      store->Clear();
    }
  }
  // A complete environment; the token service is on this machine unless `tokenUrl` says not.
  static ComPtr<IPropertySet> Environment(const char16_t* tokenUrl = u"http://localhost:6080/t") {
    // These six entries are the required ones: leaving out a single one makes the call fail.
    // OwningSystemURL and requestProperties are optional and are added by the tests that need
    // them.
    return MakeProperties({{u"SoapURL", Text(u"http://localhost:6080/site/services")},
                           {u"AdminUser", Text(u"siteadmin")},
                           {u"AdminUserPassword", Text(u"adm1n")},
                           {u"AdminTokenURL", Text(tokenUrl)},
                           {u"RestURL", Text(u"http://localhost:6080/site/rest")},
                           {u"AdminURL", Text(u"http://localhost:6080/site/admin")}});
  }
  static void Install(IPropertySet* entries) {
    ComPtr<IServerEnvironment> environment =
        MakeObject<TestServerEnvironment>(ComPtr<IPropertySet>(entries));
    platform::HxCoreUtil::SetServerEnvironment(environment.Get());
  }
  // Clears the pointer first, so that a name from an earlier call cannot pass for the result of
  // this one.
  HRESULT Create(VARIANT_BOOL identity, ComPtr<ILTVServerConnectionName>& outName) {
    outName = nullptr;
    return m_factory->CreateInServerConnectionName(identity, outName.Put());
  }

  ComPtr<ILTVServerConnectionFactory2> Factory2() {
    return m_factory.TryAs<ILTVServerConnectionFactory2>();
  }

  ComPtr<ILTVServerConnectionFactoryImpl3> m_factory;
  // SetUp overwrites this with the factory's current value, which TearDown writes back.
  LONG m_defaultTimeout = 60;
  FixedGate m_gate;
  detail::UserInterfaceGate* m_previousGate = nullptr;
};

// No environment is installed here, which is how the factory tells that it is outside a server
// process.
TEST_F(InServerConnectionNameTest, OutsideAServerProcessThereIsNoName) {
  ComPtr<ILTVServerConnectionName> name;
  EXPECT_EQ(m_factory.TryAs<ILTVServerConnectionFactory3>()->GetInServerConnectionName(name.Put()),
            E_FAIL);
  EXPECT_FALSE(name);
  EXPECT_EQ(ErrorText(), u"Not running inside a server process.");
}

TEST_F(InServerConnectionNameTest, BuildsTheAdministrativeNameFromTheEnvironment) {
  Install(Environment().Get());
  // A value unlike the expected 600, to show that the factory's default time-out does not pass
  // into the name unchanged.
  ASSERT_EQ(Factory2()->put_DefaultHttpTimeout(30), S_OK);
  ComPtr<ILTVServerConnectionName> name;
  ASSERT_EQ(m_factory.TryAs<ILTVServerConnectionFactory3>()->GetInServerConnectionName(name.Put()),
            S_OK);
  // Success must leave no error object behind; SetUp cleared the thread's before the call.
  EXPECT_EQ(ErrorText(), u"");
  ComPtr<IPropertySet> set = PropertiesOf(name.Get());
  EXPECT_EQ(ValueIn(set.Get(), u"InServerConnection").boolVal, VARIANT_TRUE);
  EXPECT_EQ(ValueIn(set.Get(), u"CONNECTIONMODE").lVal, 1);
  EXPECT_EQ(ValueIn(set.Get(), u"SERVERTYPE").lVal, 1);
  EXPECT_EQ(ValueIn(set.Get(), u"ANONYMOUS").boolVal, VARIANT_FALSE);
  EXPECT_EQ(ValueIn(set.Get(), u"SSLVERIFYPEER").boolVal, VARIANT_FALSE);
  EXPECT_EQ(ValueIn(set.Get(), u"ALLOWINSECURETOKENURL").boolVal, VARIANT_TRUE);
  EXPECT_EQ(TextIn(set.Get(), u"URL"), u"http://localhost:6080/site/services");
  EXPECT_EQ(TextIn(set.Get(), u"USER"), u"siteadmin");
  EXPECT_EQ(TextIn(set.Get(), u"PASSWORD"), u"adm1n");
  EXPECT_EQ(TextIn(set.Get(), u"AdminTokenURL"), u"http://localhost:6080/t");
  EXPECT_EQ(TextIn(set.Get(), u"RestURL"), u"http://localhost:6080/site/rest");
  EXPECT_EQ(TextIn(set.Get(), u"AdminURL"), u"http://localhost:6080/site/admin");
  EXPECT_FALSE(HasProperty(set.Get(), u"externalToken"));
  Variant timeout = ValueIn(set.Get(), u"HTTPTIMEOUT");
  EXPECT_EQ(timeout.vt, VT_I4);
  EXPECT_EQ(timeout.lVal, 600);
}

TEST_F(InServerConnectionNameTest, InsecureTokenUrlIsAllowedOnlyForThisMachine) {
  struct Case {
    const char16_t* tokenUrl;
    bool allowed;
  };
  for (const Case& c : {Case{u"http://127.0.0.1:6080/t", true}, Case{u"http://[::1]/t", true},
                        Case{u"http://LOCALHOST/t", true},
                        Case{u"http://tokens.example.test/t", false},
                        Case{u"http://localhost.example.test/t", false},
                        Case{u"http://localhost@tokens.example.test/t", false}}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.tokenUrl));
    Install(Environment(c.tokenUrl).Get());
    ComPtr<ILTVServerConnectionName> name;
    ASSERT_EQ(Create(VARIANT_FALSE, name), S_OK);
    EXPECT_EQ(ValueIn(PropertiesOf(name.Get()).Get(), u"ALLOWINSECURETOKENURL").boolVal,
              c.allowed ? VARIANT_TRUE : VARIANT_FALSE);
  }
}

TEST_F(InServerConnectionNameTest, EachMissingRequiredEntryIsNamed) {
  for (const char16_t* entry : {u"SoapURL", u"AdminUser", u"AdminUserPassword", u"AdminTokenURL",
                                u"RestURL", u"AdminURL"}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(entry));
    // A fresh, complete set in each pass, so that one entry alone is missing and the error text
    // can name only that one.
    ComPtr<IPropertySet> entries = Environment();
    ASSERT_EQ(entries->RemoveProperty(Bstr(entry).Get()), S_OK);
    Install(entries.Get());
    ComPtr<ILTVServerConnectionName> name;
    EXPECT_EQ(Create(VARIANT_FALSE, name), E_FAIL);
    EXPECT_FALSE(name);
    EXPECT_EQ(ErrorText(), u"ERROR: Server environment property not found: " +
                               std::u16string(entry));
  }
  ComPtr<IPropertySet> entries = Environment();
  // An entry of the wrong type counts as missing: the number 5 gives the same text as no AdminUser
  // at all.
  SetProperty(entries.Get(), u"AdminUser", Int(5));
  Install(entries.Get());
  ComPtr<ILTVServerConnectionName> name;
  EXPECT_EQ(Create(VARIANT_FALSE, name), E_FAIL);
  EXPECT_EQ(ErrorText(), u"ERROR: Server environment property not found: AdminUser");
}

// One row of the federated-site test: the flag and environment entries that go in, and the result,
// error text and kind of credentials that must come out.
struct IdentityCase {
  const char* what;
  // Passed on as it stands, so that a row can use a value that is neither VARIANT_TRUE nor
  // VARIANT_FALSE.
  VARIANT_BOOL identity;
  const char16_t* owningSystem;  // NULL: absent
  const char16_t* requestProperties;
  HRESULT expected;
  const char16_t* error;  // "" for none
  // True if the name must carry the request's token and referer in place of the administrator's
  // user and password.
  bool external;
};

TEST_F(InServerConnectionNameTest, RequestIdentityOfAFederatedSite) {
  // The request's identity is used only if the flag is exactly VARIANT_TRUE, which is -1, and
  // OwningSystemURL is not empty. So the flag 1 still gives the administrator's name. Once both
  // hold, a missing token or referer is an error and not a reason to fall back to the
  // administrator.
  const IdentityCase cases[] = {
      {"off", VARIANT_FALSE, u"https://portal/p", u"{\"token\":\"t\",\"referer\":\"r\"}", S_OK,
       u"", false},
      {"one is not true", 1, u"https://portal/p", u"{\"token\":\"t\",\"referer\":\"r\"}", S_OK,
       u"", false},
      {"not federated", VARIANT_TRUE, u"", u"{\"token\":\"t\",\"referer\":\"r\"}", S_OK, u"",
       false},
      {"federated", VARIANT_TRUE, u"https://portal/p", u"{\"token\":\"t\",\"referer\":\"r\"}",
       S_OK, u"", true},
      {"no token", VARIANT_TRUE, u"https://portal/p", u"{\"referer\":\"r\"}", E_FAIL,
       u"ERROR: In-server connection failed. Server is federated but server environment doesn't "
       u"have a token.",
       false},
      {"no referer", VARIANT_TRUE, u"https://portal/p", u"{\"token\":\"t\"}", E_FAIL,
       u"ERROR: In-server connection failed. Server is federated but server environment doesn't "
       u"have a referer.",
       false},
  };
  for (const IdentityCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetErrorInfo(0, nullptr);
    ComPtr<IPropertySet> entries = Environment();
    SetProperty(entries.Get(), u"OwningSystemURL", Text(c.owningSystem));
    SetProperty(entries.Get(), u"requestProperties", Text(c.requestProperties));
    Install(entries.Get());
    ComPtr<ILTVServerConnectionName> name;
    ASSERT_EQ(Create(c.identity, name), c.expected);
    EXPECT_EQ(ErrorText(), c.error);
    // A failing row produces no name, so there are no properties to read.
    if (FAILED(c.expected)) continue;
    ComPtr<IPropertySet> set = PropertiesOf(name.Get());
    EXPECT_EQ(HasProperty(set.Get(), u"externalToken"), c.external);
    // The two kinds of credentials exclude each other: with the external token present, neither
    // USER nor PASSWORD may be in the set.
    EXPECT_EQ(HasProperty(set.Get(), u"USER"), !c.external);
    EXPECT_EQ(HasProperty(set.Get(), u"PASSWORD"), !c.external);
    if (c.external) {
      EXPECT_EQ(TextIn(set.Get(), u"externalToken"), u"t");
      EXPECT_EQ(TextIn(set.Get(), u"externalReferer"), u"r");
    }
  }
}

TEST_F(InServerConnectionNameTest, BadRequestPropertiesAreReported) {
  ComPtr<IPropertySet> entries = Environment();
  SetProperty(entries.Get(), u"requestProperties", Text(u"{not json"));
  Install(entries.Get());
  ComPtr<ILTVServerConnectionName> name;
  // The flag is off, so the request's identity would not be used, yet the malformed text still
  // fails the call. Only failure as such is required; the exact code is left open.
  EXPECT_TRUE(FAILED(Create(VARIANT_FALSE, name)));
  EXPECT_FALSE(name);
  EXPECT_EQ(ErrorText(), u"ERROR: jsonObj.Parse(requestProperties) failed.");
}

// Takes over the set-up and clean-up of the in-server tests, since both groups use the same
// factory, gate and error object.
class PortalConnectionNamesTest : public InServerConnectionNameTest {
 protected:
  HRESULT List(ComPtr<IEnumLTVServerConnectionName>& outNames, LONG parentWindow = 0) {
    outNames = nullptr;
    return m_factory.TryAs<ILTVServerConnectionFactory3>()->GetPortalConnectionNames(
        parentWindow, outNames.Put());
  }
  // The settings with which the call succeeds without a sign-in. Each test blanks or adds the one
  // part it is about.
  static platform::PortalSignInSettings SignedIn() {
    platform::PortalSignInSettings settings;
    settings.connectedToPortal = true;
    settings.portalUrl = u"https://portal.test/hub";
    settings.signedInUser = u"ann";
    return settings;
  }
};

// Unlike the in-server failures, this one sets no error text; the result code is all the caller
// gets.
TEST_F(PortalConnectionNamesTest, NotConnectedFailsAtOnceWithoutAnErrorObject) {
  ComPtr<IEnumLTVServerConnectionName> names;
  EXPECT_EQ(List(names), E_FAIL);
  EXPECT_FALSE(names);
  EXPECT_EQ(ErrorText(), u"");
}

TEST_F(PortalConnectionNamesTest, SignedInGivesOneAdministrativeNameOfThePortal) {
  platform::PortalSignInSettings settings = SignedIn();
  int signIns = 0;
  settings.signIn = [&](LONG, std::u16string&) {
    ++signIns;
    return S_OK;
  };
  platform::SetPortalSignIn(settings);
  // Taken before the call and compared as a difference, so runs caused by earlier tests do not
  // matter.
  const LONG updatesBefore = platform::PortalAppUpdaterRuns();
  ComPtr<IEnumLTVServerConnectionName> names;
  ASSERT_EQ(List(names), S_OK);
  // A user is already signed in, so neither the sign-in callback nor the updater may run.
  EXPECT_EQ(signIns, 0);
  EXPECT_EQ(platform::PortalAppUpdaterRuns(), updatesBefore);
  ComPtr<ILTVServerConnectionName> name;
  ASSERT_EQ(names->Next(name.Put()), S_OK);
  ComPtr<IPropertySet> set = PropertiesOf(name.Get());
  EXPECT_EQ(TextIn(set.Get(), u"TOKENPROVIDERTYPE"), u"LHUB");
  EXPECT_EQ(ValueIn(set.Get(), u"BYVALUE").boolVal, VARIANT_TRUE);
  EXPECT_EQ(ValueIn(set.Get(), u"SERVERTYPE").lVal, 3);
  EXPECT_EQ(ValueIn(set.Get(), u"CONNECTIONMODE").lVal, 1);
  EXPECT_EQ(ValueIn(set.Get(), u"CONNECTIONTYPE").lVal, 2);
  EXPECT_EQ(TextIn(set.Get(), u"URL"), u"https://portal.test/hub");
  // The signed-in user "ann" does not go into the name; it carries the portal's URL and token
  // provider type only, without user or password.
  EXPECT_FALSE(HasProperty(set.Get(), u"USER"));
  EXPECT_FALSE(HasProperty(set.Get(), u"PASSWORD"));
  ComPtr<ILTVServerConnectionName> none;
  EXPECT_EQ(names->Next(none.Put()), S_FALSE);
  EXPECT_FALSE(none);
}

TEST_F(PortalConnectionNamesTest, InTheBackgroundWithoutASignInNothingIsShown) {
  platform::PortalSignInSettings settings = SignedIn();
  settings.signedInUser.clear();
  int signIns = 0;
  settings.signIn = [&](LONG, std::u16string&) {
    ++signIns;
    return S_OK;
  };
  platform::SetPortalSignIn(settings);
  // Has to be set before List, which asks the gate during the call. With no user and no permission
  // to show anything, the call must fail before it reaches the sign-in callback.
  m_gate.mayShow = false;
  ComPtr<IEnumLTVServerConnectionName> names;
  EXPECT_EQ(List(names), E_FAIL);
  EXPECT_EQ(ErrorText(), u"Running in the background and not signed in.");
  EXPECT_EQ(signIns, 0);
}

TEST_F(PortalConnectionNamesTest, SignsInWithTheParentWindowAndTakesItsProxyCredentials) {
  platform::PortalSignInSettings settings = SignedIn();
  settings.signedInUser.clear();
  settings.proxyUser = u"proxyuser";
  settings.proxyPassword = u"proxypass";
  LONG window = 0;
  settings.signIn = [&](LONG parentWindow, std::u16string& outUser) {
    window = parentWindow;
    outUser = u"ann";
    return S_OK;
  };
  platform::SetPortalSignIn(settings);
  const LONG updatesBefore = platform::PortalAppUpdaterRuns();
  ComPtr<IEnumLTVServerConnectionName> names;
  ASSERT_EQ(List(names, 77), S_OK);
  // 77 is an arbitrary number; it only shows that the caller's window reaches the sign-in callback
  // unchanged.
  EXPECT_EQ(window, 77);
  // A sign-in made by this call runs the updater exactly once, in contrast to the case of a user
  // who is already signed in.
  EXPECT_EQ(platform::PortalAppUpdaterRuns(), updatesBefore + 1);
  // The test creates the store for itself and still finds what the factory wrote, so both must be
  // working on the same credentials.
  auto store = CreateByClsid<IProxyCredentialsStore>(CLSID_ProxyCredentialsStore);
  Bstr user;
  VARIANT_BOOL accepted = VARIANT_FALSE;
  ASSERT_EQ(store->get_User(user.Put()), S_OK);
  ASSERT_EQ(store->get_Accepted(&accepted), S_OK);
  EXPECT_EQ(user.View(), u"proxyuser");
  EXPECT_EQ(accepted, VARIANT_TRUE);
}

TEST_F(PortalConnectionNamesTest, ProxyCredentialsStayWithoutBothParts) {
  auto store = CreateByClsid<IProxyCredentialsStore>(CLSID_ProxyCredentialsStore);
  ASSERT_EQ(store->put_User(Bstr(u"kept").Get()), S_OK);
  platform::PortalSignInSettings settings = SignedIn();
  // The password stays empty. Half a pair of credentials must not overwrite the user that the
  // store already holds.
  settings.proxyUser = u"proxyuser";
  platform::SetPortalSignIn(settings);
  ComPtr<IEnumLTVServerConnectionName> names;
  ASSERT_EQ(List(names), S_OK);
  Bstr user;
  ASSERT_EQ(store->get_User(user.Put()), S_OK);
  EXPECT_EQ(user.View(), u"kept");
}

TEST_F(PortalConnectionNamesTest, SignInFailureAndMissingAnswersAreReturned) {
  platform::PortalSignInSettings settings = SignedIn();
  settings.signedInUser.clear();
  // The callback's own failure code has to come back unchanged, not turned into E_FAIL.
  settings.signIn = [](LONG, std::u16string&) { return E_ABORT; };
  platform::SetPortalSignIn(settings);
  ComPtr<IEnumLTVServerConnectionName> names;
  EXPECT_EQ(List(names), E_ABORT);

  settings.signIn = [](LONG, std::u16string&) { return S_OK; };  // signs nobody in
  platform::SetPortalSignIn(settings);
  EXPECT_EQ(List(names), E_FAIL);

  // Back to a signed-in user, so that the empty portal URL is the only cause of the failure.
  settings = SignedIn();
  settings.portalUrl.clear();
  platform::SetPortalSignIn(settings);
  EXPECT_EQ(List(names), E_FAIL);
  EXPECT_FALSE(names);
}

}  // namespace
}  // namespace ltv::test
