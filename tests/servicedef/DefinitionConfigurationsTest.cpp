// Service-definition configurations filled from server object configurations and turned back
// into them.
#include <gtest/gtest.h>

#include "LTVClient/model/ILHBServerObjectConfiguration.h"
#include "LTVClient/model/IMeridonServerObjectConfiguration.h"
#include "LTVClient/model/IServerObjectConfiguration5.h"
#include "platform/core/ServiceConstants.h"
#include "servicedef/ConfigurationHelperTestSupport.h"

namespace ltv::test {
namespace {

// The type name is fixed to MapServer, which the name test relies on when it compares
// get_TypeName.
ComPtr<IServerObjectConfiguration5> NewSite(const char16_t* name) {
  return NewNamedConfiguration<IServerObjectConfiguration5>(CLSID_MeridonServerObjectConfiguration,
                                                            name, u"MapServer");
}

// Fills a new, empty configuration, which has no definition beforehand. A wrong result code is
// reported without ending the test, and the target is returned in either case. A test that needs a
// target with content calls the helper itself.
ComPtr<ISVCConfiguration> Fill(IServerObjectConfiguration* configuration, LONG serverType,
                               HRESULT expected = S_OK) {
  const ComPtr<ISVCConfiguration> target = New<ISVCConfiguration>(CLSID_SVCConfiguration);
  EXPECT_EQ(NewHelper()->FillSVCConfiguration(configuration, serverType, target.Get()), expected);
  return target;
}

// Works for server type 0 only. The result is null if nothing was made or if the object lacks the
// wider interface, so a null here points to either cause.
ComPtr<IServerObjectConfiguration5> Create(ISVCConfiguration* configuration) {
  ComPtr<IServerObjectConfiguration> made;
  EXPECT_EQ(NewHelper()->CreateServerObjectConfiguration(configuration, 0, made.Put()), S_OK);
  return TryAs<IServerObjectConfiguration5>(made.Get());
}

ComPtr<ISVCConfigurationDefinition> DefinitionOf(ISVCConfiguration* configuration) {
  ComPtr<ISVCConfigurationDefinition> definition;
  configuration->get_Definition(definition.Put());
  return definition;
}

// Goes through the definition without a check, so it may be used just on configurations that have
// one.
ComPtr<IPropertySet> PropsOf(ISVCConfiguration* configuration) {
  ComPtr<IPropertySet> props;
  DefinitionOf(configuration)->get_Props(props.Put());
  return props;
}

// Takes the getter as a member pointer, so one helper reads the folder, the name and the type
// name. The view is copied into a string because the Bstr is freed on return.
std::u16string Text(HRESULT (ISVCConfiguration::*get)(BSTR*), ISVCConfiguration* c) {
  Bstr text;
  (c->*get)(text.Put());
  return std::u16string(text.View());
}

TEST(DefinitionConfigurations, NameIsSplitAtTheFirstSlash) {
  // Later slashes stay in the name: "Maps/Parcels/2024" is cut after "Maps" alone. A slash in the
  // first place gives no folder and is kept, so "/Parcels" remains the name as it stands.
  const std::tuple<const char16_t*, const char16_t*, const char16_t*> cases[] = {
      {u"Maps/Parcels/2024", u"Maps", u"Parcels/2024"},
      {u"/Parcels", u"", u"/Parcels"},
      {u"Parcels", u"", u"Parcels"},
  };
  for (const auto& [full, folder, name] : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(full));
    const ComPtr<ISVCConfiguration> filled = Fill(NewSite(full).Get(), 0);
    EXPECT_EQ(Text(&ISVCConfiguration::get_ServiceFolder, filled.Get()), folder);
    EXPECT_EQ(Text(&ISVCConfiguration::get_Name, filled.Get()), name);
    EXPECT_EQ(Text(&ISVCConfiguration::get_TypeName, filled.Get()), u"MapServer");
  }
}

TEST(DefinitionConfigurations, SiteSettingsGoThereAndBack) {
  const ComPtr<IServerObjectConfiguration5> site = NewSite(u"Maps/Parcels");
  site->put_Description(Bstr(u"Parcels of the county").Get());
  // The numbers are chosen to differ from one another, so two settings swapped on the way show up
  // in the comparison. Isolation and startup type are the exception, both being 1.
  site->put_MinInstances(2);
  site->put_MaxInstances(5);
  site->put_WaitTimeout(70);
  site->put_UsageTimeout(700);
  site->put_StartupTimeout(400);
  site->put_IdleTimeout(1900);
  // Isolation 1 is written as the text "low", and startup type 1 further down as
  // configuredState=STOPPED. Both have to be read back from these words into the same numbers.
  site->put_Isolation(1);
  site->put_InstancesPerContainer(3);
  site->put_KeepAliveInterval(1500);
  site->put_StartupType(1);
  // The nested set is flattened on the way out: Start becomes recycleStartTime and Interval
  // becomes recycleInterval. The way back has to collect the two into a set again.
  site->put_RecycleProperties(NewSet({{u"Start", Str(u"00:30")}, {u"Interval", Str(u"12")}}).Get());
  site->put_Info(NewSet({{u"WebCapabilities", Str(u"Map,Query")}}).Get());
  site->put_Properties(NewSet({{u"FilePath", Str(u"/p.msd")}}).Get());
  const ComPtr<IMeridonServerObjectConfiguration> meridon =
      TryAs<IMeridonServerObjectConfiguration>(site.Get());
  meridon->put_Provider(Bstr(u"DMaps").Get());
  // Handed over as a JSON object but stored in the properties as its text, {"a":1}, so the way
  // back has to parse it.
  meridon->put_FrameworkProperties(ParseJson(R"({"a":1})").Get());
  site->SetExtensionEnabled(Bstr(u"KMLServer").Get(), VARIANT_TRUE);
  site->SetExtensionProperties(Bstr(u"KMLServer").Get(), NewSet({{u"Dpi", Str(u"72")}}).Get());

  const ComPtr<ISVCConfiguration> filled = Fill(site.Get(), 0);
  // Compared as a list, so the order in which the properties are written is part of the
  // expectation.
  EXPECT_EQ(
      Entries(PropsOf(filled.Get()).Get()),
      (std::vector<std::u16string>{
          u"MinInstances=2", u"MaxInstances=5", u"WaitTimeout=70", u"UsageTimeout=700",
          u"StartupTimeout=400", u"IdleTimeout=1900", u"Isolation=low", u"InstancesPerContainer=3",
          u"keepAliveInterval=1500", u"recycleStartTime=00:30", u"recycleInterval=12",
          u"configuredState=STOPPED", u"frameworkProperties={\"a\":1}", u"provider=DMaps"}));

  // Built from the filled configuration alone. Whatever matches below must have travelled through
  // it, since the first object is not used again.
  const ComPtr<IServerObjectConfiguration5> back = Create(filled.Get());
  ASSERT_TRUE(back);
  Bstr name, cluster, description, provider;
  back->get_Name(name.Put());
  back->get_TargetCluster(cluster.Put());
  back->get_Description(description.Put());
  TryAs<IMeridonServerObjectConfiguration>(back.Get())->get_Provider(provider.Put());
  EXPECT_EQ(name.View(), u"Maps/Parcels");
  // No cluster was set on the source in this test, so this value does not come from the calls
  // above.
  EXPECT_EQ(cluster.View(), u"default");
  EXPECT_EQ(description.View(), u"Parcels of the county");
  EXPECT_EQ(provider.View(), u"DMaps");
  // The getters write into one array, so a single comparison covers ten settings and a failure
  // prints them side by side.
  LONG values[10] = {};
  back->get_MinInstances(&values[0]);
  back->get_MaxInstances(&values[1]);
  back->get_WaitTimeout(&values[2]);
  back->get_UsageTimeout(&values[3]);
  back->get_StartupTimeout(&values[4]);
  back->get_IdleTimeout(&values[5]);
  back->get_Isolation(&values[6]);
  back->get_InstancesPerContainer(&values[7]);
  back->get_KeepAliveInterval(&values[8]);
  back->get_StartupType(&values[9]);
  EXPECT_EQ(std::vector<LONG>(values, values + 10),
            (std::vector<LONG>{2, 5, 70, 700, 400, 1900, 1, 3, 1500, 1}));
  ComPtr<IPropertySet> recycle, info, properties, kml;
  back->get_RecycleProperties(recycle.Put());
  back->get_Info(info.Put());
  back->get_Properties(properties.Put());
  back->GetExtensionProperties(Bstr(u"KMLServer").Get(), kml.Put());
  EXPECT_EQ(Entries(recycle.Get()), (std::vector<std::u16string>{u"Start=00:30", u"Interval=12"}));
  // Keys come back with a small first letter: WebCapabilities as webCapabilities, FilePath as
  // filePath and Dpi as dpi. The recycle keys keep their capitals, because they are not copied
  // over but set anew from the two flattened properties.
  EXPECT_EQ(Entries(info.Get()), std::vector<std::u16string>{u"webCapabilities=Map,Query"});
  EXPECT_EQ(Entries(properties.Get()), std::vector<std::u16string>{u"filePath=/p.msd"});
  EXPECT_EQ(Entries(kml.Get()), std::vector<std::u16string>{u"dpi=72"});
  ComPtr<IUnknown> framework;
  TryAs<IMeridonServerObjectConfiguration>(back.Get())->get_FrameworkProperties(framework.Put());
  // Asserted first, because the next line reads the object without a check.
  ASSERT_TRUE(TryAs<IJsonObject>(framework.Get()));
  EXPECT_EQ(JsonText(TryAs<IJsonObject>(framework.Get()).Get()), R"({"a":1})");
}

// Builds the least that can be turned into a server configuration: a name, a type and a definition
// with the given properties. No folder is set, so the created object's name is "Parcels" without a
// slash.
ComPtr<ISVCConfiguration> WithProps(
    std::initializer_list<std::pair<const char16_t*, Variant>> props) {
  const ComPtr<ISVCConfiguration> configuration = New<ISVCConfiguration>(CLSID_SVCConfiguration);
  configuration->put_Name(Bstr(u"Parcels").Get());
  configuration->put_TypeName(Bstr(u"MapServer").Get());
  const ComPtr<ISVCConfigurationDefinition> definition =
      New<ISVCConfigurationDefinition>(CLSID_SVCConfigurationDefinition);
  definition->put_Props(NewSet(props).Get());
  configuration->put_Definition(definition.Get());
  return configuration;
}

TEST(DefinitionConfigurations, PropsTextsAreInterpreted) {
  struct Case {
    const char* label;
    ComPtr<ISVCConfiguration> source;
    LONG isolation, startupType;
  };
  // Words are matched without regard to case: "LOW" gives isolation 1 and "stopped" startup type
  // 1. A missing or unknown word gives 0 for both and is not an error, as "x" shows.
  const Case cases[] = {
      {"no isolation", WithProps({}), 0, 0},
      {"LOW", WithProps({{u"Isolation", Str(u"LOW")}, {u"configuredState", Str(u"stopped")}}), 1,
       1},
      {"any", WithProps({{u"Isolation", Str(u"any")}, {u"configuredState", Str(u"x")}}), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ComPtr<IServerObjectConfiguration5> made = Create(c.source.Get());
    // Neither expectation is -1, so a getter that failed to write its result cannot pass.
    LONG isolation = -1, startupType = -1;
    made->get_Isolation(&isolation);
    made->get_StartupType(&startupType);
    EXPECT_EQ(isolation, c.isolation);
    EXPECT_EQ(startupType, c.startupType);
    Bstr name;
    made->get_Name(name.Put());
    EXPECT_EQ(name.View(), u"Parcels");
  }
}

TEST(DefinitionConfigurations, UnusableTextsLeaveTheClassDefaults) {
  // An untouched object to compare with, so the test does not repeat the class's own default
  // values.
  const ComPtr<IServerObjectConfiguration5> defaults =
      New<IServerObjectConfiguration5>(CLSID_MeridonServerObjectConfiguration);
  // Three inputs that cannot be used as they are: a number not stored as text, broken JSON and an
  // empty start time. Create also checks for S_OK, so none of them may fail the call.
  const ComPtr<IServerObjectConfiguration5> made =
      Create(WithProps({{u"MinInstances", Variant::FromInt32(3)},
                        {u"frameworkProperties", Str(u"{bad")},
                        {u"recycleStartTime", Str(u"")}})
                 .Get());
  LONG minInstances = -1, defaultMin = -1;
  made->get_MinInstances(&minInstances);
  // An integer that is not text reads as 0, which the setter then limits.
  const ComPtr<IServerObjectConfiguration5> zero =
      New<IServerObjectConfiguration5>(CLSID_MeridonServerObjectConfiguration);
  zero->put_MinInstances(0);
  zero->get_MinInstances(&defaultMin);
  // Compared with what the setter makes of 0, and not with a written number, so a changed limit in
  // the class does not break this test. The 3 given above is not taken over.
  EXPECT_EQ(minInstances, defaultMin);
  ComPtr<IUnknown> framework;
  TryAs<IMeridonServerObjectConfiguration>(made.Get())->get_FrameworkProperties(framework.Put());
  // Broken JSON leaves the property null, not an empty object.
  EXPECT_FALSE(framework);
  ComPtr<IPropertySet> recycle, defaultRecycle;
  made->get_RecycleProperties(recycle.Put());
  defaults->get_RecycleProperties(defaultRecycle.Put());
  // An empty start time with no interval counts as no recycle setting, so the set must look like
  // that of the untouched object.
  EXPECT_EQ(Entries(recycle.Get()), Entries(defaultRecycle.Get()));
}

TEST(DefinitionConfigurations, ExtensionWithoutPropsGetsItsDefaults) {
  const ComPtr<ISVCConfiguration> source = WithProps({});
  const ComPtr<ISVCExtensions> extensions = New<ISVCExtensions>(CLSID_SVCExtensions);
  const ComPtr<ISVCExtension> kml = New<ISVCExtension>(CLSID_SVCExtension);
  kml->put_TypeName(Bstr(u"KMLServer").Get());
  kml->put_Enabled(VARIANT_TRUE);
  // Says explicitly that the extension has no properties, which is the case under test.
  kml->put_Props(nullptr);
  extensions->Add(kml.Get());
  DefinitionOf(source.Get())->put_Extensions(extensions.Get());
  const ComPtr<IServerObjectConfiguration5> made = Create(source.Get());
  ComPtr<IPropertySet> own;
  // Read from the source extension and not from the created object: after the call it holds twelve
  // properties itself. A caller that passes a definition in must expect it to change.
  kml->get_Props(own.Put());
  EXPECT_EQ(Entries(own.Get()).size(), 12u);
  ComPtr<IPropertySet> given;
  made->GetExtensionProperties(Bstr(u"KMLServer").Get(), given.Put());
  // Shows that the defaults also reach the created configuration. The value is text, "96",
  // although it looks like a number.
  EXPECT_EQ(TextOf(given.Get(), platform::ServiceConstants::c_kml_dpi), u"96");
}

TEST(DefinitionConfigurations, FillUpdatesAnExtensionOfTheSameTypeInAnyCase) {
  const ComPtr<IServerObjectConfiguration5> site = NewSite(u"Parcels");
  site->SetExtensionEnabled(Bstr(u"FeatureServer").Get(), VARIANT_TRUE);
  site->SetExtensionProperties(Bstr(u"FeatureServer").Get(),
                               NewSet({{u"maxRecordCount", Str(u"5")}}).Get());
  // Set up by hand because Fill starts from an empty target, and this test is about content that
  // is already there.
  const ComPtr<ISVCConfiguration> target = New<ISVCConfiguration>(CLSID_SVCConfiguration);
  const ComPtr<ISVCConfigurationDefinition> definition =
      New<ISVCConfigurationDefinition>(CLSID_SVCConfigurationDefinition);
  const ComPtr<ISVCExtensions> extensions = New<ISVCExtensions>(CLSID_SVCExtensions);
  const ComPtr<ISVCExtension> existing = New<ISVCExtension>(CLSID_SVCExtension);
  // Written in small letters while the site says FeatureServer. A comparison that minded case
  // would add a second extension.
  existing->put_TypeName(Bstr(u"featureserver").Get());
  existing->put_Props(NewSet({{u"keep", Str(u"k")}}).Get());
  extensions->Add(existing.Get());
  definition->put_Extensions(extensions.Get());
  target->put_Definition(definition.Get());
  ASSERT_EQ(NewHelper()->FillSVCConfiguration(site.Get(), 0, target.Get()), S_OK);
  LONG count = 0;
  extensions->Count(&count);
  // The extension was found and updated in place, so the pointers taken before the call still show
  // the result.
  EXPECT_EQ(count, 1);
  VARIANT_BOOL enabled = VARIANT_FALSE;
  existing->get_Enabled(&enabled);
  EXPECT_EQ(enabled, VARIANT_TRUE);
  ComPtr<IPropertySet> props;
  existing->get_Props(props.Put());
  // Properties are merged, not replaced: the entry that was there stays in front and the site's is
  // added behind it.
  EXPECT_EQ(Entries(props.Get()), (std::vector<std::u16string>{u"keep=k", u"maxRecordCount=5"}));
}

TEST(DefinitionConfigurations, PortalPartContributesTheFeatureExtension) {
  // The portal's own configuration and the spatial data server's, which offers the same contract:
  // only the feature extension is taken, its capabilities from the service's info.
  for (const CLSID* clsid :
       {&CLSID_LHBServerObjectConfiguration, &CLSID_VDPServerObjectConfiguration}) {
    SCOPED_TRACE(clsid == &CLSID_LHBServerObjectConfiguration ? "portal" : "spatial data server");
    const ComPtr<IServerObjectConfiguration2> configuration =
        NewNamedConfiguration<IServerObjectConfiguration2>(*clsid, u"Hosted/Parcels",
                                                           u"FeatureServer");
    configuration->put_Info(NewSet({{u"WebCapabilities", Str(u"Query")}}).Get());
    configuration->SetExtensionEnabled(Bstr(u"FeatureServer").Get(), VARIANT_TRUE);
    // Enabled on purpose, so that the count of one below proves it was left out and not merely
    // missing from the source.
    configuration->SetExtensionEnabled(Bstr(u"WMSServer").Get(), VARIANT_TRUE);
    const ComPtr<ISVCConfiguration> filled = Fill(configuration.Get(), 1);
    EXPECT_EQ(Text(&ISVCConfiguration::get_ServiceFolder, filled.Get()), u"Hosted");
    ComPtr<ISVCExtensions> extensions;
    DefinitionOf(filled.Get())->get_Extensions(extensions.Put());
    LONG count = 0;
    extensions->Count(&count);
    // Ends the test if it fails, since element 0 is read next.
    ASSERT_EQ(count, 1);
    ComPtr<ISVCExtension> feature;
    extensions->Element(0, feature.Put());
    Bstr typeName;
    feature->get_TypeName(typeName.Put());
    EXPECT_EQ(typeName.View(), u"FeatureServer");
    VARIANT_BOOL enabled = VARIANT_FALSE;
    feature->get_Enabled(&enabled);
    EXPECT_EQ(enabled, VARIANT_TRUE);
    ComPtr<IPropertySet> info;
    feature->get_Info(info.Put());
    // The text was set as info on the service itself and turns up on the extension under the same
    // key, with its capital letter unchanged in this direction.
    EXPECT_EQ(Entries(info.Get()), std::vector<std::u16string>{u"WebCapabilities=Query"});
  }
}

TEST(DefinitionConfigurations, PortalConfigurationIsCreatedWithItsExtensions) {
  const ComPtr<ISVCConfiguration> source = WithProps({{u"MinInstances", Str(u"4")}});
  source->put_ServiceFolder(Bstr(u"Hosted").Get());
  const ComPtr<ISVCConfigurationDefinition> definition = DefinitionOf(source.Get());
  // Differs from the extension's own "Query,Sync" below, so the last check can tell which of the
  // two was used.
  definition->put_Info(NewSet({{u"WebCapabilities", Str(u"Query")}}).Get());
  definition->put_ConfigurationProperties(NewSet({{u"MaxRecordCount", Str(u"10")}}).Get());
  const ComPtr<ISVCExtensions> extensions = New<ISVCExtensions>(CLSID_SVCExtensions);
  const ComPtr<ISVCExtension> feature = New<ISVCExtension>(CLSID_SVCExtension);
  feature->put_TypeName(Bstr(u"FeatureServer").Get());
  feature->put_Enabled(VARIANT_TRUE);
  feature->put_Props(NewSet({{u"AllowGeometryUpdates", Str(u"true")}}).Get());
  feature->put_Info(NewSet({{u"WebCapabilities", Str(u"Query,Sync")}}).Get());
  extensions->Add(feature.Get());
  definition->put_Extensions(extensions.Get());

  ComPtr<IServerObjectConfiguration> made;
  ASSERT_EQ(NewHelper()->CreateServerObjectConfiguration(source.Get(), 1, made.Put()), S_OK);
  // The interface shows that server type 1 makes the portal class and not the one used for sites.
  ASSERT_TRUE(TryAs<ILHBServerObjectConfiguration>(made.Get()));
  // Folder and name are joined with a slash, the reverse of the split made when filling.
  EXPECT_EQ(NameOf(made.Get()), u"Hosted/Parcels");
  const auto portal = TryAs<IServerObjectConfiguration2>(made.Get());
  ComPtr<IPropertySet> set;
  portal->get_Properties(set.Put());
  // The first letter is made small here as well, so MaxRecordCount is found as maxRecordCount, and
  // the extension's sets below follow the same rule.
  EXPECT_EQ(Entries(set.Get()), std::vector<std::u16string>{u"maxRecordCount=10"});
  VARIANT_BOOL enabled = VARIANT_FALSE;
  portal->GetExtensionEnabled(Bstr(u"FeatureServer").Get(), &enabled);
  EXPECT_EQ(enabled, VARIANT_TRUE);
  portal->GetExtensionProperties(Bstr(u"FeatureServer").Get(), set.Put());
  EXPECT_EQ(Entries(set.Get()), std::vector<std::u16string>{u"allowGeometryUpdates=true"});
  portal->GetExtensionInfo(Bstr(u"FeatureServer").Get(), set.Put());
  // The extension keeps its own capabilities here. In the filling direction they came from the
  // service's info, so the two directions are not mirror images.
  EXPECT_EQ(Entries(set.Get()), std::vector<std::u16string>{u"webCapabilities=Query,Sync"});
}

TEST(DefinitionConfigurations, FailuresAndOtherServerTypes) {
  const ComPtr<IConfigurationHelper> helper = NewHelper();
  ComPtr<IServerObjectConfiguration> made;
  // Numbers on both sides of the known server types. Creating refuses them and leaves the output
  // null, so a caller may test either the code or the pointer.
  for (const LONG serverType : {3, -1}) {
    EXPECT_EQ(helper->CreateServerObjectConfiguration(WithProps({}).Get(), serverType, made.Put()),
              E_FAIL);
    EXPECT_FALSE(made);
    // Filling still writes the parts every server type has.
    const ComPtr<IServerObjectConfiguration5> site = NewSite(u"A/B");
    site->put_Description(Bstr(u"d").Get());
    const ComPtr<ISVCConfiguration> filled = Fill(site.Get(), serverType);
    EXPECT_EQ(Text(&ISVCConfiguration::get_ServiceFolder, filled.Get()), u"A");
    EXPECT_TRUE(PropsOf(filled.Get()));
    // The property set exists but is empty: folder and name do not depend on the server type,
    // while the settings in this set do.
    EXPECT_TRUE(Entries(PropsOf(filled.Get()).Get()).empty());
  }
  // A configuration without a definition and a null one give the same code, so the caller cannot
  // tell them apart by it.
  const ComPtr<ISVCConfiguration> noDefinition = New<ISVCConfiguration>(CLSID_SVCConfiguration);
  EXPECT_EQ(helper->CreateServerObjectConfiguration(noDefinition.Get(), 0, made.Put()), E_FAIL);
  EXPECT_EQ(helper->CreateServerObjectConfiguration(nullptr, 0, made.Put()), E_FAIL);

  ComPtr<ISVCConfiguration> created;
  const ComPtr<IServerObjectConfiguration5> unnamed =
      New<IServerObjectConfiguration5>(CLSID_MeridonServerObjectConfiguration);
  // A name is required, since folder and name are cut from it. On failure no half-filled
  // configuration is handed out.
  EXPECT_EQ(helper->CreateSVCConfiguration(unnamed.Get(), 0, created.Put()), E_FAIL);
  EXPECT_FALSE(created);
  // Null is reported as E_INVALIDARG here, unlike the E_FAIL that CreateServerObjectConfiguration
  // gives for it.
  EXPECT_EQ(helper->CreateSVCConfiguration(nullptr, 0, created.Put()), E_INVALIDARG);
  EXPECT_EQ(helper->CreateSVCConfiguration(NewSite(u"S").Get(), 0, created.Put()), S_OK);
  EXPECT_TRUE(created);
  // The target still holds "S" from the successful call, and the failed one must not overwrite
  // that name.
  EXPECT_EQ(helper->FillSVCConfiguration(unnamed.Get(), 0, created.Get()), E_FAIL);
  EXPECT_EQ(Text(&ISVCConfiguration::get_Name, created.Get()), u"S");
}

}  // namespace
}  // namespace ltv::test
