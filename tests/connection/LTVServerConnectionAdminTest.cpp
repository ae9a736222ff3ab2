// LTVServerConnection with an administration object: binding, handing it out, the calls the
// connection routes to it, the administration version and the portal unbind.
#include <gtest/gtest.h>

#include <string>

#include "ConnectionTestSupport.h"
#include "FakeServerObjectAdmin.h"
#include "LTVClient/Clsids.h"
#include "LTVClient/admin/IRESTServerObjectAdminImpl2.h"
#include "LTVClient/connection/ILHBPortalConnection.h"
#include "LTVClient/model/IServerObjectConfiguration.h"
#include "connection/LTVServerConnection.h"
#include "frame/ServerObjectAdminSlots.h"

namespace ltv::test {
namespace {

// What Connected hands to a test. `admin` is the test's own reference on the fake, apart from the
// one the connection holds, so the counters behind `fake` can still be read after `connection` is
// set to null, as the portal unbind test does.
struct AdminConnection {
  ComPtr<ILTVServerConnection4> connection;
  ComPtr<IRESTServerObjectAdminImpl> admin;
  FakeServerObjectAdmin* fake = nullptr;  // borrowed; `admin` keeps it alive
};

// An administration connection of `serverType` bound, as a connect binds it, to a fake.
AdminConnection Connected(LONG serverType, FakeAdminScript script = {}) {
  AdminConnection made;
  // EXPECT is used in this helper because the ASSERT macros return without a value and so do not
  // compile in a function that returns one.
  EXPECT_EQ(CreateThroughObjectMap(CLSID_LTVServerConnection, made.connection), S_OK);
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(u"https://h/a")},
                                             {u"CONNECTIONMODE", Int(1)},
                                             {u"SERVERTYPE", Int(serverType)}});
  ComPtr<ILTVServerConnectionImpl> impl = made.connection.TryAs<ILTVServerConnectionImpl>();
  // The properties must go in before the bind below: a connection that holds an administration
  // object refuses new ones with E_FAIL, which the first test checks.
  EXPECT_EQ(impl->SetConnectionProperties(set.Get()), S_OK);
  made.admin = MakeObject<FakeServerObjectAdmin>(std::move(script));
  made.fake = static_cast<FakeServerObjectAdmin*>(made.admin.Get());
  EXPECT_EQ(static_cast<LTVServerConnection*>(made.connection.Get())
                ->BindServerObjectAdmin(made.admin.Get()),
            S_OK);
  return made;
}

// The fake as the interface pointer the connection hands out. Tests compare raw addresses, and an
// object with several base interfaces may have a different address for each, so both sides must be
// of the same interface type.
IServerObjectAdmin* AdminPart(const AdminConnection& made) {
  return static_cast<IServerObjectAdmin*>(made.fake);
}

TEST(LTVServerConnectionAdmin, BindsAndHandsOutTheAdministrationObject) {
  AdminConnection made = Connected(1);
  // The object got this connection, one that it can take the request object and properties from.
  EXPECT_EQ(made.fake->bindCalls, 1);
  ASSERT_NE(made.fake->boundConnection, nullptr);
  ComPtr<ILTVServerConnectionImpl2> bound =
      TryAs<ILTVServerConnectionImpl2>(made.fake->boundConnection);
  EXPECT_EQ(bound.Get(), made.connection.TryAs<ILTVServerConnectionImpl2>().Get());

  // Two routes lead to the administration object, the administration interface and the
  // implementation interface; both must give the one object that was bound.
  ComPtr<IServerObjectAdmin> fromAdmin;
  ComPtr<ILTVServerConnectionAdmin> admin = made.connection.TryAs<ILTVServerConnectionAdmin>();
  EXPECT_EQ(admin->get_ServerObjectAdmin(fromAdmin.Put()), S_OK);
  EXPECT_EQ(fromAdmin.Get(), AdminPart(made));
  ComPtr<IServerObjectAdmin> fromImpl;
  EXPECT_EQ(bound->get_ServerObjectAdmin(fromImpl.Put()), S_OK);
  EXPECT_EQ(fromImpl.Get(), AdminPart(made));
  EXPECT_EQ(admin->get_ServerObjectAdmin(nullptr), E_POINTER);

  // Holding an administration object makes the connection connected and its properties fixed.
  VARIANT_BOOL connected = VARIANT_FALSE;
  EXPECT_EQ(bound->get_IsConnected(&connected), S_OK);
  EXPECT_EQ(connected, VARIANT_TRUE);
  ComPtr<IPropertySet> other = MakeProperties({{u"URL", Text(u"https://other/a")}});
  EXPECT_EQ(bound->SetConnectionProperties(other.Get()), E_FAIL);
}

// Three references keep the object alive here: the connection's, `made.admin` and `held`. The test
// drops the first two; if the getter had handed out its pointer without a reference, the call at
// the end would reach a destroyed object.
TEST(LTVServerConnectionAdmin, HandedOutAdministrationObjectOutlivesTheConnection) {
  AdminConnection made = Connected(1);
  ComPtr<IServerObjectAdmin> held;
  ASSERT_EQ(made.connection.TryAs<ILTVServerConnectionAdmin>()->get_ServerObjectAdmin(held.Put()),
            S_OK);
  made.connection = nullptr;
  made.admin = nullptr;
  // Our reference is the last one; the object still answers.
  ComPtr<IServerObjectConfiguration> configuration;
  EXPECT_EQ(held->GetConfiguration(Bstr(u"a").Get(), Bstr(u"MapServer").Get(), configuration.Put()),
            S_OK);
}

// One refused bind. With `offersBinding` false the candidate is a plain property set, which never
// sees `bindResult`; that field then has no effect.
struct RefusedBind {
  const char* label;
  bool offersBinding;
  HRESULT bindResult;
  HRESULT expected;
};

class LTVServerConnectionRefusedBind : public ::testing::TestWithParam<RefusedBind> {};

// A refused bind must leave the connection as it was before: no administration object, not
// connected. The null bind after the first refusal is refused as well, with E_FAIL whatever the
// case expected.
TEST_P(LTVServerConnectionRefusedBind, KeepsNoAdministrationObject) {
  const RefusedBind& c = GetParam();
  ComPtr<ILTVServerConnection4> connection;
  ASSERT_EQ(CreateThroughObjectMap(CLSID_LTVServerConnection, connection), S_OK);
  LTVServerConnection& object = *static_cast<LTVServerConnection*>(connection.Get());
  FakeAdminScript script;
  script.bindResult = c.bindResult;
  ComPtr<IUnknown> candidate;
  if (c.offersBinding) {
    ComPtr<IRESTServerObjectAdminImpl> fake = MakeObject<FakeServerObjectAdmin>(script);
    // `candidate` holds its own reference, so the fake outlives this block and is still there for
    // the bind.
    candidate = TryAs<IUnknown>(fake.Get());
  } else {
    candidate = TryAs<IUnknown>(MakeProperties({}).Get());
  }
  EXPECT_EQ(object.BindServerObjectAdmin(candidate.Get()), c.expected);
  EXPECT_EQ(object.BindServerObjectAdmin(nullptr), E_FAIL);

  ComPtr<IServerObjectAdmin> admin;
  EXPECT_EQ(connection.TryAs<ILTVServerConnectionAdmin>()->get_ServerObjectAdmin(admin.Put()),
            E_ACCESSDENIED);
  EXPECT_FALSE(admin);
  // Starts as true so that a getter that leaves the output alone fails the test.
  VARIANT_BOOL connected = VARIANT_TRUE;
  EXPECT_EQ(connection.TryAs<ILTVServerConnectionImpl>()->get_IsConnected(&connected), S_OK);
  EXPECT_EQ(connected, VARIANT_FALSE);
}

// The first two rows show that the object's own error comes back unchanged; the third that an
// object without the binding interface gives E_NOINTERFACE.
INSTANTIATE_TEST_SUITE_P(
    Cases, LTVServerConnectionRefusedBind,
    ::testing::Values(RefusedBind{"ServerUnreachable", true, E_FAIL, E_FAIL},
                      RefusedBind{"WrongServerType", true, E_INVALIDARG, E_INVALIDARG},
                      RefusedBind{"NotAnAdministrationObject", false, S_OK, E_NOINTERFACE}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(LTVServerConnectionAdmin, GetConfigurationPassesThroughTheAdministrationObject) {
  ComPtr<IServerObjectConfiguration> stored;
  ASSERT_EQ(CreateThroughObjectMap(CLSID_MeridonServerObjectConfiguration, stored), S_OK);
  FakeAdminScript script;
  script.configuration = stored;
  AdminConnection made = Connected(1, script);
  ComPtr<ILTVServerConnectionAdmin> admin = made.connection.TryAs<ILTVServerConnectionAdmin>();

  ComPtr<IServerObjectConfiguration> configuration;
  EXPECT_EQ(admin->GetConfiguration(Bstr(u"Parcels").Get(), Bstr(u"MapServer").Get(),
                                    configuration.Put()),
            S_OK);
  // The same pointer, not an equal copy, shows that the connection adds nothing of its own; the
  // fake logs a request as name, slash, type.
  EXPECT_EQ(configuration.Get(), stored.Get());
  ASSERT_EQ(made.fake->configurationRequests.size(), 1u);
  EXPECT_EQ(made.fake->configurationRequests[0], u"Parcels/MapServer");
}

TEST(LTVServerConnectionAdmin, GetConfigurationReturnsTheAdministrationFailure) {
  // A code the connection never makes itself, so only a pass-through can return it.
  const HRESULT siteFailure = static_cast<HRESULT>(0x80042001);
  FakeAdminScript script;
  script.configurationResult = siteFailure;
  AdminConnection made = Connected(1, script);
  // Starts as a non-null address that is never dereferenced, so the null check at the end proves
  // that the failing call cleared the output.
  IServerObjectConfiguration* configuration = reinterpret_cast<IServerObjectConfiguration*>(&made);
  EXPECT_EQ(made.connection.TryAs<ILTVServerConnectionAdmin>()->GetConfiguration(
                Bstr(u"Parcels").Get(), Bstr(u"MapServer").Get(), &configuration),
            siteFailure);
  EXPECT_EQ(configuration, nullptr);
}

// One version question. `which` is the first argument of GetServerVersion, `rest` and
// `versionResult` script the fake, and `expected` is -1.0 where no version can be had, though the
// call itself still returns S_OK.
struct AdminVersionCase {
  const char* label;
  LONG serverType;
  LONG which;
  bool rest;
  HRESULT versionResult;
  double expected;
};

class LTVServerConnectionAdminVersion : public ::testing::TestWithParam<AdminVersionCase> {};

TEST_P(LTVServerConnectionAdminVersion, IsAskedOfTheAdministrationObject) {
  const AdminVersionCase& c = GetParam();
  FakeAdminScript script;
  script.rest = c.rest;
  script.versionResult = c.versionResult;
  script.version = 10.91;
  AdminConnection made = Connected(c.serverType, script);
  for (int call = 0; call < 2; ++call) {
    Variant version;
    EXPECT_EQ(made.connection->GetServerVersion(c.which, version.Put()), S_OK);
    EXPECT_EQ(version.vt, VT_R8);
    EXPECT_EQ(version.dblVal, c.expected);
  }
  // A known version is kept; a failed one is asked again.
  const int asked = !c.rest ? 0 : SUCCEEDED(c.versionResult) ? 1 : 2;
  // For example Site asks once for its two calls, AdminFails twice, and AdminWithoutRest not at
  // all because that fake is not asked for a version.
  EXPECT_EQ(made.fake->versionCalls, asked);
}

// The server types 0, 1, 2 and 3 give the same result, and PortalAnyWhich passes 5 where the other
// rows pass 2 and still gets the same version.
INSTANTIATE_TEST_SUITE_P(
    Cases, LTVServerConnectionAdminVersion,
    ::testing::Values(AdminVersionCase{"Site", 1, 2, true, S_OK, 10.91},
                      AdminVersionCase{"ClassicSite", 0, 2, true, S_OK, 10.91},
                      AdminVersionCase{"DataServer", 2, 2, true, S_OK, 10.91},
                      AdminVersionCase{"PortalAnyWhich", 3, 5, true, S_OK, 10.91},
                      AdminVersionCase{"AdminFails", 1, 2, true, E_FAIL, -1.0},
                      AdminVersionCase{"AdminWithoutRest", 2, 2, false, S_OK, -1.0}),
    [](const auto& info) { return std::string(info.param.label); });

// `self` is the text the fake gives as the portal's self description, null for none; `selfResult`
// is what that call returns. `supports` is the output expected along with `expected`.
struct HostedServicesCase {
  const char* label;
  bool portal;
  const char16_t* self;
  HRESULT selfResult;
  HRESULT expected;
  VARIANT_BOOL supports;
};

class LTVServerConnectionHostedServices : public ::testing::TestWithParam<HostedServicesCase> {};

TEST_P(LTVServerConnectionHostedServices, AreReadFromThePortalSelfDescription) {
  const HostedServicesCase& c = GetParam();
  FakeAdminScript script;
  script.portal = c.portal;
  script.portalSelf = c.self;
  script.portalSelfResult = c.selfResult;
  AdminConnection made = Connected(3, script);
  ComPtr<ILHBPortalConnection> portal = made.connection.TryAs<ILHBPortalConnection>();
  ASSERT_TRUE(portal);
  for (int call = 1; call <= 2; ++call) {
    // Starts as true, so the rows that expect false also check that a failing call writes the
    // output.
    VARIANT_BOOL supports = VARIANT_TRUE;
    EXPECT_EQ(portal->get_SupportsHostedServices(&supports), c.expected);
    EXPECT_EQ(supports, c.supports);
    // The description is asked anew on every call.
    EXPECT_EQ(made.fake->portalSelfCalls, c.portal ? call : 0);
  }
}

// The value must be a JSON boolean: the text "true" fails like a missing key. In DescriptionFailed
// the fake still has a usable text, but its E_ACCESSDENIED wins and reaches the caller as E_FAIL.
// NotAPortalAdmin fails without the description being asked for at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, LTVServerConnectionHostedServices,
    ::testing::Values(
        HostedServicesCase{"Supported", true, u"{\"supportsHostedServices\":true}", S_OK, S_OK,
                           VARIANT_TRUE},
        HostedServicesCase{"NotSupported", true, u"{\"supportsHostedServices\":false}", S_OK, S_OK,
                           VARIANT_FALSE},
        HostedServicesCase{"KeyMissing", true, u"{\"isPortal\":true}", S_OK, E_FAIL, VARIANT_FALSE},
        HostedServicesCase{"KeyNotBoolean", true, u"{\"supportsHostedServices\":\"true\"}", S_OK,
                           E_FAIL, VARIANT_FALSE},
        HostedServicesCase{"NoDescription", true, nullptr, S_OK, E_FAIL, VARIANT_FALSE},
        HostedServicesCase{"DescriptionFailed", true, u"{\"supportsHostedServices\":true}",
                           E_ACCESSDENIED, E_FAIL, VARIANT_FALSE},
        HostedServicesCase{"NotAPortalAdmin", false, u"{\"supportsHostedServices\":true}", S_OK,
                           E_FAIL, VARIANT_FALSE}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(LTVServerConnectionAdmin, PortalAdministrationObjectIsUnboundWhenTheConnectionGoes) {
  FakeAdminScript script;
  script.portal = true;
  AdminConnection made = Connected(3, script);
  EXPECT_EQ(made.fake->unbindCalls, 0);
  // Drops the last reference on the connection. The fake survives through `made.admin`, so its
  // counters can be read below, and its pointer back must be null by then, since the connection it
  // named is gone.
  made.connection = nullptr;
  EXPECT_EQ(made.fake->unbindCalls, 1);
  EXPECT_EQ(made.fake->boundConnection, nullptr);
}

TEST(LTVServerConnectionAdmin, ReplacedPortalAdministrationObjectIsUnbound) {
  FakeAdminScript script;
  script.portal = true;
  AdminConnection made = Connected(3, script);
  LTVServerConnection& object = *static_cast<LTVServerConnection*>(made.connection.Get());
  // Binding the same object again keeps it bound.
  ASSERT_EQ(object.BindServerObjectAdmin(made.admin.Get()), S_OK);
  EXPECT_EQ(made.fake->unbindCalls, 0);

  ComPtr<IRESTServerObjectAdminImpl> next = MakeObject<FakeServerObjectAdmin>(script);
  ASSERT_EQ(object.BindServerObjectAdmin(next.Get()), S_OK);
  EXPECT_EQ(made.fake->unbindCalls, 1);
  ComPtr<IServerObjectAdmin> held;
  ASSERT_EQ(made.connection.TryAs<ILTVServerConnectionAdmin>()->get_ServerObjectAdmin(held.Put()),
            S_OK);
  EXPECT_EQ(held.Get(),
            static_cast<IServerObjectAdmin*>(static_cast<FakeServerObjectAdmin*>(next.Get())));
}

// An administration object that can be told to forget its connection, as the library's are.
class ForgettingAdmin final
    : public ComObject<ForgettingAdmin, IRESTServerObjectAdminImpl2, SiteAdminSlots> {
 public:
  static constexpr const OLECHAR* kClassName = u"ForgettingAdmin";
  // Keeps a plain pointer without a reference. The connection holds this object, so a counted
  // reference back would form a cycle, and the connection would never go away.
  HRESULT BindConnection(IUnknown* connection) override {
    boundConnection = connection;
    return S_OK;
  }
  // Counts the call and drops the borrowed pointer, which would dangle once the connection is
  // destroyed.
  HRESULT ForgetConnection() override {
    ++forgetCalls;
    boundConnection = nullptr;
    return S_OK;
  }
  HRESULT GetInputDirectoryPath(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
  HRESULT ReservedSlot49(IUnknown*) override { return E_NOTIMPL; }
  HRESULT ReservedSlot50(IUnknown*, IUnknown*, IUnknown*, IUnknown*) override { return E_NOTIMPL; }

  IUnknown* boundConnection = nullptr;
  int forgetCalls = 0;

 private:
  ~ForgettingAdmin() override = default;
};

TEST(LTVServerConnectionAdmin, AdministrationObjectForgetsTheConnectionThatGoesOrReplacesIt) {
  ComPtr<ILTVServerConnection4> connection;
  ASSERT_EQ(CreateThroughObjectMap(CLSID_LTVServerConnection, connection), S_OK);
  LTVServerConnection& object = *static_cast<LTVServerConnection*>(connection.Get());
  ComPtr<IRESTServerObjectAdminImpl2> first = MakeObject<ForgettingAdmin>();
  ComPtr<IRESTServerObjectAdminImpl2> second = MakeObject<ForgettingAdmin>();
  auto* firstFake = static_cast<ForgettingAdmin*>(first.Get());
  auto* secondFake = static_cast<ForgettingAdmin*>(second.Get());
  ASSERT_EQ(object.BindServerObjectAdmin(first.Get()), S_OK);
  // Binding the same object twice must not make it forget the connection it has just been given.
  ASSERT_EQ(object.BindServerObjectAdmin(first.Get()), S_OK);
  EXPECT_EQ(firstFake->forgetCalls, 0);
  ASSERT_EQ(object.BindServerObjectAdmin(second.Get()), S_OK);
  EXPECT_EQ(firstFake->forgetCalls, 1);
  EXPECT_EQ(firstFake->boundConnection, nullptr);

  // A host still holds the administration object when the connection goes.
  ComPtr<IServerObjectAdmin> held;
  ASSERT_EQ(connection.TryAs<ILTVServerConnectionAdmin>()->get_ServerObjectAdmin(held.Put()), S_OK);
  // Destroys the connection, and with it what `object` refers to, so `object` must not be used
  // from here on.
  connection = nullptr;
  EXPECT_EQ(secondFake->forgetCalls, 1);
  EXPECT_EQ(secondFake->boundConnection, nullptr);
  // The held object still answers without a connection; this slot returns E_NOTIMPL without
  // needing one.
  EXPECT_EQ(held->ReservedSlot19(nullptr, nullptr), E_NOTIMPL);
}

}  // namespace
}  // namespace ltv::test
