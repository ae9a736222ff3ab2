// The default configuration CreateManifest gives each service type and server kind: the
// configuration properties, information, properties and extensions of the definition, and the
// geodata service's workspace through a stand-in workspace factory.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "platform/core/ServiceConstants.h"
#include "platform/crypto/Encrypt.h"
#include "platform/data/IWorkspaceNames.h"
#include "platform/registry/Registry.h"
#include "servicedef/ManifestBuildingTestSupport.h"
#include "support/TempRegistry.h"
#include "support/TestClassFactory.h"

namespace ltv::test {
namespace {

namespace SC = platform::ServiceConstants;

// Fixture members are built before SetUp runs and destroyed after the test body, so the
// installation is in place for the class registration and the whole test.
class DefaultServiceConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterLibraryClasses(); }
  // The manifest is a temporary that goes at the end of the statement. The returned pointer holds
  // its own reference to the definition, so callers may keep it.
  static ComPtr<ISVCConfigurationDefinition> Definition(const ManifestCall& call) {
    return DefinitionOf(BuildManifest(call).Get());
  }
  ManifestInstallation m_installation;
};

// Reduces entry texts to their names by cutting at the first '=' or ':', so "MinInstances=1"
// becomes "MinInstances". An entry with neither sign is kept whole, because substr takes npos as
// "to the end".
std::vector<std::u16string> Names(IPropertySet* set) {
  std::vector<std::u16string> names;
  for (const std::u16string& entry : Entries(set)) {
    names.push_back(entry.substr(0, entry.find_first_of(u"=:")));
  }
  return names;
}

// Checks the stored type as well as the value: a zero kept as text or as an integer fails. The
// ASSERT leaves this helper and not the calling test, which goes on with its next check.
void ExpectDoubleZero(IPropertySet* set, const char16_t* name) {
  Variant value;
  ASSERT_EQ(set->GetProperty(Bstr(name).Get(), value.Put()), S_OK);
  EXPECT_EQ(value.vt, VT_R8);
  EXPECT_EQ(value.dblVal, 0.0);
}

TEST_F(DefaultServiceConfigurationTest, AMapServiceForASite) {
  // An empty ManifestCall leaves every field at its default, so the tests below need to set just
  // the fields in which they differ from this one.
  const auto definition = Definition({});
  ASSERT_TRUE(definition);
  Bstr cluster;
  definition->get_Cluster(cluster.Put());
  EXPECT_EQ(cluster.View(), u"default");

  const auto properties = ConfigurationPropertiesOf(definition.Get());
  ASSERT_TRUE(properties);
  EXPECT_EQ(TextOf(properties.Get(), u"FilePath"), u"");
  EXPECT_EQ(TextOf(properties.Get(), SC::c_antialiasingMode), u"None");
  EXPECT_EQ(TextOf(properties.Get(), SC::c_textAntialiasingMode), u"Force");
  ExpectDoubleZero(properties.Get(), u"minScale");
  ExpectDoubleZero(properties.Get(), u"maxScale");
  // The configuration helper's map defaults come between the path and the drawing keys.
  const auto names = Names(properties.Get());
  // Five names are read one by one above. More than five entries therefore means that further
  // defaults were merged in, and the record count limit checked below is one of them.
  ASSERT_GT(names.size(), 5u);
  EXPECT_EQ(names.front(), u"FilePath");
  EXPECT_TRUE(Holds(properties.Get(), SC::c_maxRecordCount));

  const auto info = InfoOf(definition.Get());
  ASSERT_TRUE(info);
  EXPECT_EQ(TextOf(info.Get(), u"WebEnabled"), u"true");
  EXPECT_EQ(TextOf(info.Get(), u"WebCapabilities"), u"Map,Query,Data");

  const auto props = PropsOf(definition.Get());
  ASSERT_TRUE(props);
  // The whole list is compared, so names, values and order are all fixed here. A default that is
  // added, dropped or moved in the definition has to be changed in this list too.
  const std::vector<std::u16string> expected = {
      u"IsRunning=false",        u"MinInstances=1",         u"MaxInstances=2",
      u"InstancesPerContainer=1", u"WaitTimeout=60",         u"IdleTimeout=1800",
      u"UsageTimeout=600",       u"CleanupTimeout=30",      u"keepAliveInterval=1800",
      u"StartupTimeout=300",     u"Isolation=high",         u"configuredState=STARTED",
      u"recycleStartTime=",      u"recycleInterval="};
  EXPECT_EQ(Entries(props.Get()), expected);

  const auto extensions = ExtensionsOf(definition.Get());
  // This must end the test on a mismatch, since the elements are read by index below.
  ASSERT_EQ(extensions.size(), 3u);
  EXPECT_EQ(extensions[0].typeName, u"FeatureServer");
  EXPECT_EQ(extensions[1].typeName, u"KmlServer");
  EXPECT_EQ(extensions[2].typeName, u"WMSServer");
  for (const ExtensionSeen& extension : extensions) {
    // Of the three extensions just KmlServer starts enabled. The type name is added to the message
    // because the loop would otherwise not tell which one failed.
    EXPECT_EQ(extension.enabled, extension.typeName == u"KmlServer")
        << platform::Utf16ToUtf8(extension.typeName);
    // Without properties of its own in the catalog, the helper's defaults.
    EXPECT_TRUE(extension.props);
  }
  EXPECT_EQ(extensions[0].capabilities, u"Query,Uploads,Update");
  EXPECT_EQ(extensions[1].capabilities, u"SingleImage,Vectors");
  EXPECT_EQ(extensions[2].capabilities, u"<none>");
}

// One way of calling for a portal, with the antialiasing mode that the result should hold. The
// other expectations are the same for the three cases and stand in the loop.
struct PortalCase {
  const char* name;
  int connection;  // 0 none, 1 a hosted portal's name, 2 an on-premises portal's name
  const char16_t* antialiasing;
};

TEST_F(DefaultServiceConfigurationTest, AMapServiceForAHostedPortal) {
  for (const PortalCase& c : {PortalCase{"NoConnection", 0, u"Best"},
                              PortalCase{"HostedPortal", 1, u"Best"},
                              PortalCase{"OnPremisesPortal", 2, u"None"}}) {
    SCOPED_TRACE(c.name);
    // Declared before the call, so the name is released after it and the pointer the call is given
    // stays valid while the manifest is built.
    const auto name = NameOfServer(3);
    // IsPortal is what tells the on-premises case from the hosted one; the hosted case keeps what
    // NameOfServer gives. A hosted portal then yields "Best", the same as no connection at all,
    // and the on-premises one "None".
    if (c.connection == 2) name->put_IsPortal(VARIANT_TRUE);
    ManifestCall call;
    call.serverKind = 1;
    if (c.connection) call.connectionName = name.Get();
    const auto definition = Definition(call);
    ASSERT_TRUE(definition);
    const auto properties = ConfigurationPropertiesOf(definition.Get());
    EXPECT_FALSE(Holds(properties.Get(), u"FilePath"));
    EXPECT_EQ(TextOf(properties.Get(), SC::c_antialiasingMode), c.antialiasing);
    const auto info = InfoOf(definition.Get());
    ASSERT_TRUE(info);
    EXPECT_EQ(TextOf(info.Get(), u"WebCapabilities"), u"Map");
    EXPECT_EQ(TextOf(info.Get(), u"WebEnabled"), u"true");
    // Starting from -1 keeps a count that was not written from passing as zero. The property set
    // itself has to exist, but with no entries, unlike the fourteen that a site gets.
    LONG count = -1;
    PropsOf(definition.Get())->get_Count(&count);
    EXPECT_EQ(count, 0);
    const auto extensions = ExtensionsOf(definition.Get());
    ASSERT_EQ(extensions.size(), 1u);
    EXPECT_EQ(extensions[0].typeName, u"FeatureServer");
    EXPECT_FALSE(extensions[0].enabled);
    // The same extension type has other capabilities for a site, "Query,Uploads,Update", so the
    // list depends on the server kind and not on the type name alone.
    EXPECT_EQ(extensions[0].capabilities, u"Query,Create,Update,Delete");
  }
}

TEST_F(DefaultServiceConfigurationTest, AServiceForASpatialDataServer) {
  ManifestCall call;
  call.serverKind = 2;
  const auto definition = Definition(call);
  ASSERT_TRUE(definition);
  EXPECT_TRUE(ExtensionsOf(definition.Get()).empty());
  const auto info = InfoOf(definition.Get());
  ASSERT_TRUE(info);
  EXPECT_EQ(TextOf(info.Get(), u"WebCapabilities"), u"Query,Update");
  EXPECT_EQ(TextOf(info.Get(), u"WebEnabled"), u"true");
  const auto props = PropsOf(definition.Get());
  ASSERT_TRUE(props);
  // Read as a raw variant to fix the type too: the limit is the integer 1000, while the geometry
  // flag in the same set is compared as text.
  Variant maxRecords;
  props->GetProperty(Bstr(SC::c_maxRecordCount).Get(), maxRecords.Put());
  EXPECT_EQ(maxRecords.vt, VT_I4);
  EXPECT_EQ(maxRecords.lVal, 1000);
  EXPECT_EQ(TextOf(props.Get(), SC::c_fs_allowGeometryUpdates), u"true");
  // The drawing keys belong to the map configurations checked above; this server kind gets its
  // settings through the definition's properties instead.
  EXPECT_FALSE(Holds(ConfigurationPropertiesOf(definition.Get()).Get(), SC::c_antialiasingMode));
}

// A service type that stores its document path under a key of its own. The scales flag says
// whether minScale and maxScale are expected beside it.
struct DocumentTypeCase {
  const char* name;
  LONG serviceType;
  const char16_t* pathKey;  // where the document path ends up
  bool scales;
};

TEST_F(DefaultServiceConfigurationTest, GeoprocessingAndImageServicesTakeTheDocumentPath) {
  for (const DocumentTypeCase& c : {DocumentTypeCase{"Geoprocessing", 4, u"toolbox", false},
                                    DocumentTypeCase{"Image", 5, u"Path", true}}) {
    SCOPED_TRACE(c.name);
    ManifestCall call;
    call.serviceType = c.serviceType;
    // Both types get the same path, so the key it ends up under, "toolbox" or "Path", follows from
    // the service type and not from the file type.
    call.documentPath = u"/data/source.tbx";
    const auto properties = ConfigurationPropertiesOf(Definition(call).Get());
    ASSERT_TRUE(properties);
    EXPECT_EQ(TextOf(properties.Get(), c.pathKey), u"/data/source.tbx");
    EXPECT_FALSE(Holds(properties.Get(), SC::c_antialiasingMode));
    EXPECT_FALSE(Holds(properties.Get(), SC::c_textAntialiasingMode));
    EXPECT_EQ(Holds(properties.Get(), u"minScale"), c.scales);
    EXPECT_EQ(Holds(properties.Get(), u"maxScale"), c.scales);
  }
}

TEST_F(DefaultServiceConfigurationTest, AFeatureServiceForASiteHasNoInfoAndNoExtensions) {
  ManifestCall call;
  call.serviceType = 8;
  const auto definition = Definition(call);
  ASSERT_TRUE(definition);
  // Info is absent altogether here, not an empty set, while the properties checked below still
  // exist. Code that reads the definition must allow for a null info.
  EXPECT_FALSE(InfoOf(definition.Get()));
  EXPECT_TRUE(ExtensionsOf(definition.Get()).empty());
  EXPECT_TRUE(PropsOf(definition.Get()));
}

TEST_F(DefaultServiceConfigurationTest, GlobeAndSceneServicesGetNoExtensions) {
  for (const LONG type : {3, 10}) {
    SCOPED_TRACE(type);
    ManifestCall call;
    call.serviceType = type;
    const auto definition = Definition(call);
    ASSERT_TRUE(definition);
    EXPECT_TRUE(ExtensionsOf(definition.Get()).empty());
    const auto info = InfoOf(definition.Get());
    // The two types share the missing extensions but differ in info, so the expectation is split.
    // For type 10 the pointer is asserted before its text is read.
    if (type == 10) {
      ASSERT_TRUE(info);
      EXPECT_EQ(TextOf(info.Get(), u"WebCapabilities"), u"ViewingSync");
    } else {
      EXPECT_FALSE(info);  // the catalog has no globe type
    }
  }
}

// A workspace factory as a host installs one: it reads "KEY=value" lines from a connection file
// and writes a property set as a connection string, an encrypted password as
// ENCRYPTED_PASSWORD. A careless one writes a clear password as it finds it.
class StandInWorkspaceFactory final
    : public ComObject<StandInWorkspaceFactory, IWorkspaceFactory, IDatabaseWorkspaceFactory> {
 public:
  static constexpr const OLECHAR* kClassName = u"StandInWorkspaceFactory";
  // The flag changes one thing, which is how PropertySetToConnectionString writes a password that
  // arrives as a byte array.
  explicit StandInWorkspaceFactory(bool careless) : m_careless(careless) {}

  // The reserved slots hold their places in the interface's method table, so that the methods
  // after them sit where callers expect. A call to one comes back as a failure code.
  HRESULT ReservedWorkspaceFactorySlot3() override { return E_NOTIMPL; }
  HRESULT ReservedWorkspaceFactorySlot4() override { return E_NOTIMPL; }
  HRESULT ReservedWorkspaceFactorySlot5() override { return E_NOTIMPL; }
  HRESULT ReservedWorkspaceFactorySlot6() override { return E_NOTIMPL; }
  HRESULT ReservedWorkspaceFactorySlot7() override { return E_NOTIMPL; }
  HRESULT ReservedWorkspaceFactorySlot8() override { return E_NOTIMPL; }
  HRESULT ReservedWorkspaceFactorySlot9() override { return E_NOTIMPL; }
  // The output is cleared before anything can fail, so a caller whose file cannot be opened gets
  // E_FAIL together with a null pointer.
  HRESULT ReadConnectionPropertiesFromFile(BSTR path, IPropertySet** outProperties) override {
    *outProperties = nullptr;
    std::ifstream in(Bstr(path).ToUtf8());
    if (!in) return E_FAIL;
    const ComPtr<IPropertySet> set = NewSet();
    for (std::string line; std::getline(in, line);) {
      // The split is at the first '=', so a value may contain further ones: "SERVER=db1" gives the
      // key SERVER and the value db1. Lines without '=' are skipped and do not fail the read.
      const std::size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      set->SetProperty(Bstr::FromUtf8(line.substr(0, equals)).Get(),
                       Variant::FromString(Bstr::FromUtf8(line.substr(equals + 1)).Get()));
    }
    return set.CopyTo(outProperties);
  }
  HRESULT ConnectionStringToPropertySet(BSTR, IPropertySet**) override { return E_NOTIMPL; }
  HRESULT ReservedDatabaseFactorySlot4() override { return E_NOTIMPL; }
  // Writes the parts in the order of the key list, not in that of the set, and leaves out keys the
  // set lacks. A set with SERVER, USER and PASSWORD thus starts "SERVER=db1;USER=gis;", with no
  // INSTANCE part. The tests compare against this order.
  HRESULT PropertySetToConnectionString(IPropertySet* properties, BSTR* outText) override {
    std::u16string text;
    for (const char16_t* key : {u"SERVER", u"INSTANCE", u"USER", u"PASSWORD"}) {
      Variant value;
      if (FAILED(properties->GetProperty(Bstr(key).Get(), value.Put()))) continue;
      // Text is written as it stands, even under PASSWORD. A password comes out encrypted only if
      // the caller has turned it into a byte array before this call.
      if (value.vt == VT_BSTR) {
        text += std::u16string(key) + u"=" + value.bstrVal + u";";
      } else if (value.vt == (VT_ARRAY | VT_UI1) && !m_careless) {
        Bstr encrypted;
        platform::Encrypt().ToString(value, encrypted.Put());
        text += u"ENCRYPTED_PASSWORD=" + std::u16string(encrypted.View()) + u";";
      } else if (value.vt == (VT_ARRAY | VT_UI1)) {
        // The careless factory decrypts the bytes and puts the clear password into its result. The
        // code that asked for the string must then keep it out of the manifest.
        Bstr clear;
        platform::Encrypt().DecryptString(value, clear.Put());
        text += u"PASSWORD=" + std::u16string(clear.View()) + u";";
      }
    }
    *outText = SysAllocString(text.c_str());
    // The string was allocated with SysAllocString and now belongs to the caller, who has to free
    // it.
    return S_OK;
  }

 private:
  // Being private, the destructor rules out stack objects and a direct delete from outside, so the
  // lifetime is left to the reference count.
  ~StandInWorkspaceFactory() override = default;
  bool m_careless;
};

// Used twice, in the registry entry and in the class object registration. Both must carry the same
// value, or the lookup by ProgID leads to a class that nobody serves.
inline constexpr CLSID kStandInFactoryClsid = {
    0x3C1A7E52, 0x94B0, 0x4D6F, {0x8E, 0x21, 0x5B, 0x07, 0xC9, 0x3D, 0xA4, 0x68}};

// Registers the stand-in under the factory ProgID in a store of its own while it lives.
class InstalledWorkspaceFactory {
 public:
  explicit InstalledWorkspaceFactory(bool careless)
      : m_object(MakeObject<StandInWorkspaceFactory>(careless)),
        m_factory(TestClassFactory::For(m_object.Get())) {
    // A GUID in braces takes 38 characters and the terminator one more, so 40 is enough.
    char16_t clsid[40] = {};
    StringFromGUID2(kStandInFactoryClsid, clsid, 40);
    HKEY key = nullptr;
    const std::u16string path = std::u16string(kDatabaseWorkspaceFactoryProgId) + u"\\CLSID";
    EXPECT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, path.c_str(), &key), ERROR_SUCCESS);
    // A null value name means the key's default value, which is where COM looks for the CLSID of a
    // ProgID.
    EXPECT_EQ(WriteStoredValue(key, nullptr, REG_SZ, TextBytes(clsid)), ERROR_SUCCESS);
    RegCloseKey(key);
    // From here on COM can hand out m_factory by its address. The object must therefore stay where
    // it is until the cookie is revoked.
    EXPECT_EQ(CoRegisterClassObject(kStandInFactoryClsid, &m_factory, CLSCTX_INPROC_SERVER, 0,
                                    &m_cookie),
              S_OK);
  }
  // The destructor body runs before the members are destroyed, so the class object is withdrawn
  // while m_factory still exists.
  ~InstalledWorkspaceFactory() { CoRevokeClassObject(m_cookie); }
  // A copy would hold the same cookie and revoke it a second time, and COM would still know just
  // the first object's m_factory.
  InstalledWorkspaceFactory(const InstalledWorkspaceFactory&) = delete;
  InstalledWorkspaceFactory& operator=(const InstalledWorkspaceFactory&) = delete;

 private:
  // Must stay the first member: it is built before the constructor body writes the ProgID key and
  // is destroyed after the others. m_object likewise has to come before m_factory, which is made
  // from it.
  TempRegistry m_registry;
  ComPtr<IWorkspaceFactory> m_object;
  TestClassFactory m_factory;
  DWORD m_cookie = 0;
};

// A document path and the single key under which the workspace should appear. A null key expects
// that neither of the two is set.
struct WorkspaceCase {
  const char* name;
  const char16_t* path;
  const char16_t* key;  // "FilePath", "ConnectionString" or NULL for neither
};

TEST_F(DefaultServiceConfigurationTest, AGeodataServiceFindsItsWorkspaceByTheFileType) {
  const TempEnvironmentFolder files("LTV_TEST_FILES", "ltv-workspace");
  // The upper-case ending is deliberate input: file types are matched without regard to case, as
  // with Roads.GDB below.
  const fs::path zrb = fs::path(files.Path()) / "roads.ZRB";
  WriteFileText(zrb, "SERVER=db1\nUSER=gis\nPASSWORD=s3cret\n");
  const InstalledWorkspaceFactory factory(false);
  // Kept in a variable because the case table stores a bare pointer into it; a temporary would be
  // gone before the loop runs.
  const std::u16string zrbPath = platform::Utf8ToUtf16(zrb.string());
  // "a.gdb", with five characters, is the shortest path accepted here. ".gdb" has four, an ending
  // with no name before it, and gives no workspace although the file type matches.
  const WorkspaceCase cases[] = {
      {"ConnectionFile", zrbPath.c_str(), u"ConnectionString"},
      {"UpperCaseGeodatabase", u"/data/Roads.GDB", u"FilePath"},
      {"PersonalGeodatabase", u"/data/roads.mdb", u"FilePath"},
      {"FiveCharacters", u"a.gdb", u"FilePath"},
      {"TooShort", u".gdb", nullptr},
      {"Shapefile", u"/data/roads.shp", nullptr},
  };
  for (const WorkspaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    ManifestCall call;
    call.serviceType = 1;
    call.documentPath = c.path;
    const auto properties = ConfigurationPropertiesOf(Definition(call).Get());
    ASSERT_TRUE(properties);
    // Both keys are checked for each case, so a path that turned up under the wrong key as well as
    // the right one would fail.
    for (const char16_t* key : {u"FilePath", u"ConnectionString"}) {
      EXPECT_EQ(Holds(properties.Get(), key), c.key && std::u16string(c.key) == key)
          << platform::Utf16ToUtf8(key);
    }
    if (c.key && std::u16string(c.key) == u"FilePath") {
      // The path is stored exactly as it was given. Ignoring case when matching the file type must
      // not change the letters of Roads.GDB.
      EXPECT_EQ(TextOf(properties.Get(), u"FilePath"), c.path);
    }
  }
}

TEST_F(DefaultServiceConfigurationTest, AConnectionFileNeverGivesAClearPassword) {
  const TempEnvironmentFolder files("LTV_TEST_FILES", "ltv-workspace");
  const fs::path zrb = fs::path(files.Path()) / "roads.zrb";
  WriteFileText(zrb, "SERVER=db1\nUSER=gis\nPASSWORD=s3cret\n");
  const std::u16string path = platform::Utf8ToUtf16(zrb.string());
  for (const bool careless : {false, true}) {
    SCOPED_TRACE(careless);
    // Made anew in each round and destroyed at its end, so the careful factory is revoked before
    // the careless one is registered under the same CLSID.
    const InstalledWorkspaceFactory factory(careless);
    ManifestCall call;
    call.serviceType = 1;
    call.documentPath = path.c_str();
    const auto manifest = BuildManifest(call);
    const std::u16string text =
        TextOf(ConfigurationPropertiesOf(DefinitionOf(manifest.Get()).Get()).Get(),
               u"ConnectionString");
    // Searching backwards from position 0 can match just at the start, which makes this a prefix
    // test. What follows the user depends on the factory and is checked below.
    EXPECT_EQ(text.rfind(u"SERVER=db1;USER=gis", 0), 0u)
        << platform::Utf16ToUtf8(text);
    EXPECT_EQ(text.find(u"s3cret"), std::u16string::npos);
    // With the careful factory the encrypted password is kept. With the careless one the string
    // has neither a clear nor an encrypted password, so the connection is stored without it.
    EXPECT_EQ(text.find(u"ENCRYPTED_PASSWORD=") != std::u16string::npos, !careless);
    // The written manifest is searched as a whole, since the password could also end up outside
    // the configuration properties.
    EXPECT_EQ(WriteModelXml(manifest.Get()).find(u"s3cret"), std::u16string::npos);
  }
}

TEST_F(DefaultServiceConfigurationTest, AConnectionFileWithoutAFactoryGivesNoConnectionString) {
  // A registry store of its own with no factory ProgID written to it, so the result does not
  // depend on what is installed on the machine.
  const TempRegistry registry;
  ManifestCall call;
  call.serviceType = 1;
  call.documentPath = u"/data/roads.zrb";
  const auto manifest = BuildManifest(call);
  // A missing factory does not fail the manifest: the configuration is still made, just without a
  // workspace key.
  ASSERT_EQ(ConfigurationCount(manifest.Get()), 1);
  const auto properties = ConfigurationPropertiesOf(DefinitionOf(manifest.Get()).Get());
  EXPECT_FALSE(Holds(properties.Get(), u"ConnectionString"));
  EXPECT_FALSE(Holds(properties.Get(), u"FilePath"));
}

TEST_F(DefaultServiceConfigurationTest, TheSourceGeodatabaseIsLeftUntouched) {
  const TempEnvironmentFolder files("LTV_TEST_FILES", "ltv-workspace");
  const fs::path source = fs::path(files.Path()) / "roads.gdb";
  WriteFileText(source, "the source");
  const std::u16string path = platform::Utf8ToUtf16(source.string());
  ManifestCall call;
  call.serviceType = 1;
  call.documentPath = path.c_str();
  const auto manifest = BuildManifest(call);
  EXPECT_EQ(TextOf(ConfigurationPropertiesOf(DefinitionOf(manifest.Get()).Get()).Get(),
                   u"FilePath"),
            path);
  // The path is recorded in the manifest, while the content written above must read back
  // unchanged.
  EXPECT_EQ(ReadFileText(source), "the source");
}

}  // namespace
}  // namespace ltv::test
