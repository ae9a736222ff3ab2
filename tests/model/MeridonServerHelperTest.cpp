// Server helper: the in-server connection's administration object answers for the named
// service, or for the hosting process's own service named by the server environment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/ResultCodes.h"
#include "LTVClient/connection/ILTVServerConnectionAdmin.h"
#include "LTVClient/connection/ILTVServerConnectionFactory3.h"
#include "LTVClient/connection/ILTVServerConnectionName.h"
#include "LTVClient/frame/IName.h"
#include "LTVClient/model/IServerHelper.h"
#include "connection/FakeServerObjectAdmin.h"
#include "platform/core/HxCoreUtil.h"
#include "support/SwitchableFactory.h"
#include "tests/model/ModelTestSupport.h"

namespace ltv::test {
namespace {

// What the scripted connection chain answers.
struct HelperScript {
  // The codes are read in the order of the chain: nameResult, then openResult, then adminResult.
  // The earliest failing one hides those behind it, so a test that sets them from the last step
  // back to the first sees each new one win.
  HRESULT nameResult = S_OK;
  HRESULT openResult = S_OK;
  HRESULT adminResult = S_OK;
  ComPtr<IServerObjectAdmin> admin;
};
// Points at the running fixture's script and is null between tests. The scripted objects read it
// when they are called, not when they are built, so a test may change the script after the helper
// exists.
HelperScript* g_script = nullptr;

// The end of the scripted chain. The members that answer E_NOTIMPL are not part of the helper's
// path, so a helper that came to depend on one of them would fail these tests.
class ScriptedConnection final : public ComObject<ScriptedConnection, ILTVServerConnectionAdmin> {
 public:
  static constexpr const OLECHAR* kClassName = u"ScriptedConnection";
  HRESULT get_ServerObjectManager(IUnknown**) override { return E_NOTIMPL; }
  HRESULT get_ServerObjectAdmin(IServerObjectAdmin** outAdmin) override {
    // A scripted failure returns before outAdmin is touched, so the caller's pointer keeps
    // whatever it held.
    if (FAILED(g_script->adminResult)) return g_script->adminResult;
    return g_script->admin.CopyTo(outAdmin);
  }
  HRESULT GetConfiguration(BSTR, BSTR, IServerObjectConfiguration**) override { return E_NOTIMPL; }

 private:
  ~ScriptedConnection() override = default;
};

// One object carries both interfaces, so a caller that got it as ILTVServerConnectionName can
// query it for IName.
class ScriptedName final : public ComObject<ScriptedName, ILTVServerConnectionName, IName> {
 public:
  static constexpr const OLECHAR* kClassName = u"ScriptedName";
  HRESULT put_ConnectionProperties(IPropertySet*) override { return E_NOTIMPL; }
  HRESULT get_ConnectionProperties(IPropertySet**) override { return E_NOTIMPL; }
  HRESULT get_ConnectionKind(LONG*) override { return E_NOTIMPL; }
  HRESULT SetNameString(BSTR) override { return E_NOTIMPL; }
  HRESULT GetNameString(BSTR*) override { return E_NOTIMPL; }
  // The result is cleared before the script is asked, so a failed open leaves null and not a stale
  // pointer. On success the reference that a new object starts with passes to the caller, and
  // nothing is released here.
  HRESULT Open(IUnknown** outObject) override {
    *outObject = nullptr;
    if (FAILED(g_script->openResult)) return g_script->openResult;
    *outObject = static_cast<ILTVServerConnectionAdmin*>(new ScriptedConnection());
    return S_OK;
  }

 private:
  ~ScriptedName() override = default;
};

class ScriptedFactory final : public ComObject<ScriptedFactory, ILTVServerConnectionFactory3> {
 public:
  static constexpr const OLECHAR* kClassName = u"ScriptedFactory";
  HRESULT Open(IPropertySet*, LONG, ILTVServerConnection**) override { return E_NOTIMPL; }
  HRESULT OpenFromFile(BSTR, LONG, ILTVServerConnection**) override { return E_NOTIMPL; }
  HRESULT ReadConnectionPropertiesFromFile(BSTR, IPropertySet**) override { return E_NOTIMPL; }
  HRESULT put_DefaultHttpTimeout(LONG) override { return E_NOTIMPL; }
  HRESULT get_DefaultHttpTimeout(LONG*) override { return E_NOTIMPL; }
  HRESULT GetPortalConnectionNames(LONG, IEnumLTVServerConnectionName**) override {
    return E_NOTIMPL;
  }
  // The first step of the chain and the one factory member with a scripted answer. Like Open below
  // it in the chain, it clears the result first and hands over the new object's own reference.
  HRESULT GetInServerConnectionName(ILTVServerConnectionName** outName) override {
    *outName = nullptr;
    if (FAILED(g_script->nameResult)) return g_script->nameResult;
    *outName = static_cast<ILTVServerConnectionName*>(new ScriptedName());
    return S_OK;
  }

 private:
  ~ScriptedFactory() override = default;
};

// Registered before any test runs, so that it comes before the library's factory.
class ScriptedFactoryEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    ComPtr<IClassFactory> factory = ComPtr<IClassFactory>::Adopt(
        new SwitchableFactory(CLSID_LTVServerConnectionFactory, []() -> IUnknown* {
          // Without a running fixture there is no script to read, and a scripted object would
          // dereference null. Answering null here keeps such objects from being made outside a
          // fixture's SetUp and TearDown.
          if (!g_script) return nullptr;
          return static_cast<ILTVServerConnectionFactory3*>(new ScriptedFactory());
        }));
    // The cookie is the only handle to this registration, so it is kept in the member for TearDown
    // to revoke.
    ASSERT_EQ(CoRegisterClassObject(CLSID_LTVServerConnectionFactory, factory.Get(),
                                    CLSCTX_INPROC_SERVER, 0, &m_cookie),
              S_OK);
  }
  void TearDown() override { CoRevokeClassObject(m_cookie); }

 private:
  DWORD m_cookie = 0;
};
// The initializer does the work: it runs before main, and so before the test run begins.
// GoogleTest takes ownership of the environment object, so it must not be deleted here, and the
// pointer itself is never read.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new ScriptedFactoryEnvironment());

// The environment of a hosting server process, with the entries a test gives.
class ScriptedServerEnvironment final
    : public ComObject<ScriptedServerEnvironment, IServerEnvironment> {
 public:
  static constexpr const OLECHAR* kClassName = u"ScriptedServerEnvironment";
  explicit ScriptedServerEnvironment(ComPtr<IPropertySet> properties)
      : m_properties(std::move(properties)) {}
  // Hands out the stored set itself under a new reference, not a copy.
  HRESULT GetProperties(IPropertySet** outProperties) override {
    return m_properties.CopyTo(outProperties);
  }

 private:
  ~ScriptedServerEnvironment() override = default;
  ComPtr<IPropertySet> m_properties;
};

class MeridonServerHelperTest : public ::testing::Test {
 protected:
  // The script is put in place before the helper is created, so whatever the helper asks for from
  // then on meets scripted answers. Adopt takes over the reference the new fake starts with, while
  // m_admin only borrows it for reading the recorded requests.
  void SetUp() override {
    auto* admin = new FakeServerObjectAdmin(FakeAdminScript{});
    m_script.admin = ComPtr<IServerObjectAdmin>::Adopt(static_cast<IServerObjectAdmin*>(admin));
    m_admin = admin;
    g_script = &m_script;
    m_helper = CreateByClsid<IServerHelper>(CLSID_MeridonServerHelper);
    ASSERT_TRUE(m_helper);
  }
  // Both pointers outlive a single test unless they are cleared. m_script dies with the fixture,
  // so g_script must not keep its address, and a server environment left behind would make
  // MissingNameOrTypeWithoutEnvironmentFails succeed.
  void TearDown() override {
    g_script = nullptr;
    platform::HxCoreUtil::SetServerEnvironment(nullptr);
  }
  // The fake receives its script at construction, so a new answer means a new fake. Replacing
  // m_script.admin can free the old one, which is why m_admin must be moved along with it. The
  // record of requests starts again from empty.
  void SetAdminAnswer(HRESULT result, IServerObjectConfigurationStatus* status) {
    FakeAdminScript script;
    script.statusResult = result;
    script.status = ComPtr<IServerObjectConfigurationStatus>(status);
    auto* admin = new FakeServerObjectAdmin(std::move(script));
    m_script.admin = ComPtr<IServerObjectAdmin>::Adopt(static_cast<IServerObjectAdmin*>(admin));
    m_admin = admin;
  }
  // A null argument leaves its entry out of the set altogether, which is different from an entry
  // with empty text.
  void InstallEnvironment(const char16_t* name, const char16_t* type) {
    ComPtr<IPropertySet> properties = NewPropertySet();
    if (name) SetText(properties.Get(), u"CfgName", name);
    if (type) SetText(properties.Get(), u"CfgType", type);
    ComPtr<IServerEnvironment> environment = ComPtr<IServerEnvironment>::Adopt(
        static_cast<IServerEnvironment*>(new ScriptedServerEnvironment(properties)));
    platform::HxCoreUtil::SetServerEnvironment(environment.Get());
  }
  // The old status is dropped first, so a result seen after the call comes from that call. A null
  // name or type asks for the environment's value, while an empty one counts as given.
  HRESULT Ask(BSTR name, BSTR type) {
    m_status.Reset();
    return m_helper->GetConfigurationStatus(name, type, m_status.Put());
  }
  // Requests read "name/type", oldest first, and cover the current fake only, so call
  // SetAdminAnswer before the calls to be checked.
  const std::vector<std::u16string>& Asked() const { return m_admin->statusRequests; }

  HelperScript m_script;
  FakeServerObjectAdmin* m_admin = nullptr;  // borrowed; m_script.admin keeps it alive
  ComPtr<IServerHelper> m_helper;
  ComPtr<IServerObjectConfigurationStatus> m_status;
};

TEST_F(MeridonServerHelperTest, NamedServiceNeedsNoEnvironment) {
  auto status =
      CreateByClsid<IServerObjectConfigurationStatus>(CLSID_MeridonServerObjectConfigurationStatus);
  SetAdminAnswer(S_OK, status.Get());
  const Bstr name(u"Roads");
  const Bstr type(u"MapServer");
  ASSERT_EQ(Ask(name.Get(), type.Get()), S_OK);
  // Compares addresses: the helper must return the very object the administration gave it.
  EXPECT_EQ(m_status.Get(), status.Get());
  EXPECT_EQ(Asked(), (std::vector<std::u16string>{u"Roads/MapServer"}));
  // An empty text is passed on as it is.
  const Bstr empty(u"");
  ASSERT_EQ(Ask(empty.Get(), type.Get()), S_OK);
  EXPECT_EQ(Asked().back(), u"/MapServer");
}

TEST_F(MeridonServerHelperTest, MissingNameOrTypeWithoutEnvironmentFails) {
  // The administration would answer S_OK here, so each E_FAIL below comes from the helper itself.
  // One missing part is enough to fail, and the empty record shows that the administration was not
  // asked.
  SetAdminAnswer(S_OK, nullptr);
  const Bstr text(u"Roads");
  EXPECT_EQ(Ask(nullptr, text.Get()), E_FAIL);
  EXPECT_EQ(Ask(text.Get(), nullptr), E_FAIL);
  EXPECT_EQ(Ask(nullptr, nullptr), E_FAIL);
  EXPECT_TRUE(Asked().empty());
}

TEST_F(MeridonServerHelperTest, TheEnvironmentNamesTheProcesssOwnService) {
  SetAdminAnswer(S_OK, nullptr);
  InstallEnvironment(u"Parcels", u"FeatureServer");
  // Each part is filled in on its own. With both missing the request is Parcels/FeatureServer;
  // with only Roads given, the type still comes from the environment; with only MapServer given,
  // the name does.
  ASSERT_EQ(Ask(nullptr, nullptr), S_OK);
  const Bstr name(u"Roads");
  ASSERT_EQ(Ask(name.Get(), nullptr), S_OK);
  const Bstr type(u"MapServer");
  ASSERT_EQ(Ask(nullptr, type.Get()), S_OK);
  EXPECT_EQ(Asked(), (std::vector<std::u16string>{u"Parcels/FeatureServer", u"Roads/FeatureServer",
                                                  u"Parcels/MapServer"}));
}

TEST_F(MeridonServerHelperTest, FailuresOnTheWayAreReturnedUnchanged) {
  SetAdminAnswer(E_UNEXPECTED, nullptr);
  const Bstr name(u"Roads");
  const Bstr type(u"MapServer");
  EXPECT_EQ(Ask(name.Get(), type.Get()), E_UNEXPECTED);
  // The failures pile up from the far end of the chain to the near end and none is reset, so each
  // new code must win over those set before it.
  m_script.adminResult = E_ACCESSDENIED;
  EXPECT_EQ(Ask(name.Get(), type.Get()), E_ACCESSDENIED);
  m_script.openResult = E_LTV_USER_CANCELLED;
  EXPECT_EQ(Ask(name.Get(), type.Get()), E_LTV_USER_CANCELLED);
  m_script.nameResult = E_OUTOFMEMORY;
  // Without an environment, two null arguments end in E_FAIL once the chain works. Getting
  // E_OUTOFMEMORY instead shows that the connection name is fetched before the missing parts are
  // noticed.
  EXPECT_EQ(Ask(nullptr, nullptr), E_OUTOFMEMORY);
  // Only the first call got as far as the administration object; the other three stopped earlier
  // in the chain.
  EXPECT_EQ(Asked().size(), 1u);
}

}  // namespace
}  // namespace ltv::test
