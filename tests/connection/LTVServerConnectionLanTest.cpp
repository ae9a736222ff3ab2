// LTVServerConnection over the local network and its server objects: the machine table's
// manager, the error texts with the machine's name, the message version, the proxy classes of
// the category and the server-object roads of both kinds.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ConnectionTestSupport.h"
#include "FakeServerObjectAdmin.h"
#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILanObjectManager.h"
#include "LTVClient/connection/ILanObjectManagerAdmin.h"
#include "LTVClient/connection/ILanServerObjectSource.h"
#include "LTVClient/connection/IMessageProxy.h"
#include "LTVClient/connection/IServerObjectManager.h"
#include "LTVClient/connection/IServerObjectProxy.h"
#include "LTVClient/connection/IServerObjectProxyInit.h"
#include "LTVClient/connection/IServerObjectProxyType.h"
#include "LTVClient/frame/IEnumBSTR.h"
#include "LTVClient/model/IEnumServerObjectConfigurationInfo.h"
#include "LTVClient/model/IServerObjectConfigurationInfo2.h"
#include "ListingTestSupport.h"
#include "ProxyClassSupport.h"
#include "connection/LTVServerConnection.h"
#include "platform/ui/ComponentLocator.h"
#include "platform/xml/XmlNamespaceUtil.h"
#include "support/AdminTestSupport.h"
#include "support/TempRegistry.h"
#include "support/TestClassFactory.h"

namespace ltv::test {
namespace {

// One service entry of a site.
struct Entry {
  std::u16string name;
  std::u16string type;
  // FakeEntry hands this out as get_IsPooled, and the LAN road passes it on as the first argument
  // of the proxy's Initialize. That is why the two sites' entries in SetUp differ in it.
  VARIANT_BOOL value = VARIANT_FALSE;
  // An empty list makes get_AuxObject return null, not an empty enumerator.
  std::vector<std::u16string> extensions;
};

// A forward-only list of strings. The position lives in the object, so two readers of one
// FakeNames would share it; Reset takes it back to the first name.
class FakeNames final : public ComObject<FakeNames, IEnumBSTR> {
 public:
  static constexpr const OLECHAR* kClassName = u"FakeNames";
  explicit FakeNames(std::vector<std::u16string> names) : m_names(std::move(names)) {}
  HRESULT Next(BSTR* out) override {
    *out = nullptr;
    // The end is S_FALSE with a null string, and it stays so on further calls because m_next no
    // longer moves.
    if (m_next >= m_names.size()) return S_FALSE;
    return Bstr(m_names[m_next++].c_str()).CopyTo(out);
  }
  HRESULT Reset() override {
    m_next = 0;
    return S_OK;
  }

 private:
  ~FakeNames() override = default;
  std::vector<std::u16string> m_names;
  std::size_t m_next = 0;
};

// One service as the connection sees it. It keeps its own copy of the Entry, so it stays valid
// after the enumerator that made it is gone.
class FakeEntry final : public ComObject<FakeEntry, IServerObjectConfigurationInfo2> {
 public:
  static constexpr const OLECHAR* kClassName = u"FakeEntry";
  explicit FakeEntry(Entry entry) : m_entry(std::move(entry)) {}
  HRESULT get_Name(BSTR* out) override { return Bstr(m_entry.name.c_str()).CopyTo(out); }
  HRESULT get_TypeName(BSTR* out) override { return Bstr(m_entry.type.c_str()).CopyTo(out); }
  HRESULT get_Description(BSTR* out) override { return Bstr(u"").CopyTo(out); }
  HRESULT get_IsPooled(VARIANT_BOOL* out) override {
    *out = m_entry.value;
    return S_OK;
  }
  // Each call builds a new FakeNames that starts at the first extension. The temporary object
  // lives until the end of the return expression, by which time QueryInterface has taken the
  // caller's reference. A service without extensions answers S_OK with null, which callers have to
  // tell apart from a failure.
  HRESULT get_AuxObject(IUnknown** out) override {
    *out = nullptr;
    if (m_entry.extensions.empty()) return S_OK;
    return MakeObject<FakeNames>(m_entry.extensions)
        ->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
  }
  HRESULT get_Info(IUnknown** out) override {
    *out = nullptr;
    return S_OK;
  }
  HRESULT GetExtensionInfo(BSTR, IUnknown** out) override {
    *out = nullptr;
    return S_FALSE;
  }

 private:
  ~FakeEntry() override = default;
  Entry m_entry;
};

// Makes a new FakeEntry on each Next, so reading the list again after Reset gives equal entries
// but different objects. Detach passes the single reference to the caller.
class FakeEntries final : public ComObject<FakeEntries, IEnumServerObjectConfigurationInfo> {
 public:
  static constexpr const OLECHAR* kClassName = u"FakeEntries";
  explicit FakeEntries(std::vector<Entry> entries) : m_entries(std::move(entries)) {}
  HRESULT Next(IServerObjectConfigurationInfo** out) override {
    *out = nullptr;
    if (m_next >= m_entries.size()) return S_FALSE;
    *out = static_cast<IServerObjectConfigurationInfo*>(
        MakeObject<FakeEntry>(m_entries[m_next++]).Detach());
    return S_OK;
  }
  HRESULT Reset() override {
    m_next = 0;
    return S_OK;
  }
  // The size of the whole list, whatever the position: after one Next on two entries it is still
  // 2.
  HRESULT Count(LONG* out) override {
    *out = static_cast<LONG>(m_entries.size());
    return S_OK;
  }

 private:
  ~FakeEntries() override = default;
  std::vector<Entry> m_entries;
  std::size_t m_next = 0;
};

// What the site's manager answers.
struct SiteScript {
  std::vector<Entry> entries;
  // False makes FakeServerObjectManager refuse ILanObjectManagerAdmin as a whole. The tests use it
  // both for a server without properties and for one without folder listings.
  bool offersServerProperties = true;
  // A failure here is returned by GetServerProperties before a property set is made.
  HRESULT propertiesResult = S_OK;
  Variant messageVersion;  // VT_EMPTY: the properties carry none
  // A failure here is returned by get_ServerObjectManager, so the connection gets no manager at
  // all.
  HRESULT managerResult = S_OK;
  // False answers S_OK with a null administration object, which is an absence and not an error.
  bool offersAdmin = true;
  std::map<std::u16string, std::vector<Entry>> folders;  // by folder name; "" for NULL
  // Returned only after the request has been recorded, so a failing folder still shows up in
  // folderRequests.
  HRESULT folderResult = S_OK;
  // GetFolders gives these same names for any parent.
  std::vector<std::u16string> folderNames;
  // GetFolders adds its parent here too, so the list shows the calls to both methods in the order
  // they came.
  std::vector<std::u16string> folderRequests;  // the folders listed, "<null>" for NULL
};
// Global because the class factory makes the fakes, leaving a test no way to hand them a script.
// They read it on each call, so a change takes effect even on objects that already exist. SetUp
// puts it back to the default for each test.
SiteScript g_site;

// Carries no state of its own; every answer comes from g_site, so it makes no difference that a
// new one is made for each request.
class FakeServerObjectManager final
    : public ComObject<FakeServerObjectManager, IServerObjectManager, ILanObjectManagerAdmin> {
 public:
  static constexpr const OLECHAR* kClassName = u"FakeServerObjectManager";
  // Only the one interface can be withheld. Everything else, a null outObject included, goes to
  // the base class, which keeps the usual COM behaviour.
  HRESULT InternalQueryInterface(REFIID iid, void** outObject) override {
    if (outObject && iid == IID_ILanObjectManagerAdmin && !g_site.offersServerProperties) {
      *outObject = nullptr;
      return E_NOINTERFACE;
    }
    return ComObject::InternalQueryInterface(iid, outObject);
  }
  HRESULT ReservedSlot3() override { return E_NOTIMPL; }
  HRESULT ReservedSlot4() override { return E_NOTIMPL; }
  HRESULT GetConfigurationInfos(IEnumServerObjectConfigurationInfo** out) override {
    *out = static_cast<IEnumServerObjectConfigurationInfo*>(
        MakeObject<FakeEntries>(g_site.entries).Detach());
    return S_OK;
  }
  HRESULT ReservedSlot6() override { return E_NOTIMPL; }
  HRESULT ReservedSlot7() override { return E_NOTIMPL; }
  HRESULT ReservedSlot9() override { return E_NOTIMPL; }
  // Records the request first, then fails or answers. A null folder is recorded as "<null>" but
  // looked up under the empty name. The lookup adds an empty list for a name not in the map, so an
  // unknown folder gives an empty enumerator with S_OK and not an error.
  HRESULT GetFolderConfigurationInfos(BSTR folder,
                                      IEnumServerObjectConfigurationInfo** out) override {
    *out = nullptr;
    g_site.folderRequests.push_back(folder ? folder : u"<null>");
    if (FAILED(g_site.folderResult)) return g_site.folderResult;
    *out = static_cast<IEnumServerObjectConfigurationInfo*>(
        MakeObject<FakeEntries>(g_site.folders[folder ? folder : u""]).Detach());
    return S_OK;
  }
  HRESULT GetFolders(BSTR parent, IEnumBSTR** out) override {
    g_site.folderRequests.push_back(parent ? parent : u"<null>");
    *out = static_cast<IEnumBSTR*>(MakeObject<FakeNames>(g_site.folderNames).Detach());
    return S_OK;
  }
  HRESULT GetServerProperties(IPropertySet** out) override {
    *out = nullptr;
    if (FAILED(g_site.propertiesResult)) return g_site.propertiesResult;
    ComPtr<IPropertySet> set = MakeProperties({});
    // Leaving the property out, instead of storing an empty value, lets a test tell a missing
    // MessageVersion from one of the wrong type.
    if (g_site.messageVersion.vt != VT_EMPTY)
      SetProperty(set.Get(), u"MessageVersion", g_site.messageVersion);
    *out = set.Detach();
    return S_OK;
  }

 private:
  ~FakeServerObjectManager() override = default;
};

// The object that activation on machine "som1" yields, and the way to both the manager and the
// administration object.
class FakeLanObjectManager final : public ComObject<FakeLanObjectManager, ILanObjectManager> {
 public:
  static constexpr const OLECHAR* kClassName = u"FakeLanObjectManager";
  HRESULT get_ServerObjectManager(IServerObjectManager** out) override {
    *out = nullptr;
    if (FAILED(g_site.managerResult)) return g_site.managerResult;
    *out = static_cast<IServerObjectManager*>(MakeObject<FakeServerObjectManager>().Detach());
    return S_OK;
  }
  HRESULT get_ServerObjectAdmin(IServerObjectAdmin** out) override {
    *out = nullptr;
    if (!g_site.offersAdmin) return S_OK;
    // The local pointer drops its reference on return; the one taken by QueryInterface is what the
    // caller owns.
    ComPtr<IRESTServerObjectAdminImpl> admin = MakeObject<FakeServerObjectAdmin>(FakeAdminScript{});
    return admin->QueryInterface(IID_IServerObjectAdmin, reinterpret_cast<void**>(out));
  }

 private:
  ~FakeLanObjectManager() override = default;
};

// What a proxy was told.
struct ProxyLog {
  // Counts the five-argument Initialize, while internetInits counts the one-argument form.
  // Together they tell which road a proxy was set up by.
  int lanInits = 0;
  VARIANT_BOOL value = VARIANT_FALSE;
  std::u16string name, type, xmlNamespace, url;
  // Kept without a reference, so it is good only for comparing while the test still holds the
  // connection.
  IUnknown* connection = nullptr;
  IMessageChannel* channel = nullptr;
  int internetInits = 0;
  // What the five-argument Initialize answers, for playing a proxy that refuses its setup.
  HRESULT lanInitResult = S_OK;
};
// One log for all proxies: the counters add up, while the other fields keep what the last call
// wrote.
ProxyLog g_proxies;

// One class plays both kinds of proxy, as its two Initialize overloads come from different
// interfaces. It therefore cannot itself tell which kind was asked for; the counters in g_proxies
// do.
class FakeProxy final : public ComObject<FakeProxy, IServerObjectProxy, ILanServerObjectSource,
                                         IMessageProxy, IServerObjectProxyInit> {
 public:
  static constexpr const OLECHAR* kClassName = u"FakeProxy";
  // Everything is logged before the result is returned, so an attempt that fails through
  // lanInitResult counts in lanInits as well.
  HRESULT Initialize(VARIANT_BOOL value, BSTR name, BSTR type,
                     ILTVServerConnectionImpl2* connection, BSTR xmlNamespace) override {
    ++g_proxies.lanInits;
    g_proxies.value = value;
    g_proxies.name = name;
    g_proxies.type = type;
    // The pointer is converted from another interface than the one the tests hold, so its address
    // may differ; SameObject does the comparing.
    g_proxies.connection = connection;
    g_proxies.xmlNamespace = xmlNamespace;
    return g_proxies.lanInitResult;
  }
  HRESULT get_Channel(IMessageChannel** out) override {
    *out = nullptr;
    return S_OK;
  }
  HRESULT put_Channel(IMessageChannel* channel) override {
    g_proxies.channel = channel;
    return S_OK;
  }
  HRESULT get_URL(BSTR* out) override { return Bstr(g_proxies.url.c_str()).CopyTo(out); }
  // Null is stored as an empty string, since a u16string cannot be assigned from a null pointer.
  HRESULT put_URL(BSTR url) override {
    g_proxies.url = url ? url : u"";
    return S_OK;
  }
  HRESULT put_Namespace(BSTR xmlNamespace) override {
    g_proxies.xmlNamespace = xmlNamespace;
    return S_OK;
  }
  HRESULT Initialize(ILTVServerConnection4* connection) override {
    ++g_proxies.internetInits;
    g_proxies.connection = connection;
    return S_OK;
  }

 private:
  ~FakeProxy() override = default;
};

// These class identifiers exist only for this test program and differ in their first field alone.
constexpr CLSID kMapTypeClass = {0x71A00001, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr CLSID kStaleMapTypeClass = {0x71A00002, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr CLSID kBrokenTypeClass = {0x71A00003, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr CLSID kLanProxyClass = {0x71A00010, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr CLSID kInternetProxyClass = {0x71A00011, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

// The proxy-type classes of the category: "MapServer" with both proxies; an earlier
// "mapserver" entry without any, which the later one replaces; one that cannot be created.
template <const CLSID* kLan, const CLSID* kInternet, const char16_t* kName>
class FakeProxyType final
    : public ComObject<FakeProxyType<kLan, kInternet, kName>, IServerObjectProxyType> {
 public:
  static constexpr const OLECHAR* kClassName = u"FakeProxyType";
  HRESULT get_TypeName(BSTR* out) override { return Bstr(kName).CopyTo(out); }
  // Kind 1 is the LAN proxy and kind 2 the internet proxy. Any other kind, or a class pointer that
  // is null, gives S_OK with a null value: StaleMapType answers so for kind 1 and kind 2 alike.
  HRESULT GetProxyClass(LONG kind, IUidValue** out) override {
    *out = nullptr;
    const CLSID* clsid = kind == 1 ? kLan : kind == 2 ? kInternet : nullptr;
    return clsid ? Uid(*clsid).CopyTo(out) : S_OK;
  }

 private:
  ~FakeProxyType() override = default;
};
// The names are arrays at namespace scope because a template argument of pointer type needs an
// object with static storage; a string literal is not allowed there.
constexpr char16_t kMapServer[] = u"MapServer";
constexpr char16_t kMapServerLower[] = u"mapserver";
using MapType = FakeProxyType<&kLanProxyClass, &kInternetProxyClass, kMapServer>;
using StaleMapType = FakeProxyType<nullptr, nullptr, kMapServerLower>;

// Sets up a whole LAN environment around a real LTVServerConnection: proxy-type classes in the
// category, proxy classes behind them, and a manager reachable on "som1". Tests change g_site,
// g_proxies or a factory's refusal first and then create the connection.
class LanConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_site = SiteScript{};
    // "roads" has the flag set and no extension, "rivers" has it clear and offers FeatureServer.
    // The tests need both: one for the value passed to the proxy, the other for the match by
    // extension.
    g_site.entries = {{u"roads", u"MapServer", VARIANT_TRUE, {}},
                      {u"rivers", u"MapServer", VARIANT_FALSE, {u"FeatureServer"}}};
    g_proxies = ProxyLog{};
    Register(kStaleMapTypeClass, &m_staleType);
    Register(kMapTypeClass, &m_mapType);
    Register(kBrokenTypeClass, &m_brokenType);
    // The class stays registered and listed in the category, but creating it fails. Reading the
    // category must get past it for "MapServer" to be found.
    m_brokenType.refusal = E_OUTOFMEMORY;
    // Both proxy classes share one factory, so its made count covers LAN and internet proxies
    // together.
    Register(kLanProxyClass, &m_proxyFactory);
    Register(kInternetProxyClass, &m_proxyFactory);
    ComPtr<ICatRegister> categories;
    ASSERT_EQ(BqCreateInstance(CLSID_StdComponentCategoriesMgr, categories.Put()), S_OK);
    CATID category = CATID_ServerObjectProxies;
    // The stale class goes in ahead of the full one, with the refusing class between them. Keep
    // this order, as the stale entry is meant to be the earlier one.
    for (const CLSID* clsid : {&kStaleMapTypeClass, &kBrokenTypeClass, &kMapTypeClass}) {
      ASSERT_EQ(categories->RegisterClassImplCategories(*clsid, 1, &category), S_OK);
    }
    // "som1" is the only machine registered; any other name ends in an activation failure.
    ASSERT_EQ(CoRegisterRemoteMachine(u"som1", CLSID_LanObjectManager, &m_managerFactory,
                                      &m_machineCookie),
              S_OK);
  }
  // The registrations point at factories that are members of the fixture. They have to be revoked
  // here, before the members are destroyed.
  void TearDown() override {
    CoRevokeRemoteMachine(m_machineCookie);
    for (DWORD cookie : m_cookies) CoRevokeClassObject(cookie);
  }
  // A failed ASSERT leaves only this function, not SetUp, and no cookie is stored then, so
  // TearDown revokes just what was registered.
  void Register(REFCLSID clsid, IClassFactory* factory) {
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, 0, &cookie), S_OK);
    m_cookies.push_back(cookie);
  }
  // Creates the connection and sets its properties but does not connect. It uses EXPECT because
  // ASSERT works only in functions that return void.
  static ComPtr<ILTVServerConnection4> Connection(std::initializer_list<Property> properties) {
    ComPtr<ILTVServerConnection4> connection;
    EXPECT_EQ(CreateThroughObjectMap(CLSID_LTVServerConnection, connection), S_OK);
    ComPtr<IPropertySet> set = MakeProperties(properties);
    EXPECT_EQ(connection.TryAs<ILTVServerConnectionImpl>()->SetConnectionProperties(set.Get()),
              S_OK);
    return connection;
  }
  // Gives access to ConnectLan, MessageVersion and XmlNamespace, which the tests call on the class
  // itself. The downcast holds because the connection was created in this process as an
  // LTVServerConnection.
  static LTVServerConnection* Inside(const ComPtr<ILTVServerConnection4>& connection) {
    return static_cast<LTVServerConnection*>(connection.Get());
  }
  // The Bstr temporaries live until the call has returned, so the raw strings are valid throughout
  // it. The third argument is empty in all tests, and the URL matters only on the internet road.
  static HRESULT CreateServerObject(const ComPtr<ILTVServerConnection4>& connection,
                                    const char16_t* name, const char16_t* type,
                                    ComPtr<IUnknown>& out, const char16_t* url = u"") {
    return connection.TryAs<ILTVServerConnectionImpl>()->CreateServerObject(
        Bstr(name).Get(), Bstr(type).Get(), Bstr(u"").Get(), Bstr(url).Get(), out.Put());
  }

  TempRegistry m_registry;
  TestClassFactory m_mapType = Making<MapType>();
  TestClassFactory m_staleType = Making<StaleMapType>();
  TestClassFactory m_brokenType = Making<MapType>();
  TestClassFactory m_proxyFactory = Making<FakeProxy>();
  TestClassFactory m_managerFactory = Making<FakeLanObjectManager>();
  std::vector<DWORD> m_cookies;
  DWORD m_machineCookie = 0;
};

// The machine is registered as "som1" and asked for as "SOM1", so this also shows that letter case
// does not matter in its name. The namespace has to follow from version 3, not from the default 1.
TEST_F(LanConnectionTest, ConnectsThroughTheMachinesManager) {
  g_site.messageVersion = Variant::FromInt32(3);
  ComPtr<ILTVServerConnection4> connection = Connection({{u"MACHINE", Text(u"SOM1")}});
  ASSERT_EQ(Inside(connection)->ConnectLan(), S_OK);
  EXPECT_EQ(Inside(connection)->MessageVersion(), 3);
  EXPECT_EQ(Inside(connection)->XmlNamespace(),
            platform::XmlNamespaceUtil::MapVersionToNamespace(3));
  ComPtr<ILTVServerConnectionAdmin> admin = connection.TryAs<ILTVServerConnectionAdmin>();
  ComPtr<IUnknown> manager;
  EXPECT_EQ(admin->get_ServerObjectManager(manager.Put()), S_OK);
  EXPECT_TRUE(TryAs<IServerObjectManager>(manager.Get()));
  ComPtr<IServerObjectAdmin> serverAdmin;
  EXPECT_EQ(admin->get_ServerObjectAdmin(serverAdmin.Put()), S_OK);
  VARIANT_BOOL connected = VARIANT_FALSE;
  EXPECT_EQ(connection.TryAs<ILTVServerConnectionImpl>()->get_IsConnected(&connected), S_OK);
  EXPECT_EQ(connected, VARIANT_TRUE);
}

TEST_F(LanConnectionTest, MessageVersionIsOneUnlessTheServerNamesA32BitOne) {
  struct Case {
    const char* name;
    bool offers;
    Variant version;
    LONG expected;
  };
  // A 16-bit 4 must not be widened: the expected version is 1, not 4. The text "5" is likewise not
  // converted.
  Variant shortVersion;
  shortVersion.vt = VT_I2;
  shortVersion.iVal = 4;
  const Case cases[] = {{"no server properties", false, Variant(), 1},
                        {"no MessageVersion", true, Variant(), 1},
                        {"16-bit", true, shortVersion, 1},
                        {"text", true, Text(u"5"), 1},
                        {"32-bit", true, Int(5), 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_site.offersServerProperties = c.offers;
    g_site.messageVersion = c.version;
    // A new connection for each case, because the version is read while connecting.
    ComPtr<ILTVServerConnection4> connection = Connection({{u"MACHINE", Text(u"som1")}});
    ASSERT_EQ(Inside(connection)->ConnectLan(), S_OK);
    EXPECT_EQ(Inside(connection)->MessageVersion(), c.expected);
  }
}

TEST_F(LanConnectionTest, ManagerFailuresArePassedOnWithoutAText) {
  g_site.propertiesResult = E_ACCESSDENIED;
  ComPtr<ILTVServerConnection4> connection = Connection({{u"MACHINE", Text(u"som1")}});
  // Clears what earlier calls may have left on the thread, so that the check below sees only what
  // ConnectLan sets.
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(Inside(connection)->ConnectLan(), E_ACCESSDENIED);
  EXPECT_FALSE(TakeThreadError().present);
  // Puts propertiesResult back to S_OK; otherwise the second half would have two failures in its
  // script and not just the manager's.
  g_site = SiteScript{};
  g_site.managerResult = E_OUTOFMEMORY;
  ComPtr<ILTVServerConnection4> second = Connection({{u"MACHINE", Text(u"som1")}});
  EXPECT_EQ(Inside(second)->ConnectLan(), E_OUTOFMEMORY);
  EXPECT_FALSE(TakeThreadError().present);
  // After a failed connect there is no manager to hand out, and the getter says so with
  // E_UNEXPECTED instead of repeating the connect's own error.
  ComPtr<IUnknown> manager;
  EXPECT_EQ(second.TryAs<ILTVServerConnectionAdmin>()->get_ServerObjectManager(manager.Put()),
            E_UNEXPECTED);
}

TEST_F(LanConnectionTest, ActivationFailuresNameTheMachine) {
  struct Case {
    const char16_t* machine;
    // Has no bearing on "nowhere", whose failure comes from the machine lookup before a factory is
    // reached.
    HRESULT refusal;  // of the manager's class object on "som1"
    HRESULT expected;
    const char16_t* text;
  };
  // In each row the caller gets the activation's HRESULT unchanged, and only the text depends on
  // it. E_FAIL stands for the codes without a wording of their own.
  const Case cases[] = {
      {u"nowhere", S_OK, MakeHresult(0x800706BA),
       u"Access Denied: The SOM machine nowhere is unreachable."},
      {u"som1", REGDB_E_CLASSNOTREG, REGDB_E_CLASSNOTREG,
       u"Access Denied: The SOM service is not registered on machine som1."},
      {u"som1", E_ACCESSDENIED, E_ACCESSDENIED,
       u"Access Denied: Either the SOM service on machine som1 is not started or the user "
       u"attempting this connection is not a member of the ltvuser or ltvadmin group and cannot "
       u"be granted access to the SOM."},
      {u"som1", MakeHresult(0x80070422), MakeHresult(0x80070422),
       u"Access Denied: The SOM service on machine som1 is currently disabled."},
      {u"som1", E_FAIL, E_FAIL,
       u"Access Denied: Unspecified communication problem with SOM service on machine som1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    // Set on every turn, since the factory belongs to the fixture and would keep the refusal of
    // the case before.
    m_managerFactory.refusal = c.refusal;
    ComPtr<ILTVServerConnection4> connection = Connection({{u"MACHINE", Text(c.machine)}});
    EXPECT_EQ(Inside(connection)->ConnectLan(), c.expected);
    const ThreadError error = TakeThreadError();
    EXPECT_EQ(error.description, c.text);
    EXPECT_EQ(error.source, u"\"quorOrbClient.LTVServerConnection\"");
  }
}

// The same object, seen through its identity.
bool SameObject(IUnknown* a, IUnknown* b) {
  // COM guarantees one fixed IUnknown pointer per object, while pointers to its other interfaces
  // may differ. Comparing the raw interface pointers could therefore report one object as two.
  return TryAs<IUnknown>(a).Get() == TryAs<IUnknown>(b).Get();
}

TEST_F(LanConnectionTest, LanServerObjectsComeFromTheSitesListAndAreCached) {
  ComPtr<ILTVServerConnection4> connection = Connection({{u"MACHINE", Text(u"som1")}});
  ASSERT_EQ(Inside(connection)->ConnectLan(), S_OK);
  // The site's list is matched exactly; an entry that offers the type as an extension
  // stands for it under its own name.
  ComPtr<IUnknown> other;
  // Three misses in the list, all E_INVALIDARG: the name differs in case, the type differs in
  // case, and "roads" does not offer the extension.
  EXPECT_EQ(CreateServerObject(connection, u"Roads", u"MapServer", other), E_INVALIDARG);
  EXPECT_EQ(CreateServerObject(connection, u"roads", u"mapserver", other), E_INVALIDARG);
  EXPECT_EQ(CreateServerObject(connection, u"roads", u"FeatureServer", other), E_INVALIDARG);
  // "rivers" does offer FeatureServer, so the list accepts it and the failure comes one step
  // later, in the search for a proxy class. That is why the code is E_FAIL here and not
  // E_INVALIDARG.
  EXPECT_EQ(CreateServerObject(connection, u"rivers", u"FeatureServer", other), E_FAIL);
  EXPECT_EQ(g_proxies.lanInits, 0);  // no proxy class serves FeatureServer

  ComPtr<IUnknown> roads;
  ASSERT_EQ(CreateServerObject(connection, u"roads", u"MapServer", roads), S_OK);
  EXPECT_TRUE(TryAs<IServerObjectProxy>(roads.Get()));
  EXPECT_EQ(g_proxies.lanInits, 1);
  EXPECT_EQ(g_proxies.value, VARIANT_TRUE);
  EXPECT_EQ(g_proxies.name, u"roads");
  EXPECT_TRUE(SameObject(g_proxies.connection, connection.Get()));
  // The script has no MessageVersion, so the proxy gets the namespace of the default version 1.
  EXPECT_EQ(g_proxies.xmlNamespace, platform::XmlNamespaceUtil::MapVersionToNamespace(1));
  ComPtr<IUnknown> again;
  // The same pointer and a made count of 1 show that the second request was answered from the
  // cache.
  ASSERT_EQ(CreateServerObject(connection, u"roads", u"MapServer", again), S_OK);
  EXPECT_EQ(again.Get(), roads.Get());
  EXPECT_EQ(m_proxyFactory.made, 1);
}

TEST_F(LanConnectionTest, AFailedInitialisationLeavesNoObjectBehind) {
  g_proxies.lanInitResult = E_ACCESSDENIED;
  ComPtr<ILTVServerConnection4> connection = Connection({{u"MACHINE", Text(u"som1")}});
  ASSERT_EQ(Inside(connection)->ConnectLan(), S_OK);
  ComPtr<IUnknown> roads;
  EXPECT_EQ(CreateServerObject(connection, u"roads", u"MapServer", roads), E_ACCESSDENIED);
  EXPECT_EQ(roads, nullptr);
  g_proxies.lanInitResult = S_OK;
  // The connection must not have cached the refused proxy. The retry makes a second one, hence a
  // made count of 2.
  EXPECT_EQ(CreateServerObject(connection, u"roads", u"MapServer", roads), S_OK);
  EXPECT_EQ(m_proxyFactory.made, 2);
}

TEST_F(LanConnectionTest, InternetProxiesGetTheUrlChannelAndConnection) {
  // No connect step comes before the request here; the URL and server type 1 are enough for the
  // internet road.
  ComPtr<ILTVServerConnection4> connection =
      Connection({{u"URL", Text(u"https://h/a/services")}, {u"SERVERTYPE", Int(1)}});
  ComPtr<IUnknown> first;
  // Type names are matched against the proxy classes without regard to letter case.
  ASSERT_EQ(CreateServerObject(connection, u"roads", u"MAPSERVER", first, u"https://h/a/roads"),
            S_OK);
  EXPECT_EQ(g_proxies.url, u"https://h/a/roads");
  EXPECT_EQ(g_proxies.internetInits, 1);
  EXPECT_TRUE(SameObject(g_proxies.connection, connection.Get()));
  EXPECT_EQ(g_proxies.lanInits, 0);

  ComPtr<IUnknown> again;
  // This request writes the type in other letters and gives no URL, yet it gets the first object.
  // Neither difference leads to a second cache entry.
  ASSERT_EQ(CreateServerObject(connection, u"roads", u"MapServer", again), S_OK);
  EXPECT_EQ(again.Get(), first.Get());
  ComPtr<IUnknown> unknownType;
  EXPECT_EQ(CreateServerObject(connection, u"dem", u"ImageServer", unknownType), E_FAIL);
  EXPECT_EQ(m_proxyFactory.made, 1);
}

TEST_F(LanConnectionTest, OnlySitesHaveInternetProxies) {
  // Both types are refused before a proxy is made, as the made count of 0 at the end confirms.
  for (LONG serverType : {2, 3}) {
    SCOPED_TRACE(serverType);
    ComPtr<ILTVServerConnection4> connection =
        Connection({{u"URL", Text(u"https://h/a")}, {u"SERVERTYPE", Int(serverType)}});
    ComPtr<IUnknown> object;
    EXPECT_EQ(CreateServerObject(connection, u"roads", u"MapServer", object), E_FAIL);
    EXPECT_EQ(TakeThreadError().description,
              u"Unable to return internet proxy for server types other than lintra server.");
  }
  EXPECT_EQ(m_proxyFactory.made, 0);
}

// The manager's listings of a site that gives no administration object: one folder's services,
// each followed by its extension names (the five never listed left out), and the folders.
class LanListingTest : public LanConnectionTest {
 protected:
  // Runs after the base SetUp, which resets g_site and would wipe these settings. Without an
  // administration object the connection has to take its listings from the manager.
  void SetUp() override {
    LanConnectionTest::SetUp();
    g_site.offersAdmin = false;
    // Of the extensions, FeatureServer, Tiles and Jobs should come through, while kmlserver and
    // WMSServer are among the names left out.
    g_site.folders[u"Roads"] = {
        {u"Roads/Main", u"MapServer", VARIANT_FALSE, {u"FeatureServer", u"kmlserver", u"Tiles"}},
        {u"Roads/Grid", u"ImageServer", VARIANT_FALSE, {}},
        {u"Roads/Geo", u"GPServer", VARIANT_FALSE, {u"WMSServer", u"Jobs"}}};
    g_site.folderNames = {u"Roads", u"Rivers"};
  }
  // A null folder is passed on as null, not as an empty string. A missing enumerator comes back as
  // an empty list, so tests that care about the difference call GetServerObjectNames themselves.
  static std::vector<std::string> Names(const ComPtr<ILTVServerConnection4>& connection,
                                        const char16_t* folder, HRESULT expected = S_OK) {
    ComPtr<ILTVEnumServerObjectName> names;
    EXPECT_EQ(connection->GetServerObjectNames(folder ? Bstr(folder).Get() : nullptr, names.Put()),
              expected);
    return names ? Drain(names.Get()) : std::vector<std::string>{};
  }
  // Any change to g_site that should affect connecting has to be made before this call.
  static ComPtr<ILTVServerConnection4> Connected() {
    ComPtr<ILTVServerConnection4> connection = Connection({{u"MACHINE", Text(u"som1")}});
    EXPECT_EQ(Inside(connection)->ConnectLan(), S_OK);
    return connection;
  }
};

TEST_F(LanListingTest, AFoldersServicesComeWithTheirExtensionNames) {
  ComPtr<ILTVServerConnection4> connection = Connected();
  ComPtr<ILTVEnumServerObjectName> names;
  ASSERT_EQ(connection->GetServerObjectNames(Bstr(u"Roads").Get(), names.Put()), S_OK);
  // All services come first in the manager's order, then the extensions, each under its service's
  // name and with the service's own type in the third field. "Roads/Main" thus appears three
  // times: as MapServer, FeatureServer and Tiles.
  const std::vector<std::string> expected = {
      "Roads/Main|MapServer||",      "Roads/Grid|ImageServer||",
      "Roads/Geo|GPServer||",        "Roads/Main|FeatureServer|MapServer|",
      "Roads/Main|Tiles|MapServer|", "Roads/Geo|Jobs|GPServer|"};
  EXPECT_EQ(Drain(names.Get()), expected);
  ASSERT_EQ(names->Reset(), S_OK);
  EXPECT_EQ(Drain(names.Get()), expected);
  // One request for two full readings: Reset goes back over the names already fetched and does not
  // ask the manager again.
  EXPECT_EQ(g_site.folderRequests, std::vector<std::u16string>{u"Roads"});
}

TEST_F(LanListingTest, EveryServiceIsListedWhenTheFolderCannotBe) {
  struct Case {
    const char* name;
    bool offersManagerAdmin;
    HRESULT folderResult;
    std::vector<std::u16string> folderRequests;
  };
  // In the first case the folder is asked for and fails; in the second the interface is missing,
  // so no request is recorded. Both end with the site's full list.
  const Case cases[] = {{"folder listing fails", true, E_INVALIDARG, {u"Roads"}},
                        {"no folder listing", false, S_OK, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_site.offersServerProperties = c.offersManagerAdmin;
    g_site.folderResult = c.folderResult;
    // The requests add up over the cases, so the first one's "Roads" would otherwise be found in
    // the second.
    g_site.folderRequests.clear();
    // Names also checks for S_OK, so the folder's failure must not reach the caller.
    EXPECT_EQ(Names(Connected(), u"Roads"),
              (std::vector<std::string>{"roads|MapServer||", "rivers|MapServer||",
                                        "rivers|FeatureServer|MapServer|"}));
    EXPECT_EQ(g_site.folderRequests, c.folderRequests);
  }
}

TEST_F(LanListingTest, FoldersComeFromTheManager) {
  ComPtr<ILTVServerConnection4> connection = Connected();
  EXPECT_EQ(Folders(connection.Get(), u"Roads"), (std::vector<std::string>{"Roads", "Rivers"}));
  EXPECT_EQ(Folders(connection.Get(), nullptr), (std::vector<std::string>{"Roads", "Rivers"}));
  EXPECT_EQ(g_site.folderRequests, (std::vector<std::u16string>{u"Roads", u"<null>"}));

  // Without the manager's interface the answer is S_OK and no enumerator, so callers have to check
  // the pointer as well as the result.
  g_site.offersServerProperties = false;
  ComPtr<IEnumBSTR> folders;
  EXPECT_EQ(Connected()->GetFolders(nullptr, folders.Put()), S_OK);
  EXPECT_FALSE(folders);
}

TEST_F(LanListingTest, AnAdministrationObjectIsAskedFirst) {
  g_site.offersAdmin = true;
  ComPtr<ILTVServerConnection4> connection = Connected();
  ComPtr<ILTVEnumServerObjectName> names;
  // The results are not looked at. The point is that neither call reaches the manager's folder
  // methods while an administration object is there.
  connection->GetServerObjectNames(Bstr(u"Roads").Get(), names.Put());
  ComPtr<IEnumBSTR> folders;
  connection->GetFolders(Bstr(u"Roads").Get(), folders.Put());
  EXPECT_TRUE(g_site.folderRequests.empty());
}

}  // namespace
}  // namespace ltv::test
