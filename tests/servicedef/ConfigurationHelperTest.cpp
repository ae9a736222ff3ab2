// The configuration helper's own operations: the JSON literal of a value, merging a
// configuration into a manifest, and the argument checks of the service lookup.
#include <gtest/gtest.h>

#include "servicedef/ConfigurationHelperTestSupport.h"

namespace ltv::test {
namespace {

// Checks the helper's results together with what it does to the objects passed in: a converted
// value is emptied, and a merged configuration is changed in place. The merge tests start from a
// fixture whose manifest holds one configuration, and look at the outcome through the collection
// they gave to that manifest. Small builders supply the configurations and their extensions. Error
// codes are compared exactly, since callers can tell a missing argument from a manifest that
// cannot be used.
TEST(ConfigurationHelper, VariantToJsonTextGivesLiterals) {
  struct Case {
    const char* label;
    Variant value;
    const char16_t* expected;
  };
  Variant oneAsBool;
  oneAsBool.vt = VT_BOOL;
  // VARIANT_TRUE is -1, so 1 is an irregular boolean; any test for equality with VARIANT_TRUE
  // would turn it into "false".
  oneAsBool.boolVal = 1;
  Variant null;
  null.vt = VT_NULL;
  const Case cases[] = {
      {"true", Variant::FromBool(true), u"true"},    {"bool 1", oneAsBool, u"true"},
      {"false", Variant::FromBool(false), u"false"}, {"null", null, u"null"},
      {"text unquoted", Str(u"a\"b"), u"a\"b"},      {"integer", Variant::FromInt32(42), u"42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Works on a copy because the call empties the value it converts, and the cases are const.
    Variant value(c.value);
    Bstr text;
    EXPECT_EQ(NewHelper()->VariantToJSONText(&value, text.Put()), S_OK);
    EXPECT_EQ(text.View(), c.expected);
  }
}

// A successful conversion uses up its input: the text value is VT_EMPTY afterwards. A caller that
// still needs the value has to copy it first.
TEST(ConfigurationHelper, VariantToJsonTextEmptiesConvertedValuesAndLeavesEmptyAlone) {
  const ComPtr<IConfigurationHelper> helper = NewHelper();
  Variant text = Str(u"abc");
  Bstr out;
  ASSERT_EQ(helper->VariantToJSONText(&text, out.Put()), S_OK);
  EXPECT_EQ(text.vt, VT_EMPTY);

  Variant empty;
  // An empty value counts as success but writes nothing, so the caller's own text must still be
  // there after the call. The string is held as a raw BSTR and has to be freed here.
  BSTR untouched = SysAllocString(u"caller");
  EXPECT_EQ(helper->VariantToJSONText(&empty, &untouched), S_OK);
  EXPECT_EQ(std::u16string(untouched), u"caller");
  SysFreeString(untouched);

  // An object has no literal form. The call fails and, unlike a successful one, leaves the value
  // as it was.
  Variant unknown = Variant::FromUnknown(NewSet().Get());
  EXPECT_EQ(helper->VariantToJSONText(&unknown, out.Put()), E_FAIL);
  EXPECT_EQ(unknown.vt, VT_UNKNOWN);
  EXPECT_EQ(helper->VariantToJSONText(nullptr, out.Put()), E_FAIL);
}

// The path property is set only when a path is given, so a path found later in a configuration
// built without one must have come from the merge.
ComPtr<ISVCConfiguration> NewConfiguration(const char16_t* name, const char16_t* id,
                                           const char16_t* path = nullptr) {
  ComPtr<ISVCConfiguration> configuration = New<ISVCConfiguration>(CLSID_SVCConfiguration);
  configuration->put_Name(Bstr(name).Get());
  configuration->put_ID(Bstr(id).Get());
  configuration->put_TypeName(Bstr(u"MapServer").Get());
  const ComPtr<ISVCConfigurationDefinition> definition =
      New<ISVCConfigurationDefinition>(CLSID_SVCConfigurationDefinition);
  // The set is a temporary that lives to the end of this statement; after that the definition's
  // own reference has to keep it.
  definition->put_ConfigurationProperties(path ? NewSet({{u"path", Str(path)}}).Get()
                                               : NewSet().Get());
  configuration->put_Definition(definition.Get());
  return configuration;
}

// Creates the extension list on first use. The definition is changed in place and not put back, so
// this depends on get_Definition handing out the object the configuration really holds.
void AddExtension(ISVCConfiguration* configuration, const char16_t* type,
                  ComPtr<IPropertySet> props) {
  ComPtr<ISVCConfigurationDefinition> definition;
  configuration->get_Definition(definition.Put());
  ComPtr<ISVCExtensions> extensions;
  definition->get_Extensions(extensions.Put());
  if (!extensions) {
    extensions = New<ISVCExtensions>(CLSID_SVCExtensions);
    definition->put_Extensions(extensions.Get());
  }
  const ComPtr<ISVCExtension> extension = New<ISVCExtension>(CLSID_SVCExtension);
  extension->put_TypeName(Bstr(type).Get());
  extension->put_Props(props.Get());
  extensions->Add(extension.Get());
}

// The manifest holds old, while given stays outside it until a test merges it. They differ in name
// and id, and only old has a path, so every value taken over can be recognised.
struct MergeFixture : ::testing::Test {
  ComPtr<ISVCManifest> manifest = New<ISVCManifest>(CLSID_SVCManifest);
  ComPtr<ISVCConfigurations> configurations = New<ISVCConfigurations>(CLSID_SVCConfigurations);
  ComPtr<ISVCConfiguration> old = NewConfiguration(u"Old", u"id-1", u"C:/data/old.msd");
  ComPtr<ISVCConfiguration> given = NewConfiguration(u"New", u"id-2");
  void SetUp() override {
    manifest->put_Configurations(configurations.Get());
    configurations->Add(old.Get());
  }
  LONG Count() {
    LONG count = -1;
    configurations->Count(&count);
    return count;
  }
};

// The given configuration takes the place of the old one but receives its name, id and path: "New"
// with "id-2" ends as "Old" with "id-1".
TEST_F(MergeFixture, ReplacesTheConfigurationsAndTakesOverTheIdentity) {
  AddExtension(
      old.Get(), u"WMSServer",
      NewSet(
          {{u"onlineResource", Str(u"http://o")}, {u"name", Str(u"W")}, {u"title", Str(u"keep")}}));
  AddExtension(old.Get(), u"KMLServer", NewSet({{u"name", Str(u"K")}}));
  // The type differs from "WMSServer" in case only, and the two still have to be matched.
  AddExtension(given.Get(), u"wmsserver", NewSet());
  EXPECT_EQ(NewHelper()->MergeConfiguration(manifest.Get(), given.Get(), nullptr), S_OK);
  ASSERT_EQ(Count(), 1);
  ComPtr<ISVCConfiguration> only;
  configurations->Element(0, only.Put());
  // Compares pointers: the collection holds the given object itself, not a copy, so the getters
  // below show what the merge wrote into it.
  EXPECT_EQ(only.Get(), given.Get());
  Bstr name, id, type;
  given->get_Name(name.Put());
  given->get_ID(id.Put());
  given->get_TypeName(type.Put());
  EXPECT_EQ(name.View(), u"Old");
  EXPECT_EQ(id.View(), u"id-1");
  ComPtr<ISVCConfigurationDefinition> definition;
  given->get_Definition(definition.Put());
  ComPtr<IPropertySet> properties;
  definition->get_ConfigurationProperties(properties.Put());
  EXPECT_EQ(TextOf(properties.Get(), u"path"), u"C:/data/old.msd");
  ComPtr<ISVCExtensions> extensions;
  definition->get_Extensions(extensions.Put());
  LONG extensionCount = 0;
  extensions->Count(&extensionCount);
  EXPECT_EQ(extensionCount, 1);  // KMLServer is not added
  ComPtr<ISVCExtension> wms;
  extensions->Element(0, wms.Put());
  ComPtr<IPropertySet> props;
  wms->get_Props(props.Put());
  // From the matching old extension, onlineResource and name are carried over; title is not.
  EXPECT_EQ(Entries(props.Get()),
            (std::vector<std::u16string>{u"onlineResource=http://o", u"name=W"}));
}

// Only the text "false" keeps the old configuration in place here. The boolean false is not text
// and does not count as a refusal, so the collection is replaced as it is for "TRUE".
TEST_F(MergeFixture, ReplaceAllOptionDecidesWhetherTheCollectionChanges) {
  const std::pair<Variant, LONG> cases[] = {
      {Str(u"TRUE"), 1}, {Str(u"false"), 1}, {Variant::FromBool(false), 1}};
  for (const auto& [option, expectedCount] : cases) {
    // Puts old back, since the end of each pass empties the collection.
    SetUp();
    const ComPtr<ISVCConfiguration> fresh = NewConfiguration(u"X", u"id-3");
    EXPECT_EQ(NewHelper()->MergeConfiguration(manifest.Get(), fresh.Get(),
                                              NewSet({{u"ReplaceAll", option}}).Get()),
              S_OK);
    ComPtr<ISVCConfiguration> first;
    configurations->Element(0, first.Put());
    const bool replaced = first.Get() == fresh.Get();
    EXPECT_EQ(replaced, option.vt != VT_BSTR || option.bstrVal == std::u16string(u"TRUE"));
    Bstr name;
    fresh->get_Name(name.Put());
    // The identity is taken over in all three cases, even when the collection itself stays as it
    // was.
    EXPECT_EQ(name.View(), u"Old");
    configurations->RemoveAll();
  }
}

// Merging the first configuration with itself has nothing to do. S_FALSE is a success code, so
// SUCCEEDED would not tell this from a real merge.
TEST_F(MergeFixture, FirstConfigurationItselfIsLeftAlone) {
  EXPECT_EQ(NewHelper()->MergeConfiguration(manifest.Get(), old.Get(), nullptr), S_FALSE);
  EXPECT_EQ(Count(), 1);
}

// With no old configuration there is no identity to take over, and the given one is simply added.
TEST_F(MergeFixture, EmptyManifestGetsTheConfigurationAndArgumentsAreChecked) {
  configurations->RemoveAll();
  EXPECT_EQ(NewHelper()->MergeConfiguration(manifest.Get(), given.Get(), nullptr), S_OK);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(NewHelper()->MergeConfiguration(nullptr, given.Get(), nullptr), E_INVALIDARG);
  EXPECT_EQ(NewHelper()->MergeConfiguration(manifest.Get(), nullptr, nullptr), E_INVALIDARG);
  // The manifest is present but has no collection, which is reported as E_FAIL and not as a bad
  // argument.
  const ComPtr<ISVCManifest> bare = New<ISVCManifest>(CLSID_SVCManifest);
  bare->put_Configurations(nullptr);
  EXPECT_EQ(NewHelper()->MergeConfiguration(bare.Get(), given.Get(), nullptr), E_FAIL);
}

// Each call spoils one argument and keeps the others usable, so the code can be traced to it. An
// empty service name is treated like a missing set, while a null result pointer has its own code.
TEST(ConfigurationHelper, ServiceExistsChecksItsArguments) {
  const ComPtr<IConfigurationHelper> helper = NewHelper();
  const ComPtr<IPropertySet> anything = NewSet();
  VARIANT_BOOL exists = VARIANT_TRUE;
  EXPECT_EQ(helper->ServiceExists(nullptr, -1, nullptr, Bstr(u"S").Get(), &exists), E_INVALIDARG);
  EXPECT_EQ(helper->ServiceExists(anything.Get(), -1, nullptr, Bstr(u"").Get(), &exists),
            E_INVALIDARG);
  EXPECT_EQ(helper->ServiceExists(anything.Get(), -1, nullptr, Bstr(u"S").Get(), nullptr),
            E_POINTER);
}

}  // namespace
}  // namespace ltv::test
