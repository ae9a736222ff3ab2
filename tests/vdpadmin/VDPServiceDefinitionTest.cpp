// The service definition a feature service is created and edited from: its members and their
// order, where the data comes from, the password's decryption only for https, and a definition
// read back keeping what it was built from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "LTVClient/vdpadmin/IVDPServerObjectConfiguration.h"
#include "frame/Bstr.h"
#include "frame/Variant.h"
#include "platform/crypto/Encrypt.h"
#include "vdpadmin/FeatureServiceJson.h"
#include "vdpadmin/VDPAdminSite.h"

namespace ltv::test {
namespace {

using ordered = nlohmann::ordered_json;

// A fixed encryption key while it lives, so that the user's key file is neither read nor made.
class FixedEncryptionKey {
 public:
  // The old value is copied into a string before setenv runs, because the pointer from getenv may
  // no longer be valid once the variable is changed.
  FixedEncryptionKey() {
    if (const char* old = std::getenv(platform::kEncryptKeyVariable)) m_previous = old;
    setenv(platform::kEncryptKeyVariable,
           "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff", 1);
  }
  // A variable that was not set before is removed rather than set to empty, so later tests in the
  // same process find the environment as it was.
  ~FixedEncryptionKey() {
    if (m_previous) {
      setenv(platform::kEncryptKeyVariable, m_previous->c_str(), 1);
    } else {
      unsetenv(platform::kEncryptKeyVariable);
    }
  }

 private:
  // No value means the variable was not set, which is different from a variable that was set to an
  // empty string.
  std::optional<std::string> m_previous;
};

// The key is a member, so it is in place before gtest calls SetUp or the test body and is restored
// when the fixture is destroyed. The site comes from the base class.
class VDPServiceDefinitionTest : public VDPAdminSiteTest {
 protected:
  // The setters' results are not checked, so a refused value shows up only when a test compares
  // the definition. An empty data source name makes the service rely on its connection set
  // instead.
  ComPtr<IServerObjectConfiguration> NewService(const char16_t* name, const char16_t* datasource) {
    ComPtr<IServerObjectConfiguration> configuration =
        CreateByClsid<IServerObjectConfiguration>(CLSID_VDPServerObjectConfiguration);
    configuration->put_Name(Bstr(name).Get());
    configuration->put_TypeName(Bstr(u"FeatureServer").Get());
    ComPtr<IVDPServerObjectConfiguration> vdp =
        configuration.TryAs<IVDPServerObjectConfiguration>();
    vdp->put_DatasourceName(Bstr(datasource).Get());
    vdp->put_Layers(Bstr(u"[{\"id\":0}]").Get());
    vdp->put_MaxRecordCount(750);
    return configuration;
  }
  // A direct connection whose password is encrypted as hosts store it.
  static ComPtr<IPropertySet> DirectConnection() {
    // The tests call this from their bodies, when m_key is already in force, so the password is
    // encrypted under the same key that later decrypts it.
    ComPtr<IPropertySet> set;
    EXPECT_EQ(BqCreateInstance(CLSID_PropertySet, set.Put()), S_OK);
    set->SetProperty(Bstr(u"SERVERINSTANCE").Get(), Variant::FromString(u"db1"));
    set->SetProperty(Bstr(u"DATABASE").Get(), Variant::FromString(u"parcels"));
    set->SetProperty(Bstr(u"USER").Get(), Variant::FromString(u"editor"));
    Variant encrypted;
    // The accented letter and the space have to survive encryption, decryption and the conversion
    // to UTF-8 JSON.
    EXPECT_EQ(platform::Encrypt().EncryptString(u"p\u00e4ss word", encrypted.Put()), S_OK);
    set->SetProperty(Bstr(u"PASSWORD").Get(), encrypted);
    return set;
  }
  // The definition is parsed into ordered_json, which keeps members in the order they were
  // written, so comparing dumps also checks that order. When a failure is expected and no
  // definition is produced, the result is a null value.
  static ordered Built(VDPRestAdminContext& context, IServerObjectConfiguration* configuration,
                       HRESULT expected = S_OK) {
    ComPtr<IJsonObject> definition;
    EXPECT_EQ(context.BuildServiceDefinition(configuration, definition.Put()), expected);
    if (!definition) return ordered();
    Bstr text;
    EXPECT_EQ(definition->ToText(0, text.Put()), S_OK);
    return ordered::parse(text.ToUtf8());
  }

  FixedEncryptionKey m_key;
};

TEST_F(VDPServiceDefinitionTest, DataSourceServiceHasItsMembersInOrder) {
  ComPtr<IVDPServerObjectAdmin> admin = Bind(m_site, Kind::DataSourceServer);
  const ordered built = Built(ContextOf(admin.Get()), NewService(u"Cad/Parcels", u"gis").Get());
  // Parsing and dumping the expected text removes its line breaks and spaces but keeps its member
  // order. The folder is left out of the name: "Cad/Parcels" becomes "Parcels".
  EXPECT_EQ(built.dump(), ordered::parse(R"({
      "serviceDescription":"",
      "maxRecordCount":750,
      "allowGeometryUpdates":"true",
      "adminServiceInfo":{"database":{"datasource":{"name":"gis"}},"name":"Parcels",
                          "status":"Started"},
      "layers":[{"id":0}]})").dump());
  EXPECT_TRUE(m_site.Server().Requests().empty());  // building sends nothing
}

TEST_F(VDPServiceDefinitionTest, DirectConnectionIsDecryptedOnlyForHttps) {
  ComPtr<IServerObjectConfiguration> direct = NewService(u"Parcels", u"");
  direct.TryAs<IVDPServerObjectConfiguration>()->put_ConnectionProperties(
      DirectConnection().Get());

  // The same configuration is built first for the secure site and then for the plain one, so the
  // different outcome can only come from the connection.
  ComPtr<IVDPServerObjectAdmin> secure = Bind(SecureSite(), Kind::DataSourceServer);
  const ordered built = Built(ContextOf(secure.Get()), direct.Get());
  // Each property has its own JSON name: SERVERINSTANCE becomes serverName, DATABASE databaseName,
  // USER userName and PASSWORD password, the last in decrypted form.
  EXPECT_EQ(built["adminServiceInfo"]["database"].dump(),
            ordered::parse(R"({"connectionAttributes":{"serverName":"db1","databaseName":"parcels",
                              "userName":"editor","password":"p\u00e4ss word"}})")
                .dump());

  ComPtr<IVDPServerObjectAdmin> plain = Bind(m_site, Kind::DataSourceServer);
  // Error information belongs to the thread and outlives a call, so it is cleared first to make
  // sure the description read below comes from this build.
  SetErrorInfo(0, nullptr);
  Built(ContextOf(plain.Get()), direct.Get(), E_ACCESSDENIED);
  EXPECT_EQ(TakeThreadError().description,
            u"A database password is sent to a spatial data server only over https.");
  // Adding a service meets the same refusal, and the empty request list shows that it happens
  // before anything is sent.
  EXPECT_EQ(plain.TryAs<IServerObjectAdmin5>()->AddConfiguration(direct.Get()), E_ACCESSDENIED);
  EXPECT_TRUE(m_site.Server().Requests().empty());
  // Without a password there is nothing secret to keep off plain http.
  ComPtr<IPropertySet> connection;
  // The getter returns the set the configuration holds, so removing the password here affects the
  // next build without another put_ConnectionProperties.
  direct.TryAs<IVDPServerObjectConfiguration>()->get_ConnectionProperties(connection.Put());
  connection->RemoveProperty(Bstr(u"PASSWORD").Get());
  EXPECT_EQ(Built(ContextOf(plain.Get()), direct.Get())["adminServiceInfo"]["database"]
                ["connectionAttributes"]["password"],
            "");
}

TEST_F(VDPServiceDefinitionTest, MissingConnectionMembersAreEmptyAndABadPasswordIsRefused) {
  ComPtr<IVDPServerObjectAdmin> secure = Bind(SecureSite(), Kind::DataSourceServer);
  VDPRestAdminContext& context = ContextOf(secure.Get());
  ComPtr<IServerObjectConfiguration> configuration = NewService(u"Parcels", u"");
  ComPtr<IVDPServerObjectConfiguration> vdp = configuration.TryAs<IVDPServerObjectConfiguration>();

  // Neither a data source nor a connection set: an empty "database".
  vdp->put_ConnectionProperties(nullptr);
  // With no source at all the member is still written, as an empty object, and building succeeds.
  EXPECT_EQ(Built(context, configuration.Get())["adminServiceInfo"]["database"].dump(), "{}");

  // A member the set lacks is empty, not the one read before it.
  ComPtr<IPropertySet> partial;
  ASSERT_EQ(BqCreateInstance(CLSID_PropertySet, partial.Put()), S_OK);
  partial->SetProperty(Bstr(u"SERVERINSTANCE").Get(), Variant::FromString(u"db1"));
  // The configuration keeps this very set, so the password added to partial further down is seen
  // without setting the connection again.
  vdp->put_ConnectionProperties(partial.Get());
  EXPECT_EQ(Built(context, configuration.Get())["adminServiceInfo"]["database"].dump(),
            ordered::parse(R"({"connectionAttributes":{"serverName":"db1","databaseName":"",
                              "userName":"","password":""}})")
                .dump());

  // A password that does not decrypt is not sent as an empty one.
  partial->SetProperty(Bstr(u"PASSWORD").Get(), Variant::FromString(u"not encrypted"));
  // The decryption error reaches the caller unchanged. The secure site matters here, because on a
  // plain one a password ends in E_ACCESSDENIED, as the test above shows.
  Built(context, configuration.Get(), platform::kEncryptBadData);
}

TEST_F(VDPServiceDefinitionTest, LayersMustBeAJsonArray) {
  ComPtr<IVDPServerObjectAdmin> admin = Bind(m_site, Kind::DataSourceServer);
  ComPtr<IServerObjectConfiguration> configuration = NewService(u"Parcels", u"gis");
  // The three texts fail for different reasons: nothing to parse, valid JSON that is an object and
  // not an array, and an array that breaks off.
  for (const char16_t* layers : {u"", u"{\"id\":0}", u"[{"}) {
    SCOPED_TRACE(Bstr(layers).ToUtf8());
    configuration.TryAs<IVDPServerObjectConfiguration>()->put_Layers(Bstr(layers).Get());
    // The pointer is declared inside the loop so that it starts null each time, and the check
    // after the call shows that a failed build hands out no partial definition.
    ComPtr<IJsonObject> definition;
    EXPECT_TRUE(FAILED(
        ContextOf(admin.Get()).BuildServiceDefinition(configuration.Get(), definition.Put())));
    EXPECT_FALSE(definition);
  }
  ComPtr<IJsonObject> definition;
  // A null configuration gives E_FAIL here, not the E_POINTER or E_INVALIDARG used by the
  // configuration classes.
  EXPECT_EQ(ContextOf(admin.Get()).BuildServiceDefinition(nullptr, definition.Put()), E_FAIL);
}

// A definition read back gives what it was built from, the geometry-update switch included.
TEST_F(VDPServiceDefinitionTest, DefinitionReadBackKeepsItsSettings) {
  ComPtr<IVDPServerObjectAdmin> admin = Bind(m_site, Kind::DataSourceServer);
  for (const VARIANT_BOOL allow : {VARIANT_TRUE, VARIANT_FALSE}) {
    SCOPED_TRACE(allow == VARIANT_TRUE ? "allowed" : "not allowed");
    ComPtr<IServerObjectConfiguration> configuration = NewService(u"Cad/Parcels", u"gis");
    configuration.TryAs<IVDPServerObjectConfiguration>()->put_AllowGeometryUpdates(allow);
    ComPtr<IJsonObject> definition;
    ASSERT_EQ(ContextOf(admin.Get()).BuildServiceDefinition(configuration.Get(), definition.Put()),
              S_OK);
    ComPtr<IServerObjectConfiguration> read =
        CreateByClsid<IServerObjectConfiguration>(CLSID_VDPServerObjectConfiguration);
    // The type is passed as an argument because the definition carries no "type" member to read it
    // from.
    ASSERT_EQ(detail::ReadServiceConfiguration(definition.Get(), u"FeatureServer", read.Get()),
              S_OK);
    ComPtr<IVDPServerObjectConfiguration> vdp = read.TryAs<IVDPServerObjectConfiguration>();
    // The variable starts as the opposite of the expected value, so a getter that writes nothing
    // fails the comparison for both settings.
    VARIANT_BOOL readAllow = allow == VARIANT_TRUE ? VARIANT_FALSE : VARIANT_TRUE;
    vdp->get_AllowGeometryUpdates(&readAllow);
    EXPECT_EQ(readAllow, allow);
    LONG count = 0;
    vdp->get_MaxRecordCount(&count);
    EXPECT_EQ(count, 750);
    Bstr name, datasource, layers;
    read->get_Name(name.Put());
    vdp->get_DatasourceName(datasource.Put());
    vdp->get_Layers(layers.Put());
    // The service was built as "Cad/Parcels", but the definition holds only the last part, so the
    // folder does not come back.
    EXPECT_EQ(name.View(), u"Parcels");
    EXPECT_EQ(datasource.View(), u"gis");
    // Both sides are parsed before they are compared, so differences in spacing do not matter.
    EXPECT_EQ(ordered::parse(layers.ToUtf8()), ordered::parse(R"([{"id":0}])"));
  }
}

}  // namespace
}  // namespace ltv::test
