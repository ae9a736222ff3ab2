// LTVServerConnection: the properties parse, the working property set, the accessors, the
// version table and the server-object cache.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ConnectionTestSupport.h"
#include "LTVClient/connection/ILHBPortalConnection.h"
#include "connection/LTVServerConnection.h"
#include "platform/com/CountingUnknown.h"
#include "platform/crypto/Encrypt.h"

namespace ltv::test {
namespace {

// A fixed key, so that the tests neither read nor write the user's key file.
class EncryptionKeyEnvironment : public ::testing::Environment {
 public:
  // gtest runs this before the first test, so the key is in place before any password is encrypted
  // or decrypted.
  void SetUp() override {
    // The last argument makes setenv replace a value inherited from the caller's shell.
    setenv(platform::kEncryptKeyVariable,
           "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff", 1);
  }
};
// The initialiser registers the environment before main runs the tests. gtest takes ownership of
// the object, so it must not be deleted here; the pointer exists only to make the call happen.
const auto* const kKeyEnvironment =
    ::testing::AddGlobalTestEnvironment(new EncryptionKeyEnvironment);

// EXPECT_EQ is used because ASSERT_EQ cannot stand in a function that returns a value; callers get
// a new, unconfigured connection each time.
ComPtr<ILTVServerConnection4> NewConnection() {
  ComPtr<ILTVServerConnection4> connection;
  EXPECT_EQ(CreateThroughObjectMap(CLSID_LTVServerConnection, connection), S_OK);
  return connection;
}

// Gives access to the class's own accessors, such as Kind() and Url(), that the tests read
// directly. The reference adds no count, so it is valid only while some pointer keeps the
// connection alive.
LTVServerConnection& Object(const ComPtr<ILTVServerConnection4>& connection) {
  return *static_cast<LTVServerConnection*>(connection.Get());
}

// Asks the object for its other interface. The returned pointer holds its own reference until the
// end of the full expression, so calling straight through it is fine.
ComPtr<ILTVServerConnectionImpl2> Impl(const ComPtr<ILTVServerConnection4>& connection) {
  return connection.TryAs<ILTVServerConnectionImpl2>();
}

// Encrypts under the key set by the environment above, which the connection then uses in the same
// process to get the clear text back.
Variant Encrypted(const char16_t* clear) {
  Variant encrypted;
  platform::Encrypt encrypt;
  EXPECT_EQ(encrypt.EncryptString(clear, encrypted.Put()), S_OK);
  return encrypted;
}

// All four values are checked for refused sets too, where the last three must still be those of a
// new connection.
struct Outcome {
  HRESULT result;
  ConnectionKind kind;
  LONG mode;
  LONG serverType;
};

// The label becomes part of the gtest name, so it must be unique and hold only letters and digits.
struct DerivationCase {
  const char* label;
  std::vector<Property> properties;
  Outcome expected;
};

class ConnectionPropertyDerivation : public ::testing::TestWithParam<DerivationCase> {};

TEST_P(ConnectionPropertyDerivation, GivesKindModeAndServerType) {
  const DerivationCase& c = GetParam();
  const Outcome& expected = c.expected;
  // The platform's set and a host's own one are read alike.
  for (const bool foreign : {false, true}) {
    SCOPED_TRACE(foreign ? "host's set" : "platform set");
    // A new connection for each pass, because kind and other state can outlast a parse and would
    // blur the second result.
    ComPtr<ILTVServerConnection4> connection = NewConnection();
    ComPtr<IPropertySet> set = MakeProperties({});
    for (const auto& [name, value] : c.properties) SetProperty(set.Get(), name, value);
    if (foreign) set = ForeignPropertySet::Wrapping(set);

    EXPECT_EQ(Impl(connection)->SetConnectionProperties(set.Get()), expected.result);
    EXPECT_EQ(Object(connection).Kind(), expected.kind);
    EXPECT_EQ(Object(connection).Mode(), expected.mode);
    EXPECT_EQ(Object(connection).Type(), expected.serverType);
    ComPtr<IPropertySet> working;
    ASSERT_EQ(Impl(connection)->get_ConnectionProperties(working.Put()), S_OK);
    // A refused first set leaves no working set at all, yet the getter still returns S_OK with a
    // null pointer. An accepted set gives one even when it is empty.
    EXPECT_EQ(working != nullptr, SUCCEEDED(expected.result));
  }
}

using K = ConnectionKind;
// Also the state of a connection that has parsed nothing, which is why kRefused below repeats its
// last three values.
constexpr Outcome kConsumer{S_OK, K::InternetConsumer, 0, 0};
constexpr Outcome kRefused{E_FAIL, K::InternetConsumer, 0, 0};
// MACHINE alone gives LocalNetwork; a URL beside it wins. A CONNECTIONMODE decides even without a
// URL: 0 gives the consumer kind, 1 and 2 the admin kind, so MACHINE with mode 0 is an internet
// consumer. Property names ignore letter case, and numbers may come as text: "2" gives server type
// 2, while "portal" is passed over and leaves 0. Text properties are strict: an integer or Boolean
// in URL, MACHINE, MANAGERURL, USER or PASSWORD refuses the whole set, but an empty PASSWORD is
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Keys, ConnectionPropertyDerivation,
    ::testing::Values(
        DerivationCase{"Nothing", {}, kConsumer},
        DerivationCase{"Machine", {{u"MACHINE", Text(u"gis1")}}, {S_OK, K::LocalNetwork, 0, 0}},
        DerivationCase{"MachineAndUrl",
                       {{u"MACHINE", Text(u"gis1")}, {u"URL", Text(u"http://h/a")}},
                       kConsumer},
        DerivationCase{
            "UrlConsumer", {{u"URL", Text(u"http://h/a")}, {u"CONNECTIONMODE", Int(0)}}, kConsumer},
        DerivationCase{"UrlAdmin",
                       {{u"URL", Text(u"http://h/a")}, {u"CONNECTIONMODE", Int(1)}},
                       {S_OK, K::InternetAdmin, 1, 0}},
        DerivationCase{"UrlPublisher",
                       {{u"URL", Text(u"http://h/a")}, {u"connectionMode", Int(2)}},
                       {S_OK, K::InternetAdmin, 2, 0}},
        DerivationCase{"MachineModeZero",
                       {{u"MACHINE", Text(u"gis1")}, {u"CONNECTIONMODE", Int(0)}},
                       kConsumer},
        DerivationCase{
            "ServerTypeInteger", {{u"SERVERTYPE", Int(3)}}, {S_OK, K::InternetConsumer, 0, 3}},
        DerivationCase{
            "ServerTypeText", {{u"ServerType", Text(u"2")}}, {S_OK, K::InternetConsumer, 0, 2}},
        DerivationCase{
            "ModeText", {{u"CONNECTIONMODE", Text(u"1")}}, {S_OK, K::InternetAdmin, 1, 0}},
        DerivationCase{"ServerTypeNotANumber", {{u"SERVERTYPE", Text(u"portal")}}, kConsumer},
        DerivationCase{"UrlInteger", {{u"URL", Int(7)}}, kRefused},
        DerivationCase{"MachineBoolean", {{u"MACHINE", Bool(true)}}, kRefused},
        DerivationCase{
            "ManagerUrlInteger", {{u"MACHINE", Text(u"gis1")}, {u"MANAGERURL", Int(1)}}, kRefused},
        DerivationCase{"UserInteger", {{u"URL", Text(u"http://h/a")}, {u"USER", Int(1)}}, kRefused},
        DerivationCase{"PasswordInteger", {{u"PASSWORD", Int(1)}}, kRefused},
        DerivationCase{"PasswordEmpty", {{u"PASSWORD", Variant()}}, kConsumer}),
    [](const auto& info) { return std::string(info.param.label); });

// The URL decides the kind when both are given, but the machine name must still be stored and not
// dropped.
TEST(LTVServerConnection, MachineAndUrlKeepBothTexts) {
  for (const bool foreign : {false, true}) {
    SCOPED_TRACE(foreign ? "host's set" : "platform set");
    ComPtr<ILTVServerConnection4> connection = NewConnection();
    // The lower-case password key and its non-ASCII letter check that names match in any case and
    // that the text arrives unchanged, through either kind of set.
    ComPtr<IPropertySet> set = MakeProperties({{u"MACHINE", Text(u"gis1")},
                                               {u"URL", Text(u"http://h/a")},
                                               {u"MANAGERURL", Text(u"http://h/m")},
                                               {u"USER", Text(u"ann")},
                                               {u"password", Text(u"pa\u00dfword")},
                                               {u"STAGINGFOLDER", Text(u"/stage")}});
    if (foreign) set = ForeignPropertySet::Wrapping(set);
    ASSERT_EQ(Impl(connection)->SetConnectionProperties(set.Get()), S_OK);
    EXPECT_EQ(Object(connection).MachineName(), u"gis1");
    EXPECT_EQ(Object(connection).Url(), u"http://h/a");
    EXPECT_EQ(Object(connection).ManagerUrl(), u"http://h/m");
    EXPECT_EQ(Object(connection).User(), u"ann");
    EXPECT_TRUE(Object(connection).HasPassword(u"pa\u00dfword"));
    EXPECT_EQ(Object(connection).StagingFolder(), u"/stage");
    // The default staging folder wins over a named one.
    SetProperty(set.Get(), u"UseDefaultStagingFolder", Bool(true));
    // The set still holds "/stage" and the connection still has it from the first parse, so the
    // empty text shows that the flag overrides the one and the new parse replaces the other.
    ASSERT_EQ(Impl(connection)->SetConnectionProperties(set.Get()), S_OK);
    EXPECT_EQ(Object(connection).StagingFolder(), u"");
  }
}

// The same connection is given an encrypted password and then an empty one, so the second half
// also shows that a parse replaces the earlier password.
TEST(LTVServerConnection, PasswordFormsReachThePasswordField) {
  ComPtr<ILTVServerConnection4> connection = NewConnection();
  ComPtr<IPropertySet> set = MakeProperties({{u"PASSWORD", Encrypted(u"s3cret")}});
  ASSERT_EQ(Impl(connection)->SetConnectionProperties(set.Get()), S_OK);
  EXPECT_TRUE(Object(connection).HasPassword(u"s3cret"));
  ComPtr<IPropertySet> working;
  ASSERT_EQ(Impl(connection)->get_ConnectionProperties(working.Put()), S_OK);
  Variant kept;
  ASSERT_TRUE(HasProperty(working.Get(), u"PASSWORD", &kept));
  // The field answers to the clear text, but the working set must go on holding a byte array, so
  // the clear password does not show up in the properties handed out.
  EXPECT_EQ(kept.vt, VT_ARRAY | VT_UI1);

  // An empty password leaves the working set without one, the caller's set keeps it.
  ComPtr<IPropertySet> empty = MakeProperties({{u"PASSWORD", Variant()}});
  ASSERT_EQ(Impl(connection)->SetConnectionProperties(empty.Get()), S_OK);
  // "s3cret" from the first parse must be gone, not kept because the new set gives no text.
  EXPECT_TRUE(Object(connection).HasPassword(u""));
  ASSERT_EQ(Impl(connection)->get_ConnectionProperties(working.Put()), S_OK);
  EXPECT_FALSE(HasProperty(working.Get(), u"PASSWORD"));
  EXPECT_TRUE(HasProperty(empty.Get(), u"PASSWORD"));
}

TEST(LTVServerConnection, EncryptedPasswordThatDoesNotDecryptFails) {
  ComPtr<ILTVServerConnection4> connection = NewConnection();
  Variant garbage;
  // The type tag and the array pointer are set by hand and must agree: the tag marks the value as
  // an encrypted password, not as plain text.
  garbage.vt = VT_ARRAY | VT_UI1;
  garbage.parray = SafeArrayCreateVector(VT_UI1, 0, 5);
  ComPtr<IPropertySet> set = MakeProperties({{u"PASSWORD", garbage}});
  // The failure of the decryption refuses the whole set, with the same code as a property of the
  // wrong type.
  EXPECT_EQ(Impl(connection)->SetConnectionProperties(set.Get()), E_FAIL);
}

// Follows one set through parsing: what the copy leaves out, what later changes to the caller's
// set do to it, and what goes only when DropDerivedKeys is called.
TEST(LTVServerConnection, WorkingSetIsAPrivateCopyWithoutHandshakeKeys) {
  ComPtr<ILTVServerConnection4> connection = NewConnection();
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(u"http://h/a")},
                                             {u"SupportsRSA", Bool(true)},
                                             {u"HandshakeFinished", Bool(true)},
                                             {u"TOKENSERVICEURL", Text(u"https://h/t")},
                                             {u"owningSystemUrl", Text(u"https://p")}});
  ASSERT_EQ(Impl(connection)->SetConnectionProperties(set.Get()), S_OK);
  // Written after the parse, so its absence from the working set below proves that the copy does
  // not share storage with the caller's set.
  SetProperty(set.Get(), u"USER", Text(u"late"));
  ComPtr<IPropertySet> working;
  ASSERT_EQ(Impl(connection)->get_ConnectionProperties(working.Put()), S_OK);
  EXPECT_NE(working.Get(), set.Get());
  EXPECT_FALSE(HasProperty(working.Get(), u"USER"));
  EXPECT_FALSE(HasProperty(working.Get(), u"SupportsRSA"));
  EXPECT_FALSE(HasProperty(working.Get(), u"HandshakeFinished"));
  // The token service and owner keys survive the parse; only the two handshake keys are taken out
  // at this point.
  EXPECT_TRUE(HasProperty(working.Get(), u"TOKENSERVICEURL"));
  // The keys were removed from the copy, and the caller's set must stay as it was.
  EXPECT_TRUE(HasProperty(set.Get(), u"SupportsRSA"));

  // The keys an internet connect derives again go at its start, whatever their letter case.
  ASSERT_EQ(Object(connection).DropDerivedKeys(), S_OK);
  // The pointer was fetched before the keys were dropped, yet it shows the change: the getter
  // hands out the connection's live set, not a copy of it.
  EXPECT_FALSE(HasProperty(working.Get(), u"TOKENSERVICEURL"));
  EXPECT_FALSE(HasProperty(working.Get(), u"owningSystemUrl"));
  EXPECT_TRUE(HasProperty(working.Get(), u"URL"));
}

// A parse is all or nothing: fields and working set change together on success and stay together
// on failure.
TEST(LTVServerConnection, FailedParseKeepsTheEarlierState) {
  ComPtr<ILTVServerConnection4> connection = NewConnection();
  ComPtr<IPropertySet> first =
      MakeProperties({{u"URL", Text(u"http://h/a")}, {u"USER", Text(u"ann")}});
  ASSERT_EQ(Impl(connection)->SetConnectionProperties(first.Get()), S_OK);
  ComPtr<IPropertySet> bad = MakeProperties(
      {{u"MACHINE", Text(u"gis1")}, {u"URL", Text(u"http://h/b")}, {u"USER", Int(3)}});
  EXPECT_EQ(Impl(connection)->SetConnectionProperties(bad.Get()), E_FAIL);
  EXPECT_EQ(Object(connection).Url(), u"http://h/a");
  EXPECT_EQ(Object(connection).User(), u"ann");
  EXPECT_EQ(Object(connection).MachineName(), u"");
  EXPECT_EQ(Object(connection).Kind(), ConnectionKind::InternetConsumer);
  ComPtr<IPropertySet> working;
  ASSERT_EQ(Impl(connection)->get_ConnectionProperties(working.Put()), S_OK);
  Variant url;
  // The working set must match the fields, so it too still has the first URL.
  ASSERT_TRUE(HasProperty(working.Get(), u"URL", &url));
  EXPECT_EQ(Bstr(url.bstrVal).View(), u"http://h/a");
}

// Separates the state that carries over between parses from the state that each parse resets.
TEST(LTVServerConnection, KindAndByValueStayWhenANewSetIsSilent) {
  ComPtr<ILTVServerConnection4> connection = NewConnection();
  ComPtr<IPropertySet> first =
      MakeProperties({{u"MACHINE", Text(u"gis1")}, {u"BYVALUE", Bool(true)}});
  ASSERT_EQ(Impl(connection)->SetConnectionProperties(first.Get()), S_OK);
  // Nothing here decides a kind, as there is no MACHINE, URL or CONNECTIONMODE, so LocalNetwork
  // stays. BYVALUE given as text is ignored instead of refused and leaves the earlier true.
  ComPtr<IPropertySet> second =
      MakeProperties({{u"USER", Text(u"ann")}, {u"BYVALUE", Text(u"no")}});
  ASSERT_EQ(Impl(connection)->SetConnectionProperties(second.Get()), S_OK);
  EXPECT_EQ(Object(connection).Kind(), ConnectionKind::LocalNetwork);
  EXPECT_TRUE(Object(connection).ByValue());
  // The machine name does not carry over, so the kind can be LocalNetwork while the name is empty.
  EXPECT_EQ(Object(connection).MachineName(), u"");
}

TEST(LTVServerConnection, AnswersItsInterfacesAndPortalOnlyForPortals) {
  ComPtr<ILTVServerConnection4> connection = NewConnection();
  ASSERT_TRUE(connection);
  // Compares addresses: the queried interface must be the same base subobject that a static upcast
  // gives, not merely some non-null pointer.
  EXPECT_EQ(connection.TryAs<ILTVServerConnection>().Get(),
            static_cast<ILTVServerConnection*>(connection.Get()));
  EXPECT_EQ(connection.TryAs<ILTVServerConnectionImpl>().Get(),
            static_cast<ILTVServerConnectionImpl*>(Impl(connection).Get()));
  EXPECT_TRUE(connection.TryAs<ILTVServerConnectionAdmin>());
  ComPtr<ISupportErrorInfo> errors = connection.TryAs<ISupportErrorInfo>();
  ASSERT_TRUE(errors);
  EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_ILTVServerConnection), S_OK);
  // Error information is claimed for the property set's interface as well, so the answer is not
  // limited to the connection's own interfaces.
  EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IPropertySet), S_OK);
  // No server type has been set yet, so the portal interface is refused.
  EXPECT_FALSE(connection.TryAs<ILHBPortalConnection>());

  ComPtr<IPropertySet> portal =
      MakeProperties({{u"URL", Text(u"https://p")}, {u"SERVERTYPE", Int(3)}});
  ASSERT_EQ(Impl(connection)->SetConnectionProperties(portal.Get()), S_OK);
  // The same object now answers, because server type 3 was parsed in between. Code that queries
  // must do so after the properties are set and must not keep an earlier refusal.
  ComPtr<ILHBPortalConnection> portalConnection = connection.TryAs<ILHBPortalConnection>();
  ASSERT_TRUE(portalConnection);
  // Starts as true, so the false below is a value the call wrote. Server type 3 alone does not
  // make this accessor report a portal.
  VARIANT_BOOL isPortal = VARIANT_TRUE;
  EXPECT_EQ(portalConnection->get_IsPortal(&isPortal), S_OK);
  EXPECT_EQ(isPortal, VARIANT_FALSE);
  // Hosted services are asked of the portal's administration object, which it does not hold.
  VARIANT_BOOL hosted = VARIANT_TRUE;
  EXPECT_EQ(portalConnection->get_SupportsHostedServices(&hosted), E_FAIL);
  // The flag is set to false even though the call fails.
  EXPECT_EQ(hosted, VARIANT_FALSE);
}

TEST(LTVServerConnection, UnconnectedConnectionAnswersItsAccessors) {
  ComPtr<ILTVServerConnection4> connection = NewConnection();
  ComPtr<ILTVServerConnectionAdmin> admin = connection.TryAs<ILTVServerConnectionAdmin>();
  // Any non-null address will do: the pointer is never followed and only shows that the failing
  // call overwrites it with null.
  IServerObjectAdmin* objectAdmin = reinterpret_cast<IServerObjectAdmin*>(&admin);
  EXPECT_EQ(admin->get_ServerObjectAdmin(&objectAdmin), E_ACCESSDENIED);
  EXPECT_EQ(objectAdmin, nullptr);
  // A plain pointer without a reference of its own; the accessor must overwrite it and not release
  // what it held. The manager's error code also differs from that of the administration object.
  IUnknown* manager = connection.Get();
  EXPECT_EQ(admin->get_ServerObjectManager(&manager), E_UNEXPECTED);
  EXPECT_EQ(manager, nullptr);
  IServerObjectConfiguration* configuration = reinterpret_cast<IServerObjectConfiguration*>(&admin);
  EXPECT_EQ(admin->GetConfiguration(Bstr(u"a").Get(), Bstr(u"MapServer").Get(), &configuration),
            E_ACCESSDENIED);
  EXPECT_EQ(configuration, nullptr);

  VARIANT_BOOL flag = VARIANT_TRUE;
  EXPECT_EQ(Impl(connection)->get_IsConnected(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  // The flag is false from the check before, so the true result must come from this call; it does
  // not depend on being connected.
  EXPECT_EQ(Impl(connection)->get_SupportsSoap(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);
  ComPtr<IUnknown> requester;
  // Having no requester is not an error: the call succeeds and hands out null, so callers must
  // test the pointer and not just the result.
  EXPECT_EQ(Impl(connection)->get_Requester(requester.Put()), S_OK);
  EXPECT_FALSE(requester);
  Variant value;
  EXPECT_EQ(connection->GetRequestValue(Bstr(u"StatusCode").Get(), value.Put()), E_FAIL);
  EXPECT_EQ(Impl(connection)->get_ServerObjectManager(nullptr), E_POINTER);

  // The name can be written and read back without any connect.
  ASSERT_EQ(connection->put_Name(Bstr(u"Site A").Get()), S_OK);
  Bstr name;
  ASSERT_EQ(connection->get_Name(name.Put()), S_OK);
  EXPECT_EQ(name.View(), u"Site A");
}

// The first call has no property set and the second has a URL but no RestURL; both end in
// E_UNEXPECTED, before any server is needed.
TEST(LTVServerConnection, ServerInformationNeedsItsUrls) {
  ComPtr<ILTVServerConnection4> connection = NewConnection();
  Bstr owning;
  EXPECT_EQ(Impl(connection)->GetServerInfo(owning.Put()), E_UNEXPECTED);
  EXPECT_EQ(owning.Get(), nullptr);
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(u"http://h/a")}});
  ASSERT_EQ(Impl(connection)->SetConnectionProperties(set.Get()), S_OK);
  EXPECT_EQ(Impl(connection)->GetServerInfo(owning.Put()), E_UNEXPECTED);
  VARIANT_BOOL readOnly = VARIANT_TRUE;
  // With no AdminURL to ask, the site counts as not read-only and the call succeeds, unlike
  // GetServerInfo, which reports its missing URL.
  EXPECT_EQ(Impl(connection)->get_IsSiteReadOnly(&readOnly), S_OK);
  EXPECT_EQ(readOnly, VARIANT_FALSE);
}

// The variant's type is checked beside the result because success does not promise a value: type 0
// with 5 returns S_OK and an empty variant, while type 1 with 1 fails and is empty too.
struct VersionCase {
  LONG serverType;
  LONG which;
  HRESULT result;
  VARTYPE type;
};

class ServerVersionTable : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ServerVersionTable, AnswersByServerType) {
  const VersionCase& c = GetParam();
  ComPtr<ILTVServerConnection4> connection = NewConnection();
  ComPtr<IPropertySet> set =
      MakeProperties({{u"URL", Text(u"http://h/a")}, {u"SERVERTYPE", Int(c.serverType)}});
  ASSERT_EQ(Impl(connection)->SetConnectionProperties(set.Get()), S_OK);
  Variant version;
  EXPECT_EQ(connection->GetServerVersion(c.which, version.Put()), c.result);
  EXPECT_EQ(version.vt, c.type);
  // The variant's members share storage, so the number is read only through the member that
  // matches its type: lVal for VT_I4, dblVal for VT_R8.
  if (c.type == VT_I4) {
    EXPECT_EQ(version.lVal, -1);
  }
  if (c.type == VT_R8) {
    EXPECT_EQ(version.dblVal, -1.0);
  }
}

// An unconnected connection knows no version yet: -1 where the type offers one. The REST
// version of a site needs the request object of a connect, so its binding fails.
INSTANTIATE_TEST_SUITE_P(
    Unconnected, ServerVersionTable,
    ::testing::Values(VersionCase{0, 0, S_OK, VT_I4}, VersionCase{1, 1, E_FAIL, VT_EMPTY},
                      VersionCase{1, 2, S_OK, VT_R8}, VersionCase{0, 5, S_OK, VT_EMPTY},
                      VersionCase{2, 0, E_INVALIDARG, VT_EMPTY}, VersionCase{2, 1, S_OK, VT_R8},
                      VersionCase{2, 2, S_OK, VT_R8}, VersionCase{3, 0, E_INVALIDARG, VT_EMPTY},
                      VersionCase{3, 1, E_INVALIDARG, VT_EMPTY}, VersionCase{3, 2, S_OK, VT_R8},
                      VersionCase{3, 5, S_OK, VT_R8}, VersionCase{-1, 2, S_OK, VT_EMPTY},
                      VersionCase{7, 0, S_OK, VT_EMPTY}),
    [](const auto& info) {
      const VersionCase& c = info.param;
      // gtest names may not hold a minus sign, so it is spelled out: type -1 with 2 becomes
      // "TypeMinus1Which2". No pair occurs twice in the table, so the names are unique.
      return "Type" + std::string(c.serverType < 0 ? "Minus" : "") +
             std::to_string(c.serverType < 0 ? -c.serverType : c.serverType) + "Which" +
             std::to_string(c.which);
    });

// Tracks entries through reference counts: the cache must hold one reference per entry and give it
// back on removal or when the connection dies.
TEST(LTVServerConnection, ServerObjectCacheKeysAndHoldsItsObjects) {
  ComPtr<ILTVServerConnection4> connection = NewConnection();
  LTVServerConnection& object = Object(connection);
  // These objects live on the stack and are declared after the connection, so they are destroyed
  // before it. The connection therefore has to be released by hand at the end, while they still
  // exist.
  CountingUnknown parcels;
  CountingUnknown imageA;
  CountingUnknown imageB;
  ASSERT_EQ(
      object.AddCachedServerObject(Bstr(u"Parcels").Get(), Bstr(u"MapServer").Get(), &parcels),
      S_OK);
  ASSERT_EQ(object.CacheServerObject(Bstr(u"Img").Get(), Bstr(u"ImageServer").Get(),
                                     Bstr(u"http://h/a/Img").Get(), &imageA),
            S_OK);
  // Same name and type as the entry before, but another URL: both must stay in the cache side by
  // side.
  ASSERT_EQ(object.CacheServerObject(Bstr(u"Img").Get(), Bstr(u"ImageServer").Get(),
                                     Bstr(u"http://h/b/Img").Get(), &imageB),
            S_OK);
  // One reference belongs to the test and one to the cache.
  EXPECT_EQ(parcels.Count(), 2u);

  ComPtr<IUnknown> found;
  // The lower-case name and type must find the entry stored as "Parcels" and "MapServer".
  ASSERT_EQ(
      object.FindCachedServerObject(Bstr(u"parcels").Get(), Bstr(u"mapserver").Get(), found.Put()),
      S_OK);
  EXPECT_EQ(found.Get(), static_cast<IUnknown*>(&parcels));
  // The URL picks between the two "Img" entries; the reference to parcels that the pointer held is
  // given up here.
  ASSERT_EQ(object.LookupServerObject(Bstr(u"Img").Get(), Bstr(u"ImageServer").Get(),
                                      Bstr(u"http://h/b/Img").Get(), found.Put()),
            S_OK);
  EXPECT_EQ(found.Get(), static_cast<IUnknown*>(&imageB));
  // Gives up the reference to imageB and clears the pointer, so that the check for null after the
  // failed search means something.
  found = nullptr;
  // An entry stored with a URL is not found by name and type alone. A miss is S_FALSE, which
  // SUCCEEDED() accepts, so callers must compare the result with S_OK.
  EXPECT_EQ(
      object.FindCachedServerObject(Bstr(u"Img").Get(), Bstr(u"ImageServer").Get(), found.Put()),
      S_FALSE);
  EXPECT_FALSE(found);

  EXPECT_EQ(
      Impl(connection)->RemoveCachedServerObject(Bstr(u"PARCELS").Get(), Bstr(u"MapServer").Get()),
      S_OK);
  // Back to the test's own reference: the cache has released its one, and the lookup pointer had
  // already let go.
  EXPECT_EQ(parcels.Count(), 1u);
  // The entry is gone, so a second removal reports S_FALSE and must not release the object again.
  EXPECT_EQ(
      Impl(connection)->RemoveCachedServerObject(Bstr(u"Parcels").Get(), Bstr(u"MapServer").Get()),
      S_FALSE);
  EXPECT_EQ(
      Impl(connection)
          ->RemoveCachedServerObject(Bstr(u"http://h/a/Img").Get(), Bstr(u"ImageServer").Get()),
      S_OK);
  EXPECT_EQ(imageA.Count(), 1u);

  connection = nullptr;  // the last reference: the entry left goes with the connection
  // Dropping from two references to one shows that the connection's destruction releases what is
  // still cached. The reference taken from the connection at the top must not be used any more.
  EXPECT_EQ(imageB.Count(), 1u);
}

}  // namespace
}  // namespace ltv::test
