// CreateManifest without a server: the server kinds, identities, staging settings, resource,
// definition types, the tiling scheme and the builder state between calls.
#include <gtest/gtest.h>

#include "LTVClient/servicedef/IDataStoreHelper.h"
#include "platform/core/ServiceConstants.h"
#include "platform/http/PortalSignIn.h"
#include "servicedef/ManifestBuildingTestSupport.h"

namespace ltv::test {
namespace {

namespace SC = platform::ServiceConstants;

// Builds manifests through IServiceDefinitionIO::CreateManifest and reads them back by the model's
// getters and by the XML they write. A ManifestCall holds the arguments with defaults for a map
// service on a site, so a test sets just the fields its case turns on; BuildManifest then makes
// the call on a new I/O object, and readers such as ResourceOf, ConfigurationOf and DefinitionOf
// walk into the result. Server kinds, federation and by-value settings come in through a
// TestConnectionName, which also counts how often it is opened. The installation folder stands
// behind an environment variable, and the portal sign-in is set by a global call, so a test that
// changes either has to put it back.
class ManifestBuildingTest : public ::testing::Test {
 protected:
  // The fixture object is constructed before SetUp runs, so the installation folder already stands
  // when the classes are registered.
  void SetUp() override { RegisterLibraryClasses(); }
  // GoogleTest makes a new fixture object for each test, so the folder is new each time and a test
  // may alter it.
  ManifestInstallation m_installation;
};

// A missing set, a failed read and a stored false all come back as false. EXPECT_FALSE on this
// therefore also holds for a key that was not written, while EXPECT_TRUE needs a real VT_BOOL.
bool BoolSetting(ISVCManifest* manifest, const char16_t* key) {
  ComPtr<IPropertySet> staging;
  manifest->get_StagingSettings(staging.Put());
  Variant value;
  if (!staging || FAILED(staging->GetProperty(Bstr(key).Get(), value.Put()))) return false;
  // A number or a text under the key fails the test here instead of passing quietly as false.
  EXPECT_EQ(value.vt, VT_BOOL) << platform::Utf16ToUtf8(key);
  return value.vt == VT_BOOL && value.boolVal != VARIANT_FALSE;
}

// Takes the getter as a member pointer so that one helper reads ServerType, State and Type. The
// result code is dropped; a getter that writes nothing shows up as -99, which no test expects.
LONG ValueOf(ISVCManifest* manifest, HRESULT (ISVCManifest::*getter)(LONG*)) {
  LONG value = -99;
  (manifest->*getter)(&value);
  return value;
}

// Checks the shape only: 36 characters plus two braces make 38, and index 9 is the first hyphen,
// after the opening brace and eight digits. The digits themselves are not checked.
bool IsBracedGuid(const std::u16string& text) {
  return text.size() == 38 && text.front() == u'{' && text.back() == u'}' && text[9] == u'-';
}

// Runs on the unchanged ManifestCall defaults, so a change to those defaults has to be matched
// here.
TEST_F(ManifestBuildingTest, AMapServiceForASiteGetsItsIdentityResourceAndConfiguration) {
  const auto manifest = BuildManifest({});
  ASSERT_TRUE(manifest);
  EXPECT_EQ(ValueOf(manifest.Get(), &ISVCManifest::get_ServerType), 0);
  EXPECT_EQ(ValueOf(manifest.Get(), &ISVCManifest::get_State), 1);
  EXPECT_EQ(ValueOf(manifest.Get(), &ISVCManifest::get_Type), 0);
  // The written XML ties the numbers above to their texts: server type 0 is FullServer, state 1 is
  // Draft and type 0 is New.
  const std::u16string xml = WriteModelXml(manifest.Get());
  EXPECT_NE(xml.find(u"quorSVCServerType_FullServer"), std::u16string::npos);
  EXPECT_NE(xml.find(u"quorSDState_Draft"), std::u16string::npos);
  EXPECT_NE(xml.find(u"quorServiceDefinitionType_New"), std::u16string::npos);

  const std::u16string id = ItemText(manifest.Get(), &ISVCServerItem::get_ID);
  EXPECT_TRUE(IsBracedGuid(id)) << platform::Utf16ToUtf8(id);
  EXPECT_EQ(ItemText(manifest.Get(), &ISVCServerItem::get_Name), u"Roads");
  EXPECT_EQ(ItemText(manifest.Get(), &ISVCServerItem::get_OnPremisePath), u"/data/roads.mxd");
  // Starts as true so that a getter which leaves its argument alone fails the check.
  VARIANT_BOOL keep = VARIANT_TRUE;
  manifest->get_KeepExistingData(&keep);
  EXPECT_EQ(keep, VARIANT_FALSE);
  // Set back to true, because the first getter has just left false in it.
  keep = VARIANT_TRUE;
  manifest->get_KeepExistingMapCache(&keep);
  EXPECT_EQ(keep, VARIANT_FALSE);

  const auto resource = ResourceOf(manifest.Get());
  ASSERT_TRUE(resource);
  const std::u16string resourceId = ItemText(resource.Get(), &ISVCServerItem::get_ID);
  EXPECT_TRUE(IsBracedGuid(resourceId));
  // The manifest and its resource get separate GUIDs, and the configuration below points at the
  // resource's one.
  EXPECT_NE(resourceId, id);
  // The resource is named after the file in the path, the manifest after the service name
  // argument.
  EXPECT_EQ(ItemText(resource.Get(), &ISVCServerItem::get_Name), u"roads.mxd");
  EXPECT_EQ(ItemText(resource.Get(), &ISVCServerItem::get_OnPremisePath), u"/data/roads.mxd");

  // Stops the test on another count, since the lines below use the configuration without a null
  // check.
  ASSERT_EQ(ConfigurationCount(manifest.Get()), 1);
  const auto configuration = ConfigurationOf(manifest.Get());
  Bstr text;
  // This is the link from service to resource: the ID is compared with its braces, exactly as the
  // resource gives it.
  configuration->get_ResourceID(text.Put());
  EXPECT_EQ(text.View(), resourceId);
  configuration->get_ID(text.Put());
  // Unlike the two IDs above, the configuration's own ID has no braces, hence 36 characters and
  // not 38.
  EXPECT_EQ(text.Length(), 36u);
  EXPECT_EQ(text.View().find_first_of(u"{}"), std::u16string_view::npos);
  configuration->get_Name(text.Put());
  EXPECT_EQ(text.View(), u"Roads");
  configuration->get_ServiceFolder(text.Put());
  EXPECT_EQ(text.View(), u"Maps");
  configuration->get_TypeName(text.Put());
  // Service type 6, the default of ManifestCall, comes out as the type name MapServer.
  EXPECT_EQ(text.View(), u"MapServer");

  // The installed tiling scheme, as the file holds it.
  ComPtr<IUnknown> scheme;
  // The scheme is handed out as a plain IUnknown and has to be asked for its property set before
  // it can be read.
  manifest->get_CacheSchema(scheme.Put());
  const auto schemeSet = TryAs<IPropertySet>(scheme.Get());
  ASSERT_TRUE(schemeSet);
  Variant wkid;
  schemeSet->GetProperty(Bstr(u"WKID").Get(), wkid.Put());
  // The type is checked first because lVal means something only in a VT_I4 variant.
  EXPECT_EQ(wkid.vt, VT_I4);
  EXPECT_EQ(wkid.lVal, 3857);

  // A site without federation: nothing goes under the user's portal content.
  for (const char16_t* key : {SC::c_packageUnderMyContent, SC::c_packageIsPublic,
                              SC::c_packageShareGroups, SC::c_packageGroupIDs,
                              SC::c_federatedServerMatchesPortal,
                              SC::c_federatedUserMatchesPortal}) {
    EXPECT_FALSE(BoolSetting(manifest.Get(), key)) << platform::Utf16ToUtf8(key);
  }
}

TEST_F(ManifestBuildingTest, WithoutTheTilingSchemeFileThereIsNoCacheSchema) {
  // Constructed after the fixture's own installation, so LTV_INSTALL_DIR names this folder during
  // the test. As a local it is destroyed before m_installation, which keeps the two nested.
  const ManifestInstallation bare(false);
  const auto manifest = BuildManifest({});
  ASSERT_TRUE(manifest);
  ComPtr<IUnknown> scheme;
  manifest->get_CacheSchema(scheme.Put());
  EXPECT_FALSE(scheme);
  // A missing scheme file costs the manifest its cache schema only; the configuration is still
  // built.
  EXPECT_EQ(ConfigurationCount(manifest.Get()), 1);
}

// One row of the mapping: the SERVERTYPE that goes in and the manifest's kind that must come out.
struct KindCase {
  // Becomes the suffix of the test's name, so it has to be unique and made of characters
  // GoogleTest accepts there.
  const char* name;
  LONG serverType;  // the connection name's SERVERTYPE; -2 for none
  // Numbered differently from serverType: 0 in gives 3 out, 1 gives 0, and 3 gives 1.
  LONG kind;
  const char16_t* kindText;  // NULL: no text of its own
};

// WithParamInterface and not TestWithParam, because the fixture already derives from
// ::testing::Test and must not do so twice.
class ServerKindMapping : public ManifestBuildingTest,
                          public ::testing::WithParamInterface<KindCase> {};

TEST_P(ServerKindMapping, TheNamesServerTypeGivesTheKind) {
  const KindCase& c = GetParam();
  const auto name = NameOfServer(c.serverType);
  ManifestCall call;
  call.connectionName = name.Get();
  call.serverKind = 2;  // a connection name overrides the kind argument
  const auto manifest = BuildManifest(call);
  ASSERT_TRUE(manifest);
  EXPECT_EQ(ValueOf(manifest.Get(), &ISVCManifest::get_ServerType), c.kind);
  // Rows without a text check the number only.
  if (c.kindText) {
    EXPECT_NE(WriteModelXml(manifest.Get()).find(c.kindText), std::u16string::npos);
  }
  // One call opens the connection name exactly once, also for kinds it does not recognize.
  EXPECT_EQ(name->opens, 1);
}

// An unlisted type (7) and a name without the property (-2) end in the same kind, -1, as an
// explicit -1 does.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ServerKindMapping,
    ::testing::Values(KindCase{"Unknown", -1, -1, nullptr}, KindCase{"Classic", 0, 3, nullptr},
                      KindCase{"Site", 1, 0, u"quorSVCServerType_FullServer"},
                      KindCase{"SpatialDataServer", 2, 2, u"quorSVCServerType_VDP"},
                      KindCase{"Portal", 3, 1, u"quorSVCServerType_LightweightOnline"},
                      KindCase{"Other", 7, -1, nullptr}, KindCase{"NoneGiven", -2, -1, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManifestBuildingTest, AClassicServerGetsNoTilingSchemeInformationOrProperties) {
  // SERVERTYPE 0 is the classic server, which the mapping above turns into kind 3.
  const auto name = NameOfServer(0);
  ManifestCall call;
  call.connectionName = name.Get();
  const auto manifest = BuildManifest(call);
  ComPtr<IUnknown> scheme;
  manifest->get_CacheSchema(scheme.Put());
  EXPECT_FALSE(scheme);
  const auto definition = DefinitionOf(manifest.Get());
  ASSERT_TRUE(definition);
  // The configuration properties are filled in even so; only Info and Props are left out.
  EXPECT_TRUE(Holds(ConfigurationPropertiesOf(definition.Get()).Get(), u"FilePath"));
  EXPECT_FALSE(InfoOf(definition.Get()));
  EXPECT_FALSE(PropsOf(definition.Get()));
  // Three is the number of extension types that kTestCatalog lists under MapServer, so a change to
  // the catalog changes this count.
  EXPECT_EQ(ExtensionsOf(definition.Get()).size(), 3u);
}

TEST_F(ManifestBuildingTest, AHostedPortalKindGoesUnderTheUsersContent) {
  ManifestCall call;
  // With no connection name the kind argument is what decides.
  call.serverKind = 1;
  const auto manifest = BuildManifest(call);
  EXPECT_EQ(ValueOf(manifest.Get(), &ISVCManifest::get_ServerType), 1);
  EXPECT_TRUE(BoolSetting(manifest.Get(), SC::c_packageUnderMyContent));
  // Going under the user's content does not need federation: kind 1 is enough, and the federation
  // flag stays false.
  EXPECT_FALSE(BoolSetting(manifest.Get(), SC::c_federatedServerMatchesPortal));
  ComPtr<IUnknown> scheme;
  manifest->get_CacheSchema(scheme.Put());
  EXPECT_TRUE(scheme);
}

// The server counts as matching when its owningSystemUrl is the signed-in portal, and the user
// when USER is the signed-in name. With the server matching in both rows, the content setting
// follows the user.
TEST_F(ManifestBuildingTest, AFederatedSiteOfTheSignedInPortalUserGoesUnderTheirContent) {
  platform::PortalSignInSettings settings;
  // Has no trailing slash while owningSystemUrl below has one, so the comparison has to disregard
  // it.
  settings.portalUrl = u"https://hub.example/portal";
  // Lower case here against "Ann" in the first row, so the user names have to match regardless of
  // case.
  settings.signedInUser = u"ann";
  platform::SetPortalSignIn(settings);
  struct Case {
    const char16_t* user;
    bool userMatches;
  };
  for (const Case& c : {Case{u"Ann", true}, Case{u"bob", false}}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.user));
    const auto name = NameOfServer(1, nullptr,
                                   {{u"owningSystemUrl", Str(u"https://hub.example/portal/")},
                                    {u"USER", Str(c.user)}});
    ManifestCall call;
    call.connectionName = name.Get();
    const auto manifest = BuildManifest(call);
    // Holds for both rows, since the portal address is the same whoever the user is.
    EXPECT_TRUE(BoolSetting(manifest.Get(), SC::c_federatedServerMatchesPortal));
    EXPECT_EQ(BoolSetting(manifest.Get(), SC::c_federatedUserMatchesPortal), c.userMatches);
    EXPECT_EQ(BoolSetting(manifest.Get(), SC::c_packageUnderMyContent), c.userMatches);
  }
  // The sign-in outlives the manifests, so it is emptied for the tests that follow. The loop uses
  // EXPECT only; an ASSERT in it would return before this line.
  platform::SetPortalSignIn({});
}

// The definition type passed to CreateManifest and the manifest Type it must give.
struct DefinitionTypeCase {
  LONG definitionType;
  LONG type;
};

// Of the values tried only 2 gives type 1, a replacement; 1, 0 and the unlisted 5 all give 0, a
// new definition.
TEST_F(ManifestBuildingTest, DefinitionTypesWithoutAConnectionName) {
  for (const DefinitionTypeCase& c :
       {DefinitionTypeCase{2, 1}, DefinitionTypeCase{1, 0}, DefinitionTypeCase{0, 0},
        DefinitionTypeCase{5, 0}}) {
    SCOPED_TRACE(c.definitionType);
    ManifestCall call;
    call.definitionType = c.definitionType;
    // The temporary manifest lives to the end of the full expression, so the pointer taken from it
    // is still good inside ValueOf.
    EXPECT_EQ(ValueOf(BuildManifest(call).Get(), &ISVCManifest::get_Type), c.type);
  }
}

// One row: what the connection says, what the argument says, and the ByReference that results.
struct ByValueCase {
  int byValueProperty;  // -1: absent, else the BYVALUE flag of the connection
  bool argument;
  bool byReference;
};

// ByReference is the opposite of by-value. In row {0, true, true} the connection's BYVALUE false
// beats the argument true and gives by reference; in {-1, true, false} the property is absent, so
// the argument decides.
TEST_F(ManifestBuildingTest, ByReferenceFollowsTheConnectionsByValueElseTheArgument) {
  for (const ByValueCase& c :
       {ByValueCase{1, false, false}, ByValueCase{1, true, false}, ByValueCase{0, true, true},
        ByValueCase{-1, true, false}, ByValueCase{-1, false, true}}) {
    SCOPED_TRACE(testing::Message() << c.byValueProperty << " " << c.argument);
    const ComPtr<IPropertySet> properties = NewSet();
    // For -1 the property is left out altogether, which is a different case from one set to false.
    if (c.byValueProperty >= 0) {
      properties->SetProperty(Bstr(u"BYVALUE").Get(), Variant::FromBool(c.byValueProperty == 1));
    }
    // BYVALUE sits in the properties of the connection that the name opens to, not in the name's
    // own set, which holds SERVERTYPE.
    const auto connection = MakeObject<PropertiesConnection>(properties.Get());
    const auto name = NameOfServer(1, connection.TryAs<IUnknown>().Get());
    ManifestCall call;
    call.connectionName = name.Get();
    call.byValue = c.argument ? VARIANT_TRUE : VARIANT_FALSE;
    const auto manifest = BuildManifest(call);
    VARIANT_BOOL byReference = VARIANT_FALSE;
    manifest->get_ByReference(&byReference);
    // Compared with VARIANT_FALSE to get a bool, as VARIANT_TRUE is -1 and not 1.
    EXPECT_EQ(byReference != VARIANT_FALSE, c.byReference);
  }
}

TEST_F(ManifestBuildingTest, AUncPathGivesNoClientNameAndAnEmptyPathNoName) {
  ManifestCall call;
  // The two leading slashes make this a network path, which does not belong to the client machine.
  call.documentPath = u"//files/share/roads.mxd";
  // ResourceOf returns its own reference, so the resource outlives the temporary manifest it was
  // read from.
  auto resource = ResourceOf(BuildManifest(call).Get());
  Bstr clientName;
  resource->get_ClientName(clientName.Put());
  EXPECT_TRUE(clientName.Empty());
  EXPECT_EQ(ItemText(resource.Get(), &ISVCServerItem::get_Name), u"roads.mxd");

  call.documentPath = u"";
  resource = ResourceOf(BuildManifest(call).Get());
  resource->get_ClientName(clientName.Put());
  EXPECT_TRUE(clientName.Empty());
  // ItemText gives "<null>" for a null text, so this asks for a name that is there but empty.
  EXPECT_TRUE(ItemText(resource.Get(), &ISVCServerItem::get_Name).empty());
}

// The expected name is asked of the data store helper at run time, so the test does not depend on
// the machine it runs on.
TEST_F(ManifestBuildingTest, ALocalPathAndTheManifestCarryTheMachineName) {
  ComPtr<IDataStoreHelper> helper;
  ASSERT_EQ(CoCreateInstance(CLSID_DataStoreHelper, nullptr, CLSCTX_ALL, IID_IDataStoreHelper,
                             helper.PutVoid()),
            S_OK);
  Bstr machine;
  ASSERT_EQ(helper->get_MachineName(machine.Put()), S_OK);
  const auto manifest = BuildManifest({});
  Bstr text;
  manifest->get_ClientHostName(text.Put());
  EXPECT_EQ(text.View(), machine.View());
  ResourceOf(manifest.Get())->get_ClientName(text.Put());
  EXPECT_EQ(text.View(), machine.View());
}

TEST_F(ManifestBuildingTest, ANullFolderGivesAnEmptyServiceFolder) {
  ManifestCall call;
  // Goes in as a null BSTR, which is accepted for the folder though refused for the paths and the
  // service name.
  call.folderName = nullptr;
  const auto configuration = ConfigurationOf(BuildManifest(call).Get());
  ASSERT_TRUE(configuration);
  Bstr folder;
  configuration->get_ServiceFolder(folder.Put());
  // Tells an allocated empty string from a null one; the folder must be the former.
  ASSERT_TRUE(folder.Get());
  EXPECT_TRUE(folder.Empty());
}

// 11 is the first value past the accepted range, as 10 still builds a scene service. State and
// identity are set all the same, but the resource has no name and no configuration is added.
TEST_F(ManifestBuildingTest, AServiceTypeAboveTenGetsNoConfiguration) {
  ManifestCall call;
  call.serviceType = 11;
  const auto manifest = BuildManifest(call);
  ASSERT_TRUE(manifest);
  EXPECT_EQ(ValueOf(manifest.Get(), &ISVCManifest::get_State), 1);
  EXPECT_TRUE(IsBracedGuid(ItemText(manifest.Get(), &ISVCServerItem::get_ID)));
  const auto resource = ResourceOf(manifest.Get());
  ASSERT_TRUE(resource);
  EXPECT_TRUE(ItemText(resource.Get(), &ISVCServerItem::get_Name).empty());
  EXPECT_EQ(ConfigurationCount(manifest.Get()), 0);
}

TEST_F(ManifestBuildingTest, AnUnknownServiceTypeGetsOnlyItsIdentityAndResource) {
  ManifestCall call;
  call.serviceType = -1;
  // A kind that would show if it were applied: ServerType would be 1 and the package would go
  // under the user's content.
  call.serverKind = 1;
  const auto manifest = BuildManifest(call);
  ASSERT_TRUE(manifest);
  // The expected state and kind come from an untouched manifest, so the test does not fix the
  // class's defaults itself.
  const auto fresh = New<ISVCManifest>(CLSID_SVCManifest);
  EXPECT_EQ(ValueOf(manifest.Get(), &ISVCManifest::get_State),
            ValueOf(fresh.Get(), &ISVCManifest::get_State));
  EXPECT_EQ(ValueOf(manifest.Get(), &ISVCManifest::get_ServerType),
            ValueOf(fresh.Get(), &ISVCManifest::get_ServerType));
  EXPECT_FALSE(BoolSetting(manifest.Get(), SC::c_packageUnderMyContent));
  EXPECT_TRUE(IsBracedGuid(ItemText(manifest.Get(), &ISVCServerItem::get_ID)));
  EXPECT_TRUE(ResourceOf(manifest.Get()));
  EXPECT_EQ(ConfigurationCount(manifest.Get()), 0);
}

TEST_F(ManifestBuildingTest, ASceneServiceOnASiteRunsNoInstancesByDefault) {
  ManifestCall call;
  call.serviceType = 10;
  const auto props = PropsOf(DefinitionOf(BuildManifest(call).Get()).Get());
  ASSERT_TRUE(props);
  EXPECT_EQ(TextOf(props.Get(), u"MinInstances"), u"0");
  EXPECT_EQ(TextOf(props.Get(), u"MaxInstances"), u"0");
}

// Both calls use one I/O object on purpose, since BuildManifest's new object per call would hide
// anything kept between them.
TEST_F(ManifestBuildingTest, TheSecondCallOnOneObjectSeesNothingOfTheFirst) {
  const auto io = New<IServiceDefinitionIO>(CLSID_ServiceDefinitionIO);
  const auto name = NameOfServer(3);
  ManifestCall call;
  call.connectionName = name.Get();
  ComPtr<ISVCManifest> first;
  ASSERT_EQ(CallCreateManifest(io.Get(), call, first), S_OK);
  EXPECT_EQ(ValueOf(first.Get(), &ISVCManifest::get_ServerType), 1);

  // The second call differs in both respects, so a kind kept from the first would show as 1 and a
  // kept name as a second open.
  call.connectionName = nullptr;
  call.serverKind = 2;
  ComPtr<ISVCManifest> second;
  ASSERT_EQ(CallCreateManifest(io.Get(), call, second), S_OK);
  EXPECT_EQ(ValueOf(second.Get(), &ISVCManifest::get_ServerType), 2);
  EXPECT_EQ(name->opens, 1);
  EXPECT_FALSE(BoolSetting(second.Get(), SC::c_packageUnderMyContent));
  EXPECT_NE(ItemText(first.Get(), &ISVCServerItem::get_ID),
            ItemText(second.Get(), &ISVCServerItem::get_ID));
}

// A call with one argument missing, and a name for the trace.
struct ArgumentCase {
  const char* name;
  ManifestCall call;
};

TEST_F(ManifestBuildingTest, MissingArgumentsAreRefusedWithAText) {
  // Each row changes the defaults by designated initializers. The last one needs both values at
  // -1: a service type of -1 together with server kind 1 is accepted in a test above.
  const ArgumentCase cases[] = {
      {"NoDocumentPath", {.documentPath = nullptr}},
      {"NoOnPremisePath", {.onPremisePath = nullptr}},
      {"NoServiceName", {.serviceName = nullptr}},
      {"NoTarget", {.serverKind = -1, .serviceType = -1}},
  };
  const auto io = New<IServiceDefinitionIO>(CLSID_ServiceDefinitionIO);
  for (const ArgumentCase& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<ISVCManifest> manifest;
    EXPECT_EQ(CallCreateManifest(io.Get(), c.call, manifest), E_INVALIDARG);
    EXPECT_FALSE(manifest);
    // Taken straight after the call, as the error object belongs to the thread and a later call
    // may replace it.
    const ThreadError error = TakeThreadError();
    EXPECT_TRUE(error.present);
    // Checks the opening shared by all four texts and leaves their endings free.
    EXPECT_NE(error.description.find(u"A manifest needs"), std::u16string::npos);
  }
}

}  // namespace
}  // namespace ltv::test
