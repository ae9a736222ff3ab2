// LTVServerConnectionFactory: Open with its recoveries, the per-thread cache, remembered
// credentials and the prompts, against scripted connections and dialogs and a local server.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ConnectionTestSupport.h"
#include "FakeServerObjectAdmin.h"
#include "LTVClient/Clsids.h"
#include "LTVClient/ResultCodes.h"
#include "LTVClient/connection/ILTVServerConnection.h"
#include "LTVClient/connection/ILTVServerConnectionAdmin.h"
#include "LTVClient/connection/ILTVServerConnectionFactory3.h"
#include "LTVClient/connection/ILTVServerConnectionFactoryImpl3.h"
#include "LTVClient/connection/ILTVServerConnectionImpl2.h"
#include "LTVClient/connection/ILTVServerConnectionName3.h"
#include "LTVClient/connection/ILTVServerConnectionNameImpl.h"
#include "LTVClient/connection/ISecurityDialogImpl.h"
#include "LTVClient/connection/ISetDefaultLtvConnectionInfo.h"
#include "LTVClient/frame/IName.h"
#include "LTVClient/frame/ISingleton.h"
#include "connection/ConnectionProperties.h"
#include "connection/LTVServerConnectionFactory.h"
#include "connection/UserInterfaceGate.h"
#include "frame/ComObject.h"
#include "frame/ComponentModule.h"
#include "frame/Registration.h"
#include "platform/crypto/Encrypt.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/IHttpRequesterOptions.h"
#include "platform/http/IMessageChannel.h"
#include "platform/http/IProxyCredentialsStore.h"
#include "platform/http/IRestRequester.h"
#include "platform/ui/ComponentLocator.h"
#include "platform/ui/ScriptedDialogDriver.h"
#include "support/LibraryClasses.h"
#include "support/LocalHttpServer.h"
#include "support/LocalProxy.h"
#include "support/SwitchableFactory.h"
#include "support/TempRegistry.h"
#include "support/TestCertificates.h"

namespace ltv::test {
namespace {

// What the scripted connections of one test answer and what they saw.
struct ConnectionScript {
  // Guards the counters, the URL log and the queued results while a connection runs on a thread of
  // its own. Tests read and reset them without it, which works because those threads have been
  // joined by then.
  std::mutex lock;
  std::deque<HRESULT> results;  // one per Connect; S_OK once used up
  // When set, Connect answers what this gives for the connection's property set instead.
  std::function<HRESULT(IPropertySet*)> connect;
  bool supportsSoap = true;
  // What the connections answer as their administration object; NULL: none.
  ComPtr<IServerObjectAdmin> admin;
  // `created` goes up when the scripted class is instantiated, `connects` at each Connect call, so
  // an Open answered from the cache raises neither.
  int created = 0;
  int connects = 0;
  // The URL in the set at the start of each Connect, in order, so that a rewrite between two
  // attempts can be seen.
  std::vector<platform::String> connectUrls;
};

// Non-null arms the scripted classes for the running test; the fixture points it at the test's
// script. While it is null the class objects below decline and the real classes are served.
ConnectionScript* g_connections = nullptr;
// While set, the library's own dialog classes run (through the installed dialog driver).
bool g_realDialogs = false;
// One answer per dialog kind. An empty function means the user cancels, as ScriptedDialog::DoModal
// shows.
std::function<HRESULT(LONG, IPropertySet*)> g_connectDialog;
std::function<HRESULT(LONG, IPropertySet*)> g_proxyDialog;
std::function<HRESULT(LONG, IPropertySet*)> g_sslDialog;
std::atomic<int> g_connectPrompts{0};
std::atomic<int> g_proxyPrompts{0};
std::atomic<int> g_sslPrompts{0};

// A missing property and one that is not a BSTR both read as empty text, so comparing two results
// treats a set without the property like one with an empty value.
platform::String TextOf(IPropertySet* set, const char16_t* name) {
  Variant value;
  if (!HasProperty(set, name, &value) || value.vt != VT_BSTR) return platform::String();
  return platform::String(value.bstrVal);
}

// A connection whose Connect answers what the script says; it works on the caller's set and
// matches an equal URL and user.
class ScriptedConnection final
    : public ComObject<ScriptedConnection, ILTVServerConnection, ILTVServerConnectionImpl2,
                       ILTVServerConnectionAdmin> {
 public:
  static constexpr const OLECHAR* kClassName = u"ScriptedConnection";

  // Keeps a reference on the set it is given, so values the factory writes between two attempts, a
  // new URL for instance, are what the next Connect sees.
  HRESULT SetConnectionProperties(IPropertySet* properties) override {
    m_properties = ComPtr<IPropertySet>(properties);
    return S_OK;
  }
  HRESULT Connect(LONG) override {
    std::unique_lock lock(g_connections->lock);
    ++g_connections->connects;
    g_connections->connectUrls.push_back(TextOf(m_properties.Get(), u"URL"));
    if (g_connections->connect) {
      // The function is copied and the mutex released before the call, since the function may send
      // a real request and must not hold up other connections meanwhile.
      const auto connect = g_connections->connect;
      lock.unlock();
      return connect(m_properties.Get());
    }
    // An exhausted queue means success, so a test lists just the failures it wants before the
    // connection comes up.
    if (g_connections->results.empty()) return S_OK;
    const HRESULT hr = g_connections->results.front();
    g_connections->results.pop_front();
    return hr;
  }
  HRESULT get_ConnectionProperties(IPropertySet** outProperties) override {
    return m_properties.CopyTo(outProperties);
  }
  // Compares URL and user without regard to case and ignores the rest, the password included. The
  // cache tests rely on this: users u and U at the same URL count as the same connection.
  HRESULT IsConnectedAs(IPropertySet* properties, VARIANT_BOOL* outMatch) override {
    const bool match =
        EqualNoCase(TextOf(properties, u"URL"), TextOf(m_properties.Get(), u"URL")) &&
        EqualNoCase(TextOf(properties, u"USER"), TextOf(m_properties.Get(), u"USER"));
    *outMatch = match ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  // Notes that a factory was set without taking a reference on it. The caching tests read the flag
  // to tell cached connections from uncached ones.
  HRESULT SetFactory(ILTVServerConnectionFactory* factory) override {
    m_hasFactory = factory != nullptr;
    return S_OK;
  }
  HRESULT get_SupportsSoap(VARIANT_BOOL* outSupports) override {
    *outSupports = g_connections->supportsSoap ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

  // The factory tests do not need the calls below that answer E_NOTIMPL; should the factory start
  // to depend on one, it gets an error instead of a made-up value.
  HRESULT CreateServerObject(BSTR, BSTR, BSTR, BSTR, IUnknown**) override { return E_NOTIMPL; }
  HRESULT Reserved() override { return S_OK; }
  HRESULT get_IsConnected(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT get_ServerObjectAdmin(IServerObjectAdmin** outAdmin) override {
    if (!g_connections->admin) return E_ACCESSDENIED;
    return g_connections->admin.CopyTo(outAdmin);
  }
  HRESULT GetConfiguration(BSTR, BSTR, IServerObjectConfiguration**) override { return E_NOTIMPL; }
  HRESULT get_ServerObjectManager(IUnknown**) override { return E_NOTIMPL; }
  HRESULT RemoveCachedServerObject(BSTR, BSTR) override { return E_NOTIMPL; }
  HRESULT get_Requester(IUnknown**) override { return E_NOTIMPL; }
  HRESULT GetServiceUrl(LONG, BSTR, BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
  HRESULT GetServerInfo(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_IsSiteReadOnly(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_Name(BSTR) override { return E_NOTIMPL; }
  HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_ServerObjectNames(ILTVEnumServerObjectName**) override { return E_NOTIMPL; }
  HRESULT get_NameObject(IName**) override { return E_NOTIMPL; }
  HRESULT putref_NameObject(IUnknown*) override { return E_NOTIMPL; }

  bool m_hasFactory = false;

 private:
  ~ScriptedConnection() override = default;
  ComPtr<IPropertySet> m_properties;
};

// A dialog that answers through a test's function and counts its runs.
class ScriptedDialog final : public ComObject<ScriptedDialog, ISecurityDialogImpl> {
 public:
  static constexpr const OLECHAR* kClassName = u"ScriptedDialog";
  // Takes pointers to the globals, not copies, so an answer a test assigns later is the one that
  // runs.
  ScriptedDialog(std::function<HRESULT(LONG, IPropertySet*)>* answer, std::atomic<int>* runs)
      : m_answer(answer), m_runs(runs) {}
  HRESULT DoModal(LONG parentWindow, IPropertySet* properties) override {
    ++*m_runs;
    return *m_answer ? (*m_answer)(parentWindow, properties) : E_LTV_USER_CANCELLED;
  }

 private:
  ~ScriptedDialog() override = default;
  std::function<HRESULT(LONG, IPropertySet*)>* m_answer;
  std::atomic<int>* m_runs;
};

// Serves the scripted object while a test arms it, the library's own class otherwise, so that
// the other tests of this program keep the real classes.
// Registered before any test runs, so that these factories come before the library's.
class ScriptedClassesEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    Register(CLSID_LTVServerConnection, []() -> IUnknown* {
      // A null result tells SwitchableFactory to make the library's own object instead.
      if (!g_connections) return nullptr;
      {
        std::lock_guard lock(g_connections->lock);
        ++g_connections->created;
      }
      // The class has several bases that derive from IUnknown, so the conversion must name one of
      // them.
      return static_cast<ILTVServerConnection*>(new ScriptedConnection());
    });
    RegisterDialog(CLSID_ConnectDialog, &g_connectDialog, &g_connectPrompts);
    RegisterDialog(CLSID_ProxyDialog, &g_proxyDialog, &g_proxyPrompts);
    RegisterDialog(CLSID_SSLDialog, &g_sslDialog, &g_sslPrompts);
    RegisterLibraryClasses();
  }
  void TearDown() override {
    for (DWORD cookie : m_cookies) CoRevokeClassObject(cookie);
    m_cookies.clear();
  }

 private:
  void Register(REFCLSID clsid, std::function<IUnknown*()> make) {
    ComPtr<IClassFactory> factory =
        ComPtr<IClassFactory>::Adopt(new SwitchableFactory(clsid, std::move(make)));
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(clsid, factory.Get(), CLSCTX_INPROC_SERVER, 0, &cookie), S_OK);
    m_cookies.push_back(cookie);
  }
  void RegisterDialog(REFCLSID clsid, std::function<HRESULT(LONG, IPropertySet*)>* answer,
                      std::atomic<int>* runs) {
    Register(clsid, [answer, runs]() -> IUnknown* {
      // Dialogs have a second switch: with `g_realDialogs` set, the connections stay scripted
      // while the library's own dialog classes are made.
      if (!g_connections || g_realDialogs) return nullptr;
      return static_cast<ISecurityDialogImpl*>(new ScriptedDialog(answer, runs));
    });
  }
  std::vector<DWORD> m_cookies;
};
// Added during static initialization, so it is in place before the test program starts its run.
// GoogleTest owns and deletes the environment.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new ScriptedClassesEnvironment());

// The runtime environment's answer and the message boxes, as a test scripts them.
class ScriptedGate final : public detail::UserInterfaceGate {
 public:
  // `outMayShow` is written even when `askResult` is a failure, so a caller that ignores the
  // result would act on `mayShow`.
  HRESULT MayShowUserInterface(bool& outMayShow) override {
    outMayShow = mayShow;
    return askResult;
  }
  // Records the box and returns the scripted button. The default answer of -1 stands for a box
  // that could not be shown.
  int MessageBox(const char16_t* text, const char16_t* caption, UINT style) override {
    ++boxes;
    lastText = text;
    lastCaption = caption;
    lastStyle = style;
    return answer;
  }
  bool mayShow = true;
  HRESULT askResult = S_OK;
  int answer = -1;
  int boxes = 0;
  platform::String lastText;
  platform::String lastCaption;
  UINT lastStyle = 0;
};

// Stands for a user who fills in the login dialog and presses OK. The password goes in as clear
// text here; a later test checks that the remembered one is not handed out that way.
HRESULT EnterCredentials(LONG, IPropertySet* properties) {
  SetProperty(properties, u"USER", Text(u"ann"));
  SetProperty(properties, u"PASSWORD", Text(u"s3cret"));
  SetProperty(properties, u"HIDEUSERPROPERTY", Bool(false));
  return S_OK;
}

// Each test gets fresh scripts and its own server URLs: the remembered credentials are
// process-wide and outlive a test.
class LTVServerConnectionFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The script must be armed before the factory runs anything, otherwise the real connection
    // class would be created.
    g_connections = &m_script;
    g_connectDialog = EnterCredentials;
    g_proxyDialog = nullptr;
    g_sslDialog = nullptr;
    g_connectPrompts = 0;
    g_proxyPrompts = 0;
    g_sslPrompts = 0;
    m_previousGate = detail::UserInterfaceGate::Install(&m_gate);
    m_factory = CreateByClsid<ILTVServerConnectionFactory>(CLSID_LTVServerConnectionFactory);
    ASSERT_TRUE(m_factory);
  }
  void TearDown() override {
    // The factory belongs to the thread and outlives the test, so connections left in its cache
    // would stay there with no script behind them. The guard covers a SetUp that failed to create
    // the factory.
    if (m_factory) m_factory.TryAs<ILTVServerConnectionFactoryImpl3>()->ClearConnectionCache();
    m_factory = nullptr;
    detail::UserInterfaceGate::Install(m_previousGate);
    g_connections = nullptr;
  }
  // Host names count up over the whole program run: the first call names the host server1.test,
  // the next server2.test. With a fresh URL neither the cache nor the remembered credentials of an
  // earlier test can answer.
  static platform::String UniqueUrl() {
    static std::atomic<int> s_next{0};
    return platform::String(u"http://server") +
           platform::String(platform::Utf8ToUtf16(std::to_string(++s_next))) + u".test/site";
  }
  HRESULT Open(IPropertySet* properties, ComPtr<ILTVServerConnection>& outConnection) {
    // Cleared first, so a failed Open cannot leave an earlier connection in `outConnection` and
    // pass for a success.
    outConnection = nullptr;
    return m_factory->Open(properties, 0, outConnection.Put());
  }
  void Script(std::initializer_list<HRESULT> results) {
    m_script.results.assign(results.begin(), results.end());
  }
  void ScriptRepeated(HRESULT hr, int count) { m_script.results.assign(count, hr); }

  ConnectionScript m_script;
  ScriptedGate m_gate;
  detail::UserInterfaceGate* m_previousGate = nullptr;
  ComPtr<ILTVServerConnectionFactory> m_factory;
};

// GetErrorInfo hands over the thread's error object and clears it, so a second call without a new
// failure gives empty text. Call this right after the failing call, on the same thread.
platform::String ErrorDescription() {
  ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.Put()) != S_OK || !info) return platform::String();
  Bstr description;
  info->GetDescription(description.Put());
  return description.ToString();
}

TEST_F(LTVServerConnectionFactoryTest, SecondOpenOfAnEqualSetReturnsTheCachedConnection) {
  const platform::String url = UniqueUrl();
  ComPtr<IPropertySet> first = MakeProperties({{u"URL", Text(url.c_str())}, {u"USER", Text(u"u")}});
  ComPtr<ILTVServerConnection> a;
  ASSERT_EQ(Open(first.Get(), a), S_OK);
  ComPtr<IPropertySet> second =
      MakeProperties({{u"URL", Text(url.c_str())}, {u"USER", Text(u"U")}});
  ComPtr<ILTVServerConnection> b;
  ASSERT_EQ(Open(second.Get(), b), S_OK);
  EXPECT_EQ(a.Get(), b.Get());
  EXPECT_EQ(m_script.created, 1);
  EXPECT_EQ(m_script.connects, 1);
  EXPECT_TRUE(static_cast<ScriptedConnection*>(a.Get())->m_hasFactory);
}

TEST_F(LTVServerConnectionFactoryTest, ExternalTokenSetsAreNeverCached) {
  const platform::String url = UniqueUrl();
  ComPtr<ILTVServerConnection> a;
  ComPtr<ILTVServerConnection> b;
  for (ComPtr<ILTVServerConnection>* out : {&a, &b}) {
    ComPtr<IPropertySet> set =
        MakeProperties({{u"URL", Text(url.c_str())}, {u"externalToken", Text(u"tok")}});
    ASSERT_EQ(Open(set.Get(), *out), S_OK);
  }
  // Both connections are still held here, so different addresses mean different objects. Sets with
  // an external token also get no factory on their connection, unlike the cached one in the test
  // above.
  EXPECT_NE(a.Get(), b.Get());
  EXPECT_FALSE(static_cast<ScriptedConnection*>(a.Get())->m_hasFactory);
  EXPECT_EQ(m_script.created, 2);
}

struct DefaultsCase {
  const char* name;
  Variant timeout;  // VT_EMPTY: absent
  Variant format;
  LONG expectedTimeout;
  LONG expectedFormat;
};

TEST_F(LTVServerConnectionFactoryTest, WritesTheDefaultTimeoutAndFormatWhereNoInt32IsGiven) {
  ComPtr<ILTVServerConnectionFactory2> factory2 = m_factory.TryAs<ILTVServerConnectionFactory2>();
  // A 16-bit integer is a number but not a VT_I4, so the value 5 is replaced by the default of 60
  // rather than converted. A format given as text is replaced by 2 in the same way.
  Variant shortTimeout;
  shortTimeout.vt = VT_I2;
  shortTimeout.iVal = 5;
  const DefaultsCase cases[] = {
      {"absent", Variant(), Variant(), 60, 2},
      {"16-bit and text", shortTimeout, Text(u"1"), 60, 2},
      {"kept", Int(7), Int(1), 7, 1},
  };
  for (const DefaultsCase& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(UniqueUrl().c_str())}});
    if (c.timeout.vt != VT_EMPTY) SetProperty(set.Get(), u"HTTPTIMEOUT", c.timeout);
    if (c.format.vt != VT_EMPTY) SetProperty(set.Get(), u"MESSAGEFORMAT", c.format);
    ComPtr<ILTVServerConnection> connection;
    ASSERT_EQ(Open(set.Get(), connection), S_OK);
    Variant timeout;
    Variant format;
    ASSERT_TRUE(HasProperty(set.Get(), u"HTTPTIMEOUT", &timeout));
    ASSERT_TRUE(HasProperty(set.Get(), u"MESSAGEFORMAT", &format));
    EXPECT_EQ(timeout.vt, VT_I4);
    EXPECT_EQ(timeout.lVal, c.expectedTimeout);
    EXPECT_EQ(format.vt, VT_I4);
    EXPECT_EQ(format.lVal, c.expectedFormat);
  }
  // A changed default reaches only sets completed afterwards; a negative one is refused.
  EXPECT_EQ(factory2->put_DefaultHttpTimeout(-1), E_INVALIDARG);
  ASSERT_EQ(factory2->put_DefaultHttpTimeout(0), S_OK);
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(UniqueUrl().c_str())}});
  ComPtr<ILTVServerConnection> connection;
  ASSERT_EQ(Open(set.Get(), connection), S_OK);
  Variant timeout;
  ASSERT_TRUE(HasProperty(set.Get(), u"HTTPTIMEOUT", &timeout));
  EXPECT_EQ(timeout.lVal, 0);
  // The thread's factory outlives this test.
  factory2->put_DefaultHttpTimeout(60);
}

// Runs `body` on a new thread with that thread's own factory, which goes with the thread.
void OnNewThreadsFactory(const std::function<void(ILTVServerConnectionFactory*)>& body) {
  // An ASSERT inside this lambda leaves the lambda, not the calling test. The join at the end
  // keeps the captured references valid while the thread runs.
  std::thread([&] {
    ComPtr<ILTVServerConnectionFactory> factory =
        CreateByClsid<ILTVServerConnectionFactory>(CLSID_LTVServerConnectionFactory);
    ASSERT_TRUE(factory);
    body(factory.Get());
    // The order matters: first the cache lets its connections go, then this reference on the
    // factory is dropped, and last the class object releases the instance it keeps for the thread.
    factory.TryAs<ILTVServerConnectionFactoryImpl3>()->ClearConnectionCache();
    factory = nullptr;
    ComPtr<ISingleton> singleton;
    if (SUCCEEDED(CoGetClassObject(CLSID_LTVServerConnectionFactory, CLSCTX_INPROC_SERVER, nullptr,
                                   IID_ISingleton, singleton.PutVoid()))) {
      singleton->ReleaseThreadInstance();
    }
  }).join();
}

TEST_F(LTVServerConnectionFactoryTest, FactoriesArePerThreadWithTheirOwnCaches) {
  const platform::String url = UniqueUrl();
  ComPtr<ILTVServerConnection> here;
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(url.c_str())}});
  ASSERT_EQ(Open(set.Get(), here), S_OK);
  EXPECT_EQ(CreateByClsid<ILTVServerConnectionFactory>(CLSID_LTVServerConnectionFactory).Get(),
            m_factory.Get());

  // These pointers are kept for comparison alone. What they name may be gone once the thread has
  // ended, so they must not be dereferenced. This thread's factory and connection are held
  // throughout, so the other thread's objects cannot have had the same addresses.
  ILTVServerConnectionFactory* otherFactory = nullptr;
  ILTVServerConnection* otherConnection = nullptr;
  HRESULT otherResult = E_FAIL;
  OnNewThreadsFactory([&](ILTVServerConnectionFactory* factory) {
    otherFactory = factory;
    ComPtr<IPropertySet> same = MakeProperties({{u"URL", Text(url.c_str())}});
    ComPtr<ILTVServerConnection> connection;
    otherResult = factory->Open(same.Get(), 0, connection.Put());
    otherConnection = connection.Get();
  });
  ASSERT_EQ(otherResult, S_OK);
  EXPECT_NE(otherFactory, m_factory.Get());
  EXPECT_NE(otherConnection, here.Get());
  EXPECT_EQ(m_script.created, 2);
}

TEST_F(LTVServerConnectionFactoryTest, AThreadThatNeverClearsTheCacheLeavesNothingBehind) {
  const platform::String url = UniqueUrl();
  // Taken while this test's own factory exists, so it is part of both counts and cancels out.
  // Everything the thread makes has to be gone when join returns.
  const LONG live = ComponentModule::LiveObjectCount();
  HRESULT opened = E_FAIL;
  std::thread([&] {
    ComPtr<ILTVServerConnectionFactory> factory =
        CreateByClsid<ILTVServerConnectionFactory>(CLSID_LTVServerConnectionFactory);
    ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(url.c_str())}});
    ComPtr<ILTVServerConnection> connection;
    opened = factory->Open(set.Get(), 0, connection.Put());
    // The host lets go of both and ends the thread without clearing the cache.
  }).join();
  ASSERT_EQ(opened, S_OK);
  EXPECT_EQ(m_script.created, 1);
  EXPECT_EQ(ComponentModule::LiveObjectCount(), live);
}

TEST_F(LTVServerConnectionFactoryTest, DetailedTracingChangesNothingTheCallerSees) {
  TempRegistry registry;
  OLECHAR path[kRegistryPathChars];
  MapRegistryPathForInstallation(u"Software\\QUOR\\Plinth\\Internet Settings", path);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(WriteStoredValue(key, u"MessageSupportLogLevel", REG_DWORD, {2, 0, 0, 0}),
            ERROR_SUCCESS);
  RegCloseKey(key);
  m_script.supportsSoap = false;
  // Traced through Open: the first Connect gives the certificate error, which the dialog accepts;
  // the second is refused and brings one login prompt; the third succeeds. The second Open is
  // answered from the cache, hence three connects and one prompt in total.
  Script({E_HTTP_CERTIFICATE_ERROR, E_UNAUTHORIZED});
  g_sslDialog = [](LONG, IPropertySet*) { return S_OK; };
  // Runs on a new thread so that the factory is created after the log level has been written.
  OnNewThreadsFactory([&](ILTVServerConnectionFactory* factory) {
    ComPtr<IPropertySet> set = MakeProperties(
        {{u"URL", Text(UniqueUrl().c_str())}, {u"USER", Text(u"ann")}, {u"PASSWORD", Text(u"pw")}});
    ComPtr<ILTVServerConnection> connection;
    EXPECT_EQ(factory->Open(set.Get(), 0, connection.Put()), S_OK);
    EXPECT_EQ(factory->Open(set.Get(), 0, connection.Put()), S_OK);
  });
  EXPECT_EQ(m_script.connects, 3);
  EXPECT_EQ(g_connectPrompts, 1);
}

TEST_F(LTVServerConnectionFactoryTest, ConnectionInfoTraceMasksThePassword) {
  ConnectionCredentialInfo info;
  info.url = u"https://h/s";
  info.user = u"ann";
  info.password.Assign(platform::String(u"s3cret"));
  // The mask has eight characters for a password of six, so it does not give away the length. A
  // fresh info has the user hidden and no anonymous flag, which the text reports as missing rather
  // than as 0.
  EXPECT_EQ(detail::DescribeConnectionInfo(info),
            u"URL: https://h/s Username: ann Password: ******** HideUserProp: 1 Anonymous is "
            u"missing.");
  info.hideUser = false;
  info.anonymousPresent = true;
  info.anonymous = true;
  EXPECT_EQ(detail::DescribeConnectionInfo(info),
            u"URL: https://h/s Username: ann Password: ******** HideUserProp: 0 Anonymous: 1");
}

TEST_F(LTVServerConnectionFactoryTest, HostsAreToldYesWhenTheEnvironmentCannotBeAsked) {
  VARIANT_BOOL answer = VARIANT_FALSE;
  ASSERT_EQ(CanShowUserInterface(&answer), S_OK);
  EXPECT_EQ(answer, VARIANT_TRUE);
  m_gate.mayShow = false;
  ASSERT_EQ(CanShowUserInterface(&answer), S_OK);
  EXPECT_EQ(answer, VARIANT_FALSE);
  // `mayShow` is still false here: a failed question turns the public answer into yes.
  m_gate.askResult = E_FAIL;
  ASSERT_EQ(CanShowUserInterface(&answer), S_OK);
  EXPECT_EQ(answer, VARIANT_TRUE);
  EXPECT_EQ(CanShowUserInterface(nullptr), E_POINTER);
  // The prompts take the same case as no.
  Bstr reserved;
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(UniqueUrl().c_str())}});
  // With the same failing gate the login prompt is skipped and E_UNAUTHORIZED returned: telling a
  // host yes does not mean that the factory will show anything.
  EXPECT_EQ(m_factory.TryAs<ILTVServerConnectionFactoryImpl>()->PrepareConnectionProperties(
                set.Get(), reserved.Put(), 0),
            E_UNAUTHORIZED);
  EXPECT_EQ(g_connectPrompts, 0);
}

TEST_F(LTVServerConnectionFactoryTest, RequiredTextPropertyOrItsError) {
  auto* factory = static_cast<LTVServerConnectionFactory*>(m_factory.Get());
  ComPtr<IPropertySet> set =
      MakeProperties({{u"PORTALNAME", Text(u"Main")}, {u"PORTALID", Int(3)}});
  Bstr value;
  ASSERT_EQ(factory->ReadRequiredStringProperty(set.Get(), u"PORTALNAME", value.Put(), u"Portal"),
            S_OK);
  EXPECT_EQ(value.ToString(), u"Main");
  // PORTALID is present but an integer. It is reported exactly like a property that is missing:
  // E_FAIL, a null output and a description that names the property.
  for (const char16_t* name : {u"PORTALID", u"MISSING"}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(name));
    EXPECT_EQ(factory->ReadRequiredStringProperty(set.Get(), name, value.Put(), u"Portal"), E_FAIL);
    EXPECT_EQ(value.Get(), nullptr);
    EXPECT_EQ(ErrorDescription(), u"ERROR: Portal property not found: " + platform::String(name));
  }
}

TEST_F(LTVServerConnectionFactoryTest, ReleaseConnectionDropsItFromTheCache) {
  const platform::String url = UniqueUrl();
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(url.c_str())}});
  ComPtr<ILTVServerConnection> first;
  ASSERT_EQ(Open(set.Get(), first), S_OK);
  ComPtr<ILTVServerConnectionFactoryImpl> impl = m_factory.TryAs<ILTVServerConnectionFactoryImpl>();
  // Releasing takes the connection out of the cache while the test still holds it, so the second
  // Open has to create another object and cannot get the old address back.
  ASSERT_EQ(impl->ReleaseConnection(first.TryAs<ILTVServerConnectionImpl>().Get()), S_OK);
  EXPECT_EQ(impl->ReleaseConnection(nullptr), E_POINTER);
  ComPtr<ILTVServerConnection> second;
  ASSERT_EQ(Open(set.Get(), second), S_OK);
  EXPECT_NE(first.Get(), second.Get());
}

TEST_F(LTVServerConnectionFactoryTest, ConnectCancelBecomesUserCancelledWithItsDescription) {
  // The cancelled request ends the Open after one Connect; the code changes to the user-cancelled
  // one, and the description is set to match.
  Script({E_HTTP_REQUEST_CANCELLED});
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(UniqueUrl().c_str())}});
  ComPtr<ILTVServerConnection> connection;
  EXPECT_EQ(Open(set.Get(), connection), E_LTV_USER_CANCELLED);
  EXPECT_FALSE(connection);
  EXPECT_EQ(ErrorDescription(), u"Cancel was clicked on connection credential dialog.");
  EXPECT_EQ(m_script.connects, 1);
}

TEST_F(LTVServerConnectionFactoryTest, TwentyOneRefusalsGiveTwentyPromptsThenUnauthorized) {
  // Connect 1 is refused, prompt 1 follows, and so on until prompt 20 leads to Connect 21. Its
  // refusal is returned without another prompt, so the limit of 20 counts prompts, not connects.
  ScriptRepeated(E_UNAUTHORIZED, 21);
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(UniqueUrl().c_str())}});
  ComPtr<ILTVServerConnection> connection;
  EXPECT_EQ(Open(set.Get(), connection), E_UNAUTHORIZED);
  EXPECT_EQ(g_connectPrompts, 20);
  EXPECT_EQ(m_script.connects, 21);
}

TEST_F(LTVServerConnectionFactoryTest, RefusedCredentialsArePromptedAndRemembered) {
  Script({E_UNAUTHORIZED});
  const platform::String url = UniqueUrl();
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(url.c_str())}});
  ComPtr<ILTVServerConnection> first;
  ASSERT_EQ(Open(set.Get(), first), S_OK);
  EXPECT_EQ(g_connectPrompts, 1);

  // A later set without a user for that URL gets the entered ones without a prompt.
  ComPtr<IPropertySet> later = MakeProperties({{u"URL", Text(url.c_str())}});
  ComPtr<ILTVServerConnection> second;
  // `later` has no user, so Open fills in the remembered login before it looks in the cache. With
  // ann as the user the set then matches the first connection.
  ASSERT_EQ(Open(later.Get(), second), S_OK);
  EXPECT_EQ(g_connectPrompts, 1);
  EXPECT_EQ(TextOf(later.Get(), u"USER"), u"ann");
  Variant password;
  ASSERT_TRUE(HasProperty(later.Get(), u"PASSWORD", &password));
  EXPECT_EQ(password.vt, VT_ARRAY | VT_UI1);  // never the clear text
  Variant hide;
  ASSERT_TRUE(HasProperty(later.Get(), u"HIDEUSERPROPERTY", &hide));
  EXPECT_EQ(hide.boolVal, VARIANT_FALSE);
  EXPECT_EQ(first.Get(), second.Get());
}

TEST_F(LTVServerConnectionFactoryTest, CancelledPromptIsRememberedUntilReset) {
  g_connectDialog = [](LONG, IPropertySet*) { return E_LTV_USER_CANCELLED; };
  const platform::String url = UniqueUrl();
  // ANONYMOUS false without a user makes Open ask for a login before it creates a connection,
  // which is why `created` stays 0. A new set is made for each Open because Open writes into the
  // one it gets.
  const auto anonymousFalse = [&] {
    return MakeProperties({{u"URL", Text(url.c_str())}, {u"ANONYMOUS", Bool(false)}});
  };
  ComPtr<IPropertySet> set = anonymousFalse();
  ComPtr<ILTVServerConnection> connection;
  EXPECT_EQ(Open(set.Get(), connection), E_LTV_USER_CANCELLED);
  EXPECT_EQ(g_connectPrompts, 1);
  EXPECT_EQ(m_script.created, 0);

  // Clears the error of the first Open, so the description checked below can only come from the
  // second.
  SetErrorInfo(0, nullptr);
  set = anonymousFalse();
  EXPECT_EQ(Open(set.Get(), connection), E_LTV_USER_CANCELLED);
  EXPECT_EQ(g_connectPrompts, 1);
  EXPECT_EQ(ErrorDescription(), u"Cancel was clicked on connection credential dialog.");

  // Forgetting the record makes the prompt appear again; without this the new dialog answer would
  // not be reached.
  ASSERT_EQ(m_factory.TryAs<ISetDefaultLtvConnectionInfo>()->ResetConnectionInfo(set.Get()), S_OK);
  g_connectDialog = EnterCredentials;
  set = anonymousFalse();
  EXPECT_EQ(Open(set.Get(), connection), S_OK);
  EXPECT_EQ(g_connectPrompts, 2);
}

// Forgetting one server's record moves the newest record into its place: the other servers'
// records are still found, each keeping its cancel, and only the forgotten one prompts again.
TEST_F(LTVServerConnectionFactoryTest, ForgettingOneRecordKeepsTheOthersFound) {
  g_connectDialog = [](LONG, IPropertySet*) { return E_LTV_USER_CANCELLED; };
  const platform::String urls[] = {UniqueUrl(), UniqueUrl(), UniqueUrl()};
  const auto setFor = [](const platform::String& url) {
    return MakeProperties({{u"URL", Text(url.c_str())}, {u"ANONYMOUS", Bool(false)}});
  };
  ComPtr<ILTVServerConnection> connection;
  // Each URL leaves its own record of a cancel, in this order; the last one is the newest.
  for (const auto& url : urls) {
    ComPtr<IPropertySet> set = setFor(url);
    EXPECT_EQ(Open(set.Get(), connection), E_LTV_USER_CANCELLED);
  }
  EXPECT_EQ(g_connectPrompts, 3);

  ComPtr<IPropertySet> first = setFor(urls[0]);
  ASSERT_EQ(m_factory.TryAs<ISetDefaultLtvConnectionInfo>()->ResetConnectionInfo(first.Get()),
            S_OK);
  // The newest record is looked up first, as it is the one that moved into the freed place. A
  // lookup that still used its former position would miss it and prompt a fourth time.
  for (const auto* url : {&urls[2], &urls[1]}) {
    ComPtr<IPropertySet> set = setFor(*url);
    EXPECT_EQ(Open(set.Get(), connection), E_LTV_USER_CANCELLED);
  }
  EXPECT_EQ(g_connectPrompts, 3);
  first = setFor(urls[0]);
  EXPECT_EQ(Open(first.Get(), connection), E_LTV_USER_CANCELLED);
  EXPECT_EQ(g_connectPrompts, 4);
}

// A record is found by the user a prompt gave it too: forgetting the login of that user (in any
// letter case) forgets the record, so a later set without a user gets no remembered login.
TEST_F(LTVServerConnectionFactoryTest, ARecordIsFoundByThePromptedUser) {
  Script({E_UNAUTHORIZED});
  const platform::String url = UniqueUrl();
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(url.c_str())}});
  ComPtr<ILTVServerConnection> first;
  ASSERT_EQ(Open(set.Get(), first), S_OK);
  EXPECT_EQ(g_connectPrompts, 1);
  // The first Open had no user in its set; ann came from the prompt. ANN must find the record
  // through that entered name.
  ComPtr<IPropertySet> named =
      MakeProperties({{u"URL", Text(url.c_str())}, {u"USER", Text(u"ANN")}});
  ASSERT_EQ(m_factory.TryAs<ISetDefaultLtvConnectionInfo>()->ResetConnectionInfo(named.Get()),
            S_OK);
  ComPtr<IPropertySet> later = MakeProperties({{u"URL", Text(url.c_str())}});
  ComPtr<ILTVServerConnection> second;
  // The result is not looked at; what counts is that no remembered password or user was written
  // into the set.
  Open(later.Get(), second);
  EXPECT_FALSE(HasProperty(later.Get(), u"PASSWORD"));
  EXPECT_NE(TextOf(later.Get(), u"USER"), u"ann");
}

struct PromptCase {
  const char* name;
  std::vector<Property> properties;  // URL is added unless MACHINE is given
  bool prompted;
};

TEST_F(LTVServerConnectionFactoryTest, PromptsBeforeConnectingOnlyForAMissingNamedLogin) {
  // A named login is complete with user and password, or with an external token together with its
  // referer; a user alone or a token alone brings the prompt. Without the ANONYMOUS property
  // nothing is asked in advance, and a set that names a MACHINE and no URL is left alone too.
  const PromptCase cases[] = {
      {"no ANONYMOUS", {}, false},
      {"anonymous", {{u"ANONYMOUS", Bool(true)}}, false},
      {"user and password",
       {{u"ANONYMOUS", Bool(false)}, {u"USER", Text(u"u")}, {u"PASSWORD", Text(u"p")}},
       false},
      {"user only", {{u"ANONYMOUS", Bool(false)}, {u"USER", Text(u"u")}}, true},
      {"federated identity",
       {{u"ANONYMOUS", Bool(false)},
        {u"externalToken", Text(u"t")},
        {u"externalReferer", Text(u"r")}},
       false},
      {"token without referer",
       {{u"ANONYMOUS", Bool(false)}, {u"externalToken", Text(u"t")}},
       true},
      {"machine without URL", {{u"MACHINE", Text(u"host")}, {u"ANONYMOUS", Bool(false)}}, false},
  };
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_connectPrompts = 0;
    ComPtr<IPropertySet> set = MakeProperties({});
    bool machine = false;
    for (const auto& [name, value] : c.properties) {
      SetProperty(set.Get(), name, value);
      machine = machine || platform::String(name) == u"MACHINE";
    }
    if (!machine) SetProperty(set.Get(), u"URL", Text(UniqueUrl().c_str()));
    ComPtr<ILTVServerConnection> connection;
    EXPECT_EQ(Open(set.Get(), connection), S_OK);
    EXPECT_EQ(g_connectPrompts, c.prompted ? 1 : 0);
    EXPECT_TRUE(HasProperty(set.Get(), u"HTTPTIMEOUT"));
    m_factory.TryAs<ILTVServerConnectionFactoryImpl3>()->ClearConnectionCache();
  }
}

// Each encrypted password is read for what it holds, also when the same bytes come again or a
// different form follows one the factory has decrypted before.
TEST_F(LTVServerConnectionFactoryTest, EncryptedPasswordsAreReadForWhatEachHolds) {
  platform::Encrypt encrypt;
  Variant filled;
  Variant empty;
  // Encrypted once and used again in later rows, so those rows present the very same bytes.
  ASSERT_EQ(encrypt.EncryptString(u"p", filled.Put()), S_OK);
  ASSERT_EQ(encrypt.EncryptString(u"", empty.Put()), S_OK);
  const struct {
    const char* name;
    const Variant* password;
    bool prompted;  // an empty password asks for the login
  } cases[] = {
      {"a password", &filled, false},        {"an empty one", &empty, true},
      {"the first again", &filled, false},   {"the same bytes again", &filled, false},
      {"the empty one again", &empty, true},
  };
  // The order of the rows matters: a result kept from the row before, or matched to the wrong
  // bytes, would give the wrong number of prompts. In row three the filled password follows the
  // empty one, in row four it repeats.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_connectPrompts = 0;
    Variant password;
    ASSERT_EQ(VariantCopy(password.Put(), c.password), S_OK);
    // A new URL for each row keeps the login entered in an earlier row from being filled in.
    ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(UniqueUrl().c_str())},
                                               {u"ANONYMOUS", Bool(false)},
                                               {u"USER", Text(u"u")},
                                               {u"PASSWORD", password}});
    ComPtr<ILTVServerConnection> connection;
    EXPECT_EQ(Open(set.Get(), connection), S_OK);
    EXPECT_EQ(g_connectPrompts, c.prompted ? 1 : 0);
  }
}

TEST_F(LTVServerConnectionFactoryTest, NoUserInterfaceGivesUnauthorizedWithoutAPrompt) {
  m_gate.mayShow = false;
  // The scripted answer "no", then the platform's own answer: tests install no dialog driver.
  for (detail::UserInterfaceGate* gate : {static_cast<detail::UserInterfaceGate*>(&m_gate),
                                          static_cast<detail::UserInterfaceGate*>(nullptr)}) {
    SCOPED_TRACE(gate ? "scripted" : "platform");
    detail::UserInterfaceGate::Install(gate);
    ComPtr<IPropertySet> set =
        MakeProperties({{u"URL", Text(UniqueUrl().c_str())}, {u"ANONYMOUS", Bool(false)}});
    ComPtr<ILTVServerConnection> connection;
    EXPECT_EQ(Open(set.Get(), connection), E_UNAUTHORIZED);
    EXPECT_EQ(g_connectPrompts, 0);
    EXPECT_EQ(m_script.created, 0);
  }
}

// `dialogAnswer` is what the certificate dialog returns, and `connects` is 2 where a retry follows
// and 1 where the error is final.
struct CertificateCase {
  const char* name;
  HRESULT certificateError;
  HRESULT dialogAnswer;
  HRESULT expected;
  int connects;
};

TEST_F(LTVServerConnectionFactoryTest, CertificatePromptIsShownOnceAndOnlyOkAccepts) {
  // A decline and a cancel both give back the certificate error that raised the question, not the
  // dialog's own code: a cancel here does not become the user-cancelled result, unlike in the
  // login prompt.
  const CertificateCase cases[] = {
      {"accepted", E_HTTP_CERTIFICATE_ERROR, S_OK, S_OK, 2},
      {"declined", E_HTTP_CERTIFICATE_ERROR2, E_FAIL, E_HTTP_CERTIFICATE_ERROR2, 1},
      {"cancelled", E_HTTP_CERTIFICATE_ERROR, E_LTV_USER_CANCELLED, E_HTTP_CERTIFICATE_ERROR, 1},
  };
  for (const CertificateCase& c : cases) {
    SCOPED_TRACE(c.name);
    m_script.connects = 0;
    g_sslPrompts = 0;
    Script({c.certificateError});
    g_sslDialog = [&c](LONG, IPropertySet*) { return c.dialogAnswer; };
    ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(UniqueUrl().c_str())}});
    ComPtr<ILTVServerConnection> connection;
    EXPECT_EQ(Open(set.Get(), connection), c.expected);
    EXPECT_EQ(g_sslPrompts, 1);
    EXPECT_EQ(m_script.connects, c.connects);
    Variant verify;
    EXPECT_EQ(HasProperty(set.Get(), u"SSLVERIFYPEER", &verify), c.expected == S_OK);
    if (c.expected == S_OK) {
      EXPECT_EQ(verify.boolVal, VARIANT_FALSE);
    }
  }
  // A second certificate error after acceptance is not asked about again.
  m_script.connects = 0;
  g_sslPrompts = 0;
  // The second error is returned at once, although the user would accept again. Without that limit
  // a server that keeps failing would bring up the dialog again and again.
  Script({E_HTTP_CERTIFICATE_ERROR, E_HTTP_CERTIFICATE_ERROR});
  g_sslDialog = [](LONG, IPropertySet*) { return S_OK; };
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(UniqueUrl().c_str())}});
  ComPtr<ILTVServerConnection> connection;
  EXPECT_EQ(Open(set.Get(), connection), E_HTTP_CERTIFICATE_ERROR);
  EXPECT_EQ(g_sslPrompts, 1);
}

TEST_F(LTVServerConnectionFactoryTest, HttpsRequiredRewritesTheUrl) {
  Script({E_HTTP_HTTPS_REQUIRED});
  // The explicit port 80 belongs to http and is dropped with the scheme, so the https URL uses its
  // default port. The second Connect already sees the new URL.
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(u"http://secure.test:80/site")}});
  ComPtr<ILTVServerConnection> connection;
  ASSERT_EQ(Open(set.Get(), connection), S_OK);
  EXPECT_EQ(TextOf(set.Get(), u"URL"), u"https://secure.test/site");
  ASSERT_EQ(m_script.connectUrls.size(), 2u);
  EXPECT_EQ(m_script.connectUrls[1], u"https://secure.test/site");
}

TEST_F(LTVServerConnectionFactoryTest, ProxyPromptRetriesAndItsCancelIsReturned) {
  // The dialog's S_OK leads to a second Connect, which succeeds. In the second half the cancel
  // comes back as the result, in place of the proxy error.
  Script({E_HTTP_PROXY_AUTHENTICATION_REQUIRED});
  g_proxyDialog = [](LONG, IPropertySet*) { return S_OK; };
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(UniqueUrl().c_str())}});
  ComPtr<ILTVServerConnection> connection;
  EXPECT_EQ(Open(set.Get(), connection), S_OK);
  EXPECT_EQ(g_proxyPrompts, 1);

  Script({E_HTTP_PROXY_AUTHENTICATION_REQUIRED});
  g_proxyDialog = [](LONG, IPropertySet*) { return E_LTV_USER_CANCELLED; };
  set = MakeProperties({{u"URL", Text(UniqueUrl().c_str())}});
  EXPECT_EQ(Open(set.Get(), connection), E_LTV_USER_CANCELLED);
}

TEST_F(LTVServerConnectionFactoryTest, InsecureTokenUrlQuestionDeclinedThenAllowedOnce) {
  const platform::String url = UniqueUrl();
  Script({E_LTV_INSECURE_TOKENSERVICE_URL});
  m_gate.answer = 7;  // No
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text((url + u"/").c_str())}});
  ComPtr<ILTVServerConnection> connection;
  EXPECT_EQ(Open(set.Get(), connection), E_LTV_INSECURE_TOKENSERVICE_URL_DECLINED);
  EXPECT_EQ(ErrorDescription(), u"Did not connect due to insecure (non-https) Token Service URL.");
  EXPECT_EQ(m_gate.boxes, 1);
  Variant allowed;
  ASSERT_TRUE(HasProperty(set.Get(), u"ALLOWINSECURETOKENURL", &allowed));
  EXPECT_EQ(allowed.vt, VT_BOOL);
  EXPECT_EQ(allowed.boolVal, VARIANT_FALSE);

  // A refusal is asked again; a yes is remembered for the server.
  Script({E_LTV_INSECURE_TOKENSERVICE_URL});
  m_gate.answer = 6;
  set = MakeProperties({{u"URL", Text((url + u"/").c_str())}});
  ASSERT_EQ(Open(set.Get(), connection), S_OK);
  EXPECT_EQ(m_gate.boxes, 2);
  ASSERT_TRUE(HasProperty(set.Get(), u"ALLOWINSECURETOKENURL", &allowed));
  EXPECT_EQ(allowed.boolVal, VARIANT_TRUE);

  Script({E_LTV_INSECURE_TOKENSERVICE_URL});
  m_gate.answer = 7;
  // The other user keeps the cached connection from answering, so Connect really returns the
  // insecure URL error. The box would now say No, and success with the count still at 2 shows that
  // the remembered yes was used.
  set = MakeProperties({{u"URL", Text((url + u"/").c_str())}, {u"USER", Text(u"other")}});
  EXPECT_EQ(Open(set.Get(), connection), S_OK);
  EXPECT_EQ(m_gate.boxes, 2);
}

TEST_F(LTVServerConnectionFactoryTest, InsecureTokenUrlQuestionGoesThroughTheMessageBox) {
  const platform::String url = UniqueUrl();
  // The null gate lets the question go to the real message box call, and the scripted driver
  // answers it there with No. This checks the text, caption and style, which the test above does
  // not look at.
  auto driver = std::make_shared<platform::ScriptedDialogDriver>();
  platform::MessageBoxStep no;
  no.answer = 7;
  driver->Answer(no);
  platform::ScopedDialogDriver scoped(driver);
  detail::UserInterfaceGate::Install(nullptr);
  Script({E_LTV_INSECURE_TOKENSERVICE_URL});
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text((url + u"/").c_str())}});
  ComPtr<ILTVServerConnection> connection;
  EXPECT_EQ(Open(set.Get(), connection), E_LTV_INSECURE_TOKENSERVICE_URL_DECLINED);
  const std::vector<platform::TranscriptEntry> transcript = driver->Transcript();
  ASSERT_EQ(transcript.size(), 1u);
  EXPECT_EQ(transcript[0].kind, platform::TranscriptEntry::Kind::MessageBox);
  // The server is named without the trailing slash.
  EXPECT_EQ(transcript[0].text,
            u"The token service URL " + url +
                u" is not secure, as it does not use secure HTTP (https://).\nThe username and "
                u"password will be transmitted in clear text (unencrypted).\n\nDo you want to "
                u"proceed?");
  EXPECT_EQ(transcript[0].caption, u"Insecure Token Service URL");
  // 0x4 for Yes and No, 0x30 for the exclamation sign and 0x100 for the second button as default
  // add up to 0x134.
  EXPECT_EQ(transcript[0].style, 0x134u);  // Yes and No, exclamation, No as default
  Variant allowed;
  ASSERT_TRUE(HasProperty(set.Get(), u"ALLOWINSECURETOKENURL", &allowed));
  EXPECT_EQ(allowed.boolVal, VARIANT_FALSE);
}

// A host's timed notice: records what it was asked to show.
class RecordingNotice final : public ComObject<RecordingNotice, ITimedPrompt, ITimedNotice> {
 public:
  static constexpr const OLECHAR* kClassName = u"RecordingNotice";
  // The out pointer is a counted reference under the COM rules, so the object adds one on itself
  // before it hands itself out.
  HRESULT get_Notice(ITimedNotice** outNotice) override {
    *outNotice = this;
    AddRef();
    return S_OK;
  }
  HRESULT Show(LONG kind, LONG timeoutMs, BSTR message) override {
    ++shown;
    lastKind = kind;
    lastTimeout = timeoutMs;
    lastMessage = platform::String(message);
    return S_OK;
  }
  int shown = 0;
  LONG lastKind = 0;
  LONG lastTimeout = 0;
  platform::String lastMessage;

 private:
  ~RecordingNotice() override = default;
};

TEST_F(LTVServerConnectionFactoryTest, HostsTimedNoticeTellsAndDeclinesWithoutAQuestion) {
  // The host offers its notice under the text form of the interface id, and the factory finds it
  // there and does without a message box.
  ComPtr<IComponentLocator> locator;
  ASSERT_EQ(BqCreateInstance(CLSID_ComponentLocator, locator.Put()), S_OK);
  ComPtr<IUidValue> uid;
  ASSERT_EQ(BqCreateInstance(CLSID_UidValue, uid.Put()), S_OK);
  OLECHAR iidText[40] = {};
  StringFromGUID2(IID_ITimedPrompt, iidText, 40);
  ASSERT_EQ(uid->put_Value(Text(iidText)), S_OK);
  auto* notice = new RecordingNotice();
  ComPtr<ITimedPrompt> prompt = ComPtr<ITimedPrompt>::Adopt(notice);
  ASSERT_EQ(locator->Offer(uid.Get(), prompt.Get()), S_OK);

  const platform::String url = UniqueUrl();
  Script({E_LTV_INSECURE_TOKENSERVICE_URL});
  // This URL has no trailing slash, so cutting at the last slash takes off the path:
  // server7.test/site is named as server7.test. The URL with a slash at the end in the test above
  // loses just that slash.
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(url.c_str())}});
  ComPtr<ILTVServerConnection> connection;
  const HRESULT hr = Open(set.Get(), connection);
  // The description is read before Withdraw, a further COM call that could replace the thread's
  // error. The withdrawal comes before the checks so that later tests do not find the notice.
  const platform::String description = ErrorDescription();
  locator->Withdraw(uid.Get());
  EXPECT_EQ(hr, E_LTV_INSECURE_TOKENSERVICE_URL_DECLINED);
  EXPECT_EQ(description, u"Did not connect due to insecure (non-https) Token Service URL.");
  EXPECT_EQ(m_gate.boxes, 0);
  EXPECT_EQ(notice->shown, 1);
  EXPECT_EQ(notice->lastKind, 2);
  EXPECT_EQ(notice->lastTimeout, 60000);
  // The server is the URL cut before its last slash.
  EXPECT_EQ(notice->lastMessage,
            u"The token service URL " + url.substr(0, url.rfind(u'/')) +
                u" is not secure, as it does not use secure HTTP (https://). Not accessing "
                u"services authenticated by token.");
}

TEST_F(LTVServerConnectionFactoryTest, AMessageBoxThatCannotBeShownDeclines) {
  Script({E_LTV_INSECURE_TOKENSERVICE_URL});
  m_gate.answer = -1;
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(UniqueUrl().c_str())}});
  ComPtr<ILTVServerConnection> connection;
  EXPECT_EQ(Open(set.Get(), connection), E_LTV_INSECURE_TOKENSERVICE_URL_DECLINED);
}

// The redirection probe against a local server.
class LTVServerConnectionFactoryRedirectTest : public LTVServerConnectionFactoryTest {
 protected:
  // One server serves the tests of this suite, so each test clears the request log before it
  // counts requests.
  static void SetUpTestSuite() { s_server = new LocalHttpServer(); }
  static void TearDownTestSuite() {
    delete s_server;
    s_server = nullptr;
  }
  void SetUp() override {
    LTVServerConnectionFactoryTest::SetUp();
    s_server->ClearLog();
  }
  static platform::String ServerUrl(const std::string& path) {
    return platform::String(platform::Utf8ToUtf16(s_server->Url(path)));
  }
  static LocalHttpServer* s_server;
};
LocalHttpServer* LTVServerConnectionFactoryRedirectTest::s_server = nullptr;

TEST_F(LTVServerConnectionFactoryRedirectTest, SixRedirectsGiveFiveFollowed) {
  for (int i = 0; i < 7; ++i) {
    s_server->Redirect("/r" + std::to_string(i), 302, "/r" + std::to_string(i + 1));
  }
  // The connections are scripted, so the requests the server sees are the probes alone. Connect
  // fails at r0, a probe leads to r1, and so on; after five probes the sixth Connect fails at r5
  // and its error is returned. That gives six connects, five requests and r5 as the final URL.
  ScriptRepeated(E_HTTP_REQUEST_FAILED, 6);
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(ServerUrl("/r0").c_str())}});
  ComPtr<ILTVServerConnection> connection;
  EXPECT_EQ(Open(set.Get(), connection), E_HTTP_REQUEST_FAILED);
  EXPECT_EQ(m_script.connects, 6);
  EXPECT_EQ(s_server->Requests().size(), 5u);
  EXPECT_EQ(TextOf(set.Get(), u"URL"), ServerUrl("/r5"));
}

TEST_F(LTVServerConnectionFactoryRedirectTest, NoRedirectsWithoutSoap) {
  s_server->Redirect("/nosoap", 302, "/elsewhere");
  // A connection that does not support SOAP gets its failure returned without a probe, so the
  // server log stays empty.
  m_script.supportsSoap = false;
  Script({E_HTTP_REQUEST_FAILED});
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(ServerUrl("/nosoap").c_str())}});
  ComPtr<ILTVServerConnection> connection;
  EXPECT_EQ(Open(set.Get(), connection), E_HTTP_REQUEST_FAILED);
  EXPECT_EQ(s_server->Requests().size(), 0u);
  EXPECT_EQ(m_script.connects, 1);
}

struct LocationCase {
  const char* name;
  std::string location;      // as the server sends it
  std::string expectedPath;  // on the same server; empty: expectedUrl names another host
  bool passwordKept;
};

TEST_F(LTVServerConnectionFactoryRedirectTest, LocationIsResolvedAndThePasswordStaysHome) {
  // The relative path replaces the last segment of /dir/start, blanks around the value are
  // dropped, and localhost is the same server under another host name, which is enough to remove
  // the password from the set.
  const LocationCase cases[] = {
      {"relative path", "next/b", "/dir/next/b", true},
      {"absolute path with blanks", "  /other/c  ", "/other/c", true},
      {"other host", "http://localhost:" + std::to_string(s_server->Port()) + "/x", "", false},
  };
  for (const LocationCase& c : cases) {
    SCOPED_TRACE(c.name);
    m_script.connects = 0;
    s_server->Redirect("/dir/start", 302, c.location);
    Script({E_HTTP_REQUEST_FAILED, S_OK});
    ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(ServerUrl("/dir/start").c_str())},
                                               {u"USER", Text(u"u")},
                                               {u"PASSWORD", Text(u"pw")}});
    ComPtr<ILTVServerConnection> connection;
    EXPECT_EQ(Open(set.Get(), connection), S_OK);
    const platform::String expected = c.expectedPath.empty()
                                          ? platform::String(platform::Utf8ToUtf16(c.location))
                                          : ServerUrl(c.expectedPath);
    EXPECT_EQ(TextOf(set.Get(), u"URL"), expected);
    EXPECT_EQ(HasProperty(set.Get(), u"PASSWORD"), c.passwordKept);
    // The cases start from the same URL, so the cache is emptied to keep one round's connection
    // out of the next.
    m_factory.TryAs<ILTVServerConnectionFactoryImpl3>()->ClearConnectionCache();
  }
}

TEST_F(LTVServerConnectionFactoryRedirectTest, RedirectionWithoutAWebLocationFails) {
  // The first path answers 302 without a Location, the second points to a scheme that is not http
  // or https. Both end with E_INVALIDARG instead of the Connect error, and the set keeps the URL
  // it came with.
  s_server->Answer("/nowhere", 302, "");
  s_server->Redirect("/file", 302, "file:///etc/passwd");
  for (const char* path : {"/nowhere", "/file"}) {
    SCOPED_TRACE(path);
    Script({E_HTTP_REQUEST_FAILED});
    const platform::String url = ServerUrl(path);
    ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(url.c_str())}});
    ComPtr<ILTVServerConnection> connection;
    EXPECT_EQ(Open(set.Get(), connection), E_INVALIDARG);
    EXPECT_EQ(ErrorDescription(), u"Redirection failed.");
    EXPECT_EQ(TextOf(set.Get(), u"URL"), url);
  }
}

// Open against real servers: each Connect is one request of the request component over the
// connection's property set, and the library's own dialogs answer through a scripted driver.
class LTVServerConnectionFactoryServerTest : public LTVServerConnectionFactoryTest {
 protected:
  void SetUp() override {
    LTVServerConnectionFactoryTest::SetUp();
    g_realDialogs = true;
    m_driver = std::make_shared<platform::ScriptedDialogDriver>();
    m_driverScope = std::make_unique<platform::ScopedDialogDriver>(m_driver);
    // Connect now sends a real request, so its results come from the servers of the test and the
    // queued results are not used.
    m_script.connect = [](IPropertySet* properties) { return RequestThroughServer(properties); };
  }
  void TearDown() override {
    // The driver is uninstalled first. The shared pointer keeps its record readable afterwards: a
    // reported problem or an expected dialog that was not shown fails the test. The base class
    // runs last because it disarms the script.
    m_driverScope.reset();
    g_realDialogs = false;
    for (const auto& problem : m_driver->Problems()) ADD_FAILURE() << problem;
    EXPECT_EQ(m_driver->PendingSteps(), 0u);
    LTVServerConnectionFactoryTest::TearDown();
  }
  // One GET of the set's URL, as a connection sends it, trusting the test authority.
  static HRESULT RequestThroughServer(IPropertySet* properties) {
    ComPtr<IRestRequester> requester;
    EXPECT_EQ(CoCreateInstance(CLSID_HttpRequester, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IRestRequester, reinterpret_cast<void**>(requester.Put())),
              S_OK);
    if (!requester) return E_FAIL;
    // The requester works on the connection's own set, so a login or certificate choice that a
    // dialog wrote there takes effect on the next attempt.
    requester.TryAs<IMessageChannel>()->put_Properties(properties);
    // With the test authority trusted, CaSigned servers pass the certificate check, while the
    // SelfSigned and WrongHost servers used below still fail it.
    requester.TryAs<IHttpRequesterOptions>()->put_CaCertificateFile(
        Bstr(platform::Utf8ToUtf16(TestCertificates::Get().authority.certificate)).Get());
    return requester->Send(Bstr(TextOf(properties, u"URL")).Get(), 1, nullptr, nullptr);
  }
  static platform::String UrlOf(const LocalHttpServer& server, const std::string& path) {
    return platform::String(platform::Utf8ToUtf16(server.Url(path)));
  }
  std::shared_ptr<platform::ScriptedDialogDriver> m_driver;
  std::unique_ptr<platform::ScopedDialogDriver> m_driverScope;
};

using platform::DialogAction;

// Ids the scripted driver uses to match the library's dialogs and their controls. They have to
// agree with the dialog templates. The user and password controls have the same ids in the login
// and the proxy dialog.
constexpr UINT kConnectTemplate = 101;
constexpr UINT kCertificateTemplate = 102;
constexpr UINT kProxyTemplate = 103;
constexpr int kDialogUrl = 2003;
constexpr int kDialogUser = 2001;
constexpr int kDialogPassword = 2002;
constexpr int kAcceptCertificate = 2004;

TEST_F(LTVServerConnectionFactoryServerTest, RefusedCredentialsAreAskedForAndRemembered) {
  LocalHttpServer server(ServerTls::CaSigned);
  server.ServeTokens("/tokens", "ann", "right", "tok");
  server.RequireToken("/site/info", "tok", "{}");
  const platform::String url = UrlOf(server, "/site/info");
  const platform::String tokens = UrlOf(server, "/tokens");
  // The first answer is refused, the second accepted.
  for (const char16_t* password : {u"wrong", u"right"}) {
    // Steps are queued in the order in which the dialogs are expected; the login dialog must also
    // show the URL of the server it asks for.
    m_driver->Expect(
        {kConnectTemplate,
         {{kDialogUrl, url}},
         {},
         std::nullopt,
         {DialogAction::TypeText(kDialogUser, u"ann"),
          DialogAction::TypeText(kDialogPassword, password), DialogAction::ClickOn(IDOK)}});
  }
  ComPtr<IPropertySet> set =
      MakeProperties({{u"URL", Text(url.c_str())}, {u"TOKENSERVICEURL", Text(tokens.c_str())}});
  ComPtr<ILTVServerConnection> connection;
  // The first Connect has no login and is refused. The wrong password costs one token request and
  // a second refusal, the right one gets the token, so two dialogs and two token requests are
  // counted.
  ASSERT_EQ(Open(set.Get(), connection), S_OK);
  EXPECT_EQ(m_driver->DialogCount(), 2u);
  EXPECT_EQ(server.RequestsTo("/tokens").size(), 2u);
  const auto served = server.RequestsTo("/site/info");
  ASSERT_FALSE(served.empty());
  EXPECT_EQ(served.back().Header("Authorization"), "Bearer tok");
  // The answer stays in the set encrypted, never as clear text.
  Variant password;
  ASSERT_TRUE(HasProperty(set.Get(), u"PASSWORD", &password));
  EXPECT_EQ(password.vt, VT_ARRAY | VT_UI1);

  // A later Open for the URL without a user gets the remembered login and the held connection.
  ComPtr<IPropertySet> again =
      MakeProperties({{u"URL", Text(url.c_str())}, {u"TOKENSERVICEURL", Text(tokens.c_str())}});
  ComPtr<ILTVServerConnection> second;
  ASSERT_EQ(Open(again.Get(), second), S_OK);
  EXPECT_EQ(second.Get(), connection.Get());
  EXPECT_EQ(TextOf(again.Get(), u"USER"), u"ann");
  EXPECT_EQ(m_driver->DialogCount(), 2u);
}

// The process-wide proxy settings of one test, restored when it ends.
class ScopedProxyStore {
 public:
  explicit ScopedProxyStore(const std::string& proxyUrl) {
    EXPECT_EQ(CoCreateInstance(CLSID_ProxyCredentialsStore, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IProxyCredentialsStore, reinterpret_cast<void**>(m_store.Put())),
              S_OK);
    m_store->put_ProxyServer(Bstr(platform::Utf8ToUtf16(proxyUrl)).Get());
  }
  ~ScopedProxyStore() {
    // The store is shared by the process, so settings left there could send the requests of later
    // tests to a proxy that is gone, or suppress their proxy prompt. The cancelled mark is reset
    // by a call of its own, after the login is cleared.
    m_store->put_ProxyServer(Bstr(u"").Get());
    m_store->Clear();
    m_store->put_PromptCancelled(VARIANT_FALSE);
  }
  IProxyCredentialsStore* operator->() const { return m_store.Get(); }

 private:
  ComPtr<IProxyCredentialsStore> m_store;
};

TEST_F(LTVServerConnectionFactoryServerTest, ProxyLoginIsAskedForOnceAndGoesThroughTheStore) {
  LocalHttpServer server(ServerTls::CaSigned);
  server.Answer("/p", 200, "{}");
  LocalProxy proxy("pu", "pp");
  // Declared after the proxy, so the settings are restored before the proxy itself is destroyed.
  ScopedProxyStore store(proxy.Url());
  m_driver->Expect({kProxyTemplate,
                    {},
                    {},
                    std::nullopt,
                    {DialogAction::TypeText(kDialogUser, u"pu"),
                     DialogAction::TypeText(kDialogPassword, u"pp"), DialogAction::ClickOn(IDOK)}});
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(UrlOf(server, "/p").c_str())}});
  ComPtr<ILTVServerConnection> connection;
  ASSERT_EQ(Open(set.Get(), connection), S_OK);
  // The proxy refuses the first attempt, which never reaches the server. After the dialog the
  // second attempt opens one tunnel and sends the one request the server logs.
  EXPECT_EQ(proxy.Refusals(), 1);
  EXPECT_EQ(proxy.Tunnels(), 1);
  EXPECT_EQ(server.RequestsTo("/p").size(), 1u);
  VARIANT_BOOL accepted = VARIANT_FALSE;
  store->get_Accepted(&accepted);
  EXPECT_EQ(accepted, VARIANT_TRUE);
  // Nothing the proxy login gave is written into the connection's set.
  EXPECT_FALSE(HasProperty(set.Get(), u"USER"));
  EXPECT_FALSE(HasProperty(set.Get(), u"PASSWORD"));
}

TEST_F(LTVServerConnectionFactoryServerTest, CancelledProxyLoginIsNotAskedAgain) {
  LocalHttpServer server(ServerTls::CaSigned);
  server.Answer("/p", 200, "{}");
  LocalProxy proxy("pu", "pp");
  ScopedProxyStore store(proxy.Url());
  // A single dialog is queued for two attempts. The second attempt is refused by the proxy again,
  // but the remembered cancel answers in place of a dialog; a second dialog would be one the
  // driver does not expect.
  m_driver->Expect({kProxyTemplate, {}, {}, std::nullopt, {DialogAction::ClickOn(IDCANCEL)}});
  for (int attempt = 0; attempt < 2; ++attempt) {
    ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(UrlOf(server, "/p").c_str())}});
    ComPtr<ILTVServerConnection> connection;
    EXPECT_EQ(Open(set.Get(), connection), E_LTV_USER_CANCELLED);
  }
  EXPECT_EQ(m_driver->DialogCount(), 1u);
  EXPECT_EQ(proxy.Refusals(), 2);
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(LTVServerConnectionFactoryServerTest, AcceptedCertificateIsPinnedForTheSet) {
  LocalHttpServer server(ServerTls::SelfSigned);
  server.Answer("/c", 200, "{}");
  const platform::String url = UrlOf(server, "/c");
  m_driver->Expect({kCertificateTemplate,
                    {},
                    {},
                    std::nullopt,
                    {DialogAction::ClickOn(kAcceptCertificate), DialogAction::ClickOn(IDOK)}});
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(url.c_str())}});
  ComPtr<ILTVServerConnection> connection;
  ASSERT_EQ(Open(set.Get(), connection), S_OK);
  EXPECT_EQ(m_script.connects, 2);
  // The first Connect fails in the TLS handshake before a request is sent, so two connects give
  // one logged request.
  EXPECT_EQ(server.RequestsTo("/c").size(), 1u);
  Variant verify;
  ASSERT_TRUE(HasProperty(set.Get(), u"SSLVERIFYPEER", &verify));
  EXPECT_EQ(verify.boolVal, VARIANT_FALSE);
  // Acceptance writes two things into the set: the general check is turned off, and the accepted
  // certificate is kept with it.
  EXPECT_TRUE(HasProperty(set.Get(), u"SSLPINNEDCERTIFICATE"));
}

TEST_F(LTVServerConnectionFactoryServerTest, DeclinedCertificateGivesTheCertificateError) {
  // The two certificate codes stay apart up to the caller: a self-signed certificate gives the
  // first, a certificate for another host the second.
  const std::pair<ServerTls, HRESULT> cases[] = {{ServerTls::SelfSigned, E_HTTP_CERTIFICATE_ERROR},
                                                 {ServerTls::WrongHost, E_HTTP_CERTIFICATE_ERROR2}};
  for (const auto& [tls, expected] : cases) {
    SCOPED_TRACE(static_cast<int>(tls));
    LocalHttpServer server(tls);
    server.Answer("/c", 200, "{}");
    // The dialog starts with "decline" chosen; OK keeps it.
    m_driver->Expect({kCertificateTemplate, {}, {}, std::nullopt, {DialogAction::ClickOn(IDOK)}});
    ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(UrlOf(server, "/c").c_str())}});
    ComPtr<ILTVServerConnection> connection;
    EXPECT_EQ(Open(set.Get(), connection), expected);
    // The certificate is turned down before a request is sent, so the server has logged none.
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(HasProperty(set.Get(), u"SSLVERIFYPEER"));
  }
  EXPECT_EQ(m_driver->DialogCount(), 2u);
}

// `probed` is the URL that was asked, `header` the whole Location line with its name, and a null
// `target` a refusal.
struct TargetCase {
  const char16_t* probed;
  const char16_t* header;
  const char16_t* target;  // nullptr: refused
};

TEST(RedirectionTarget, ResolvesTheValueAndRefusesToLeaveHttps) {
  // An https page may lead to another https host but not to http, even on the same host. The
  // scheme is compared without regard to case and kept as written. A value starting with two
  // slashes takes over the scheme, one with a single slash the scheme and host, and a bare y
  // replaces the last path segment and drops the query. The :8 in the sixth row is part of the
  // path, not a port.
  const TargetCase cases[] = {
      {u"https://a.test/s/x", u"Location: https://b.test:8443/y", u"https://b.test:8443/y"},
      {u"https://a.test/s/x", u"Location: http://a.test/y", nullptr},
      {u"HTTPS://a.test/s/x", u"Location: /y", u"HTTPS://a.test/y"},
      {u"https://a.test/s/x", u"Location: //b.test/z", u"https://b.test/z"},
      {u"http://a.test/s/x?q=1", u"Location: y", u"http://a.test/s/y"},
      {u"http://a.test/s", u"Location: \t https://a.test/s/y:8 \r\n", u"https://a.test/s/y:8"},
      {u"http://a.test/s", u"Location: ftp://a.test/f", nullptr},
      {u"http://a.test/s", u"Location:   ", nullptr},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.header));
    platform::String target;
    EXPECT_EQ(detail::RedirectionTarget(c.probed, c.header, target), c.target != nullptr);
    EXPECT_EQ(target, platform::String(c.target ? c.target : u""));
  }
  // The host is compared without regard to case, and a missing port counts as the scheme's
  // default, so :80 equals none for http. A different scheme or another port makes a different
  // origin.
  EXPECT_TRUE(detail::IsSameOrigin(u"http://Site.test/a", u"http://site.test:80/b"));
  EXPECT_FALSE(detail::IsSameOrigin(u"http://site.test/a", u"https://site.test/a"));
  EXPECT_FALSE(detail::IsSameOrigin(u"http://site.test:8080/a", u"http://site.test/a"));
}

// ---- Connection names and files opened through the thread's factory -------------------------

ComPtr<ILTVServerConnectionName3> NameOf(std::initializer_list<Property> properties) {
  ComPtr<ILTVServerConnectionName3> name =
      CreateByClsid<ILTVServerConnectionName3>(CLSID_LTVServerConnectionName);
  EXPECT_EQ(name->put_ConnectionProperties(MakeProperties(properties).Get()), S_OK);
  return name;
}

// A new name of an internet portal at `url` with a login, as the portal questions see it.
ComPtr<ILTVServerConnectionNameImpl> PortalNameOf(const platform::String& url) {
  // The login is in the set from the start, so the probe need not ask for one; mode 1 and server
  // type 3 are also what the administration tests use for a portal connection.
  return NameOf({{u"URL", Text(url.c_str())},
                 {u"USER", Text(u"ann")},
                 {u"PASSWORD", Text(u"pw")},
                 {u"CONNECTIONMODE", Int(1)},
                 {u"SERVERTYPE", Int(3)}})
      .TryAs<ILTVServerConnectionNameImpl>();
}

TEST_F(LTVServerConnectionFactoryTest, NameOpensThroughTheThreadFactoryAndKeepsWhatOpenWrote) {
  const platform::String url = UniqueUrl();
  ComPtr<ILTVServerConnectionName3> name =
      NameOf({{u"URL", Text(url.c_str())}, {u"USER", Text(u"ann")}, {u"PASSWORD", Text(u"pw")}});
  ComPtr<IUnknown> first;
  ASSERT_EQ(name.TryAs<IName>()->Open(first.Put()), S_OK);
  ASSERT_TRUE(first);
  ComPtr<IPropertySet> own;
  ASSERT_EQ(name->get_ConnectionProperties(own.Put()), S_OK);
  EXPECT_TRUE(HasProperty(own.Get(), u"HTTPTIMEOUT"));
  ComPtr<IUnknown> second;
  ASSERT_EQ(name.TryAs<IName>()->Open(second.Put()), S_OK);
  EXPECT_EQ(second.Get(), first.Get());
  // The second Open of the name is answered from the factory's cache, so no further Connect is
  // made.
  EXPECT_EQ(m_script.connects, 1);
  EXPECT_EQ(name.TryAs<IName>()->Open(nullptr), E_POINTER);
}

struct PortalProbeCase {
  const char* what;
  const char16_t* portalSelf;
  VARIANT_BOOL answer;
};

TEST_F(LTVServerConnectionFactoryTest, PortalProbeAsksThePortalAdministrationOnce) {
  // The value is read from text and without regard to case: "True" is yes. A description without
  // the key is taken as no, and that no is an answer like the others, so it is kept.
  const PortalProbeCase cases[] = {{"portal", u"{\"isPortal\":\"True\"}", VARIANT_TRUE},
                                   {"hub", u"{\"isPortal\":\"false\"}", VARIANT_FALSE},
                                   {"no answer", u"{}", VARIANT_FALSE}};
  for (const PortalProbeCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakeAdminScript script;
    script.portal = true;
    script.portalSelf = c.portalSelf;
    m_script.admin = MakeObject<FakeServerObjectAdmin>(script).TryAs<IServerObjectAdmin>();
    auto* fake = static_cast<FakeServerObjectAdmin*>(m_script.admin.Get());
    const ComPtr<ILTVServerConnectionNameImpl> impl = PortalNameOf(UniqueUrl());
    VARIANT_BOOL answer = VARIANT_FALSE;
    EXPECT_EQ(impl->get_IsPortal(&answer), S_OK);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(impl->get_IsPortal(&answer), S_OK);
    EXPECT_EQ(answer, c.answer);
    // Two questions but one description fetched: the name keeps the answer. The connection's
    // hosted services property, in contrast, asks anew each time.
    EXPECT_EQ(fake->portalSelfCalls, 1);
  }
}

TEST_F(LTVServerConnectionFactoryTest, FailedPortalProbeAnswersNoAndAsksAgain) {
  // Two failures for two questions. The getter hides the failure, returning S_OK and false, but
  // two connects show that it was not kept as an answer.
  Script({E_ACCESSDENIED, E_ACCESSDENIED});
  const ComPtr<ILTVServerConnectionNameImpl> impl = PortalNameOf(UniqueUrl());
  VARIANT_BOOL answer = VARIANT_TRUE;
  EXPECT_EQ(impl->get_IsPortal(&answer), S_OK);
  EXPECT_EQ(answer, VARIANT_FALSE);
  EXPECT_EQ(impl->get_IsPortal(&answer), S_OK);
  EXPECT_EQ(m_script.connects, 2);
}

TEST_F(LTVServerConnectionFactoryTest, CachedConnectionIsFoundFromAFileWithoutConnecting) {
  // mkdtemp writes the final name into the array, so it must be a writable buffer and not a string
  // literal.
  char pattern[] = "/tmp/ltv-cached-file-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  const platform::String file = platform::Utf8ToUtf16(folder + "/site.ltv");
  const platform::String url = UniqueUrl();
  ComPtr<IPropertySet> opened = MakeProperties({{u"URL", Text(url.c_str())},
                                                {u"USER", Text(u"ann")},
                                                {u"PASSWORD", Text(u"pw")},
                                                {u"HIDEUSERPROPERTY", Bool(false)}});
  ComPtr<ILTVServerConnection> connection;
  ASSERT_EQ(Open(opened.Get(), connection), S_OK);
  ComPtr<ILTVServerConnectionName3> name = NameOf({});
  // The name gets the set after Open has completed it, so the file is written from the values the
  // cached connection was opened with.
  ASSERT_EQ(name->put_ConnectionProperties(opened.Get()), S_OK);
  auto impl = m_factory.TryAs<ILTVServerConnectionFactoryImpl3>();
  ComPtr<IPropertySet> fileProperties =
      MakeProperties({{u"NAME", Text(u"Site")}, {u"CONNECTION", Variant::FromUnknown(name.Get())}});
  ASSERT_EQ(impl->SaveConnectionFile(Bstr(file).Get(), fileProperties.Get()), S_OK);
  // Taken before the lookup, which must find the held connection by the file's properties without
  // a new Connect.
  const int connects = m_script.connects;
  ComPtr<ILTVServerConnection> cached;
  ASSERT_EQ(impl->GetCachedConnectionFromFile(Bstr(file).Get(), cached.Put()), S_OK);
  EXPECT_EQ(cached.Get(), connection.Get());
  EXPECT_EQ(m_script.connects, connects);
  ComPtr<ILTVServerConnection> fromFile;
  ASSERT_EQ(m_factory.TryAs<ILTVServerConnectionFactory2>()->OpenFromFile(Bstr(file).Get(), 0,
                                                                          fromFile.Put()),
            S_OK);
  EXPECT_EQ(fromFile.Get(), connection.Get());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace ltv::test
