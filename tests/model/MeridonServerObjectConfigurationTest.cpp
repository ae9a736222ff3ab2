// The service configuration: defaults, checked setters, extension tables, Clone and Assign.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonServerObjectConfiguration.h"
#include "LTVClient/model/IServerObjectConfiguration5.h"
#include "LTVClient/model/IServerObjectConfigurationImpl3.h"
#include "model/CopyObjectViaStream.h"
#include "platform/com/IClone.h"
#include "support/LibraryClasses.h"
#include "tests/model/ModelTestSupport.h"

namespace {

using ltv::Bstr;
using ltv::ComPtr;
using namespace ltv::test;
// Checks the service configuration through its public interface, the Impl interface reached by the
// helper below, and IClone. Most tests build a fresh configuration, call setters, and then read
// back both the value and the modified mark, because some setters correct a value silently and
// some leave the mark alone. The later tests follow ownership: which sets and lists are held,
// which are copied, and how Clone and Assign differ in this. Isolation, pooling and instances per
// container depend on each other, so the order of those calls matters.
ComPtr<IServerObjectConfigurationImpl3> Impl(const ComPtr<Configuration>& c) {
  return c.TryAs<IServerObjectConfigurationImpl3>();
}
// Uses EXPECT_EQ because the ASSERT macros cannot be used in a function that returns a value. If
// the call fails, the test is marked failed and the preset VARIANT_FALSE is normally what comes
// back.
VARIANT_BOOL IsModified(const ComPtr<Configuration>& c) {
  VARIANT_BOOL modified = VARIANT_FALSE;
  EXPECT_EQ(Impl(c)->get_IsModified(&modified), S_OK);
  return modified;
}

TEST(MeridonServerObjectConfiguration, NewConfigurationHasItsDefaults) {
  ComPtr<Configuration> c = NewConfiguration();
  ASSERT_TRUE(c);
  // One row per LONG property; a new default needs just a row here. The name is there for the
  // trace, since a member pointer prints nothing useful when a row fails.
  const struct {
    const char* name;
    HRESULT (Configuration::*getter)(LONG*);
    LONG expected;
  } values[] = {
      {"MinInstances", &Configuration::get_MinInstances, 1},
      {"MaxInstances", &Configuration::get_MaxInstances, 2},
      {"InstancesPerContainer", &Configuration::get_InstancesPerContainer, 1},
      {"WaitTimeout", &Configuration::get_WaitTimeout, 60},
      {"IdleTimeout", &Configuration::get_IdleTimeout, 1800},
      {"UsageTimeout", &Configuration::get_UsageTimeout, 600},
      {"CleanupTimeout", &Configuration::get_CleanupTimeout, 30},
      {"StartupTimeout", &Configuration::get_StartupTimeout, 300},
      {"KeepAliveInterval", &Configuration::get_KeepAliveInterval, 1800},
      {"LoadBalancing", &Configuration::get_LoadBalancing, 0},
      {"Isolation", &Configuration::get_Isolation, 0},
      {"StartupType", &Configuration::get_StartupType, 0},
      {"AuxValue", &Configuration::get_AuxValue, 2},
  };
  for (const auto& v : values) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(Value(c, v.getter), v.expected);
  }
  VARIANT_BOOL pooled = VARIANT_FALSE;
  EXPECT_EQ(c->get_IsPooled(&pooled), S_OK);
  EXPECT_EQ(pooled, VARIANT_TRUE);
  EXPECT_EQ(IsModified(c), VARIANT_FALSE);
  Bstr text;
  ASSERT_EQ(c->get_Name(text.Put()), S_OK);
  // As in the service list entry, an unset text is an allocated empty string, so a null pointer is
  // ruled out before the length is looked at.
  ASSERT_NE(text.Get(), nullptr);
  EXPECT_TRUE(text.Empty());
  ASSERT_EQ(c.TryAs<IMeridonServerObjectConfiguration>()->get_Provider(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"Tessellon");
  ASSERT_EQ(Impl(c)->get_StateText(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"notset");
  ComPtr<IPropertySet> set;
  using SetGetter = HRESULT (Configuration::*)(IPropertySet**);
  // Naming the element type converts each getter to the same member pointer type. A bare braced
  // list would not compile if the getters came from different base interfaces.
  for (SetGetter getter : std::initializer_list<SetGetter>{&Configuration::get_Properties,
                                                           &Configuration::get_RecycleProperties,
                                                           &Configuration::get_Info}) {
    ASSERT_EQ(((*c).*getter)(set.Put()), S_OK);
    // These three sets exist from the start and are empty, so a caller can write into them without
    // first putting a set of its own.
    ASSERT_TRUE(set);
    EXPECT_EQ(CountOf(set.Get()), 0);
  }
  ComPtr<IStringList> list;
  // Unset datasets come back as null with S_OK, whereas the extension names below come back as a
  // list without entries. Code that walks the datasets has to check for null first.
  EXPECT_EQ(c->get_Datasets(list.Put()), S_OK);
  EXPECT_FALSE(list);
  ASSERT_EQ(c->get_ExtensionNames(list.Put()), S_OK);
  EXPECT_TRUE(Entries(list.Get()).empty());
  EXPECT_EQ(c->get_MinInstances(nullptr), E_POINTER);
}

// Runs three setters against four texts. 120 characters pass, 121 and the empty text give
// E_INVALIDARG, and null gives E_POINTER.
TEST(MeridonServerObjectConfiguration, NameTypeAndClusterTakeOneTo120Characters) {
  const std::u16string longest(120, u'n');
  const std::u16string tooLong(121, u'n');
  const struct {
    const char* name;
    const char16_t* text;
    HRESULT expected;
  } cases[] = {{"120", longest.c_str(), S_OK},
               {"121", tooLong.c_str(), E_INVALIDARG},
               {"empty", u"", E_INVALIDARG},
               {"null", nullptr, E_POINTER}};
  using TextSetter = HRESULT (Configuration::*)(BSTR);
  for (TextSetter setter :
       std::initializer_list<TextSetter>{&Configuration::put_Name, &Configuration::put_TypeName,
                                         &Configuration::put_TargetCluster}) {
    for (const auto& t : cases) {
      SCOPED_TRACE(t.name);
      // A fresh object for each case is needed because the modified mark stays set after an
      // accepted text and would hide whether a refused one sets it.
      ComPtr<Configuration> c = NewConfiguration();
      const Bstr text(t.text);
      EXPECT_EQ(((*c).*setter)(text.Get()), t.expected);
      EXPECT_EQ(IsModified(c), t.expected == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
    }
  }
  ComPtr<Configuration> c = NewConfiguration();
  // The description is not bound by the 120 character limit: 5000 characters are accepted, while
  // null is still refused.
  const Bstr description(std::u16string(5000, u'd'));
  EXPECT_EQ(c->put_Description(description.Get()), S_OK);
  EXPECT_EQ(c->put_Description(nullptr), E_POINTER);
}

// Isolation 1 and an unpooled service exclude each other, whichever is set first: the second call
// fails with E_FAIL and leaves the earlier setting as it was.
TEST(MeridonServerObjectConfiguration, LowIsolationRequiresPooling) {
  ComPtr<Configuration> c = NewConfiguration();
  ASSERT_EQ(c->put_Isolation(1), S_OK);
  // Choosing isolation 1 also raises the instances per container from the default 1 to 8, without
  // a call to their setter.
  EXPECT_EQ(Value(c, &Configuration::get_InstancesPerContainer), 8);
  EXPECT_EQ(c->put_IsPooled(VARIANT_FALSE), E_FAIL);
  VARIANT_BOOL pooled = VARIANT_FALSE;
  ASSERT_EQ(c->get_IsPooled(&pooled), S_OK);
  EXPECT_EQ(pooled, VARIANT_TRUE);

  ComPtr<Configuration> unpooled = NewConfiguration();
  ASSERT_EQ(unpooled->put_IsPooled(VARIANT_FALSE), S_OK);
  // Clears the mark by hand after the setup, so that the check below shows whether the refused
  // put_Isolation set it again.
  ASSERT_EQ(Impl(unpooled)->put_IsModified(VARIANT_FALSE), S_OK);
  EXPECT_EQ(unpooled->put_Isolation(1), E_FAIL);
  EXPECT_EQ(Value(unpooled, &Configuration::get_Isolation), 0);
  EXPECT_EQ(IsModified(unpooled), VARIANT_FALSE);

  // Isolation 2 is accepted but stored as 0, and the instances per container fall back from 8 to
  // 1. A caller must read the value back to learn what was kept.
  ASSERT_EQ(c->put_Isolation(2), S_OK);
  EXPECT_EQ(Value(c, &Configuration::get_Isolation), 0);
  EXPECT_EQ(Value(c, &Configuration::get_InstancesPerContainer), 1);
}

// With isolation 1 the values 1 to 256 are kept, and those outside, such as 0, 257 or -5, turn
// into 8. With isolation 0 the result is 1 whatever was given, so 100 reads back as 1.
TEST(MeridonServerObjectConfiguration, InstancesPerContainerFollowTheIsolation) {
  const struct {
    LONG isolation;
    LONG given;
    LONG expected;
  } cases[] = {{1, 1, 1}, {1, 256, 256}, {1, 0, 8}, {1, 257, 8}, {1, -5, 8}, {0, 100, 1}};
  for (const auto& t : cases) {
    SCOPED_TRACE(testing::Message() << "isolation " << t.isolation << ", given " << t.given);
    ComPtr<Configuration> c = NewConfiguration();
    // The isolation has to be set first, because put_Isolation itself changes the instances per
    // container and would overwrite a value given earlier.
    ASSERT_EQ(c->put_Isolation(t.isolation), S_OK);
    // A corrected value still reports S_OK, so the result code does not reveal that 257 was
    // replaced by 8.
    EXPECT_EQ(c->put_InstancesPerContainer(t.given), S_OK);
    EXPECT_EQ(Value(c, &Configuration::get_InstancesPerContainer), t.expected);
  }
}

// Zero is the lowest value these six setters accept. The idle timeout is the exception: it takes
// -1 and returns it unchanged.
TEST(MeridonServerObjectConfiguration, CountsAndTimeoutsRefuseNegativeValues) {
  using CountSetter = HRESULT (Configuration::*)(LONG);
  for (CountSetter setter : std::initializer_list<CountSetter>{
           &Configuration::put_MinInstances, &Configuration::put_MaxInstances,
           &Configuration::put_WaitTimeout, &Configuration::put_UsageTimeout,
           &Configuration::put_CleanupTimeout, &Configuration::put_StartupTimeout}) {
    ComPtr<Configuration> c = NewConfiguration();
    EXPECT_EQ(((*c).*setter)(-1), E_INVALIDARG);
    EXPECT_EQ(((*c).*setter)(0), S_OK);
  }
  ComPtr<Configuration> c = NewConfiguration();
  EXPECT_EQ(c->put_IdleTimeout(-1), S_OK);
  EXPECT_EQ(Value(c, &Configuration::get_IdleTimeout), -1);
}

TEST(MeridonServerObjectConfiguration, OnlyTheSettingsMarkTheConfigurationModified) {
  // Each row makes one call on a new configuration and states whether it sets the mark. Load
  // balancing is put to 0, its default, to show that the call itself marks and not a change of
  // value. The std::function lets setters with different arguments share the table.
  const struct {
    const char* name;
    std::function<HRESULT(Configuration*)> call;
    bool marks;
  } cases[] = {
      {"LoadBalancing 0", [](Configuration* c) { return c->put_LoadBalancing(0); }, true},
      {"KeepAliveInterval", [](Configuration* c) { return c->put_KeepAliveInterval(5); }, true},
      {"StartupType", [](Configuration* c) { return c->put_StartupType(1); }, true},
      {"Properties", [](Configuration* c) { return c->put_Properties(nullptr); }, true},
      {"UsageTimeout", [](Configuration* c) { return c->put_UsageTimeout(10); }, false},
      {"AuxValue", [](Configuration* c) { return c->put_AuxValue(9); }, false},
      {"Info", [](Configuration* c) { return c->put_Info(nullptr); }, false},
      {"ExtensionProperties",
       [](Configuration* c) {
         const Bstr name(u"KmlServer");
         // The temporary set lives until the end of this statement; after that the reference taken
         // by the configuration keeps it alive.
         return c->SetExtensionProperties(name.Get(), NewPropertySet().Get());
       },
       false},
      {"ExtensionEnabled",
       [](Configuration* c) {
         const Bstr name(u"KmlServer");
         return c->SetExtensionEnabled(name.Get(), VARIANT_TRUE);
       },
       true},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    ComPtr<Configuration> c = NewConfiguration();
    EXPECT_EQ(t.call(c.Get()), S_OK);
    EXPECT_EQ(IsModified(c), t.marks ? VARIANT_TRUE : VARIANT_FALSE);
  }
  ComPtr<Configuration> c = NewConfiguration();
  // A new information set has a mark of its own: the row above shows that put_Info leaves
  // IsModified clear, and here IsInfoModified is set instead.
  ASSERT_EQ(c->put_Info(NewPropertySet().Get()), S_OK);
  VARIANT_BOOL infoModified = VARIANT_FALSE;
  ASSERT_EQ(Impl(c)->get_IsInfoModified(&infoModified), S_OK);
  EXPECT_EQ(infoModified, VARIANT_TRUE);
}

TEST(MeridonServerObjectConfiguration, ExtensionFlagsMatchNamesExactly) {
  ComPtr<Configuration> c = NewConfiguration();
  const Bstr feature(u"FeatureServer");
  const Bstr otherCase(u"featureserver");
  const Bstr kml(u"KmlServer");
  VARIANT_BOOL enabled = VARIANT_TRUE;
  // VARIANT_TRUE is -1, not 1. The value 1 is accepted with S_OK but reads back as VARIANT_FALSE,
  // so passing a C++ true would leave the extension disabled.
  ASSERT_EQ(c->SetExtensionEnabled(kml.Get(), 1), S_OK);
  ASSERT_EQ(c->GetExtensionEnabled(kml.Get(), &enabled), S_OK);
  EXPECT_EQ(enabled, VARIANT_FALSE);
  ASSERT_EQ(c->SetExtensionEnabled(feature.Get(), VARIANT_TRUE), S_OK);
  ASSERT_EQ(c->GetExtensionEnabled(feature.Get(), &enabled), S_OK);
  EXPECT_EQ(enabled, VARIANT_TRUE);
  // The lookup is case sensitive, and an unknown name gives S_OK with VARIANT_FALSE. The answer
  // therefore does not tell a disabled extension from one that was never set.
  ASSERT_EQ(c->GetExtensionEnabled(otherCase.Get(), &enabled), S_OK);
  EXPECT_EQ(enabled, VARIANT_FALSE);
  const Bstr empty(u"");
  // An empty or null name gives E_FAIL in these two calls, while a null result pointer gives
  // E_INVALIDARG.
  EXPECT_EQ(c->SetExtensionEnabled(empty.Get(), VARIANT_TRUE), E_FAIL);
  EXPECT_EQ(c->GetExtensionEnabled(nullptr, &enabled), E_FAIL);
  EXPECT_EQ(c->GetExtensionEnabled(kml.Get(), nullptr), E_INVALIDARG);
  ComPtr<IStringList> names;
  ASSERT_EQ(c->get_ExtensionNames(names.Put()), S_OK);
  // KmlServer is listed although it is not enabled, and asking for the lower case name added no
  // entry: two names were set, two are listed.
  EXPECT_EQ(Entries(names.Get()).size(), 2u);
}

// Follows the reference counts of two sets to show that the configuration keeps one reference to
// the set it holds and gives it back when the set is replaced or cleared.
TEST(MeridonServerObjectConfiguration, ExtensionSetsAreHeldNotCopied) {
  ComPtr<Configuration> c = NewConfiguration();
  const Bstr name(u"FeatureServer");
  ComPtr<IPropertySet> first = NewPropertySet();
  ComPtr<IPropertySet> second = NewPropertySet();
  // Release returns the new count, so a matched AddRef and Release reads the current count without
  // changing it.
  const auto references = [](IPropertySet* set) {
    set->AddRef();
    return set->Release();
  };
  const ULONG alone = references(first.Get());
  ASSERT_EQ(c->SetExtensionProperties(name.Get(), first.Get()), S_OK);
  // Setting the same set twice must not add a second reference: the count stays at alone + 1, and
  // replacing the set brings it back to alone.
  ASSERT_EQ(c->SetExtensionProperties(name.Get(), first.Get()), S_OK);
  EXPECT_EQ(references(first.Get()), alone + 1);
  ASSERT_EQ(c->SetExtensionProperties(name.Get(), second.Get()), S_OK);
  EXPECT_EQ(references(first.Get()), alone);

  ComPtr<IStringList> names;
  ASSERT_EQ(c->get_ExtensionNames(names.Put()), S_OK);
  // The name list follows the enabled flags. A name that has just a property set does not appear
  // in it, so the list cannot be used to find all stored sets.
  EXPECT_TRUE(Entries(names.Get()).empty());
  ComPtr<IPropertySet> held;
  ASSERT_EQ(c->GetExtensionProperties(name.Get(), held.Put()), S_OK);
  EXPECT_EQ(held.Get(), second.Get());
  const Bstr absent(u"KmlServer");
  EXPECT_EQ(c->GetExtensionInfo(absent.Get(), held.Put()), S_FALSE);
  EXPECT_FALSE(held);
  EXPECT_EQ(c->SetExtensionInfo(name.Get(), nullptr), E_POINTER);
  EXPECT_EQ(c->GetExtensionProperties(nullptr, held.Put()), E_INVALIDARG);

  ASSERT_EQ(Impl(c)->ClearExtensions(), S_OK);
  EXPECT_EQ(c->GetExtensionProperties(name.Get(), held.Put()), S_FALSE);
  // The earlier lookups left held empty, so the last extra reference was the configuration's own,
  // and ClearExtensions has released it.
  EXPECT_EQ(references(second.Get()), alone);
}

TEST(MeridonServerObjectConfiguration, DatasetsAreACopyOfTheCallersList) {
  ComPtr<Configuration> c = NewConfiguration();
  ComPtr<IStringList> list = NewStringList({u"roads", u"rivers"});
  ASSERT_EQ(c->put_Datasets(list.Get()), S_OK);
  const Bstr later(u"parcels");
  // The caller's list is changed after the put; the configuration still shows two entries, so it
  // copied the list instead of holding it.
  ASSERT_EQ(list->Add(later.Get()), S_OK);
  ComPtr<IStringList> held;
  ASSERT_EQ(c->get_Datasets(held.Put()), S_OK);
  EXPECT_NE(held.Get(), list.Get());
  EXPECT_EQ(Entries(held.Get()), (std::vector<std::u16string>{u"roads", u"rivers"}));
  EXPECT_EQ(c->put_Datasets(nullptr), E_POINTER);

  ComPtr<IUnknown> copy;
  // The stream copy helper refuses a configuration and leaves the result null; copies have to be
  // made with Clone.
  EXPECT_EQ(ltv::CopyObjectViaStream(c.Get(), copy.Put()), E_INVALIDARG);
  EXPECT_FALSE(copy);
}

// Sets non-default values, clones, and then writes into the clone's sets to see whether the
// original changes. Extension sets are shared, properties and datasets are separate copies, and
// the marks and the internal flag are not carried over.
TEST(MeridonServerObjectConfiguration, CloneSharesExtensionSetsButCopiesTheOthers) {
  ComPtr<Configuration> c = NewConfiguration();
  const Bstr feature(u"FeatureServer");
  const Bstr typeName(u"MapServer");
  ASSERT_EQ(c->put_TypeName(typeName.Get()), S_OK);
  // Isolation comes before the instance count: under isolation 0 the 4 would become 1, and
  // put_Isolation(1) afterwards would make it 8. Reading 4 from the clone thus shows that the
  // count was copied and not derived again.
  ASSERT_EQ(c->put_Isolation(1), S_OK);
  ASSERT_EQ(c->put_InstancesPerContainer(4), S_OK);
  ComPtr<IPropertySet> extension = NewPropertySet();
  ASSERT_EQ(c->SetExtensionProperties(feature.Get(), extension.Get()), S_OK);
  ASSERT_EQ(c->SetExtensionEnabled(feature.Get(), VARIANT_TRUE), S_OK);
  ComPtr<IPropertySet> properties;
  ASSERT_EQ(c->get_Properties(properties.Put()), S_OK);
  SetText(properties.Get(), u"MaxRecordCount", u"1000");
  // Sets the information mark on the original, so the clear mark found on the clone below is a
  // result of Clone and not just the start value.
  ASSERT_EQ(c->put_Info(NewPropertySet().Get()), S_OK);
  ASSERT_EQ(Impl(c)->put_InternalFlag(VARIANT_TRUE), S_OK);
  ASSERT_EQ(c->put_Datasets(NewStringList({u"roads"}).Get()), S_OK);

  ComPtr<IClone> copy;
  ASSERT_EQ(c.TryAs<IClone>()->Clone(copy.Put()), S_OK);
  ComPtr<Configuration> cloned = copy.TryAs<Configuration>();
  ASSERT_TRUE(cloned);
  EXPECT_EQ(IsModified(cloned), VARIANT_FALSE);
  VARIANT_BOOL flag = VARIANT_TRUE;
  ASSERT_EQ(Impl(cloned)->get_IsInfoModified(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  ASSERT_EQ(Impl(cloned)->get_InternalFlag(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  EXPECT_EQ(Value(cloned, &Configuration::get_InstancesPerContainer), 4);
  ASSERT_EQ(cloned->GetExtensionEnabled(feature.Get(), &flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);

  ComPtr<IStringList> datasets;
  ComPtr<IStringList> clonedDatasets;
  ASSERT_EQ(c->get_Datasets(datasets.Put()), S_OK);
  ASSERT_EQ(cloned->get_Datasets(clonedDatasets.Put()), S_OK);
  EXPECT_NE(clonedDatasets.Get(), datasets.Get());
  EXPECT_EQ(Entries(clonedDatasets.Get()), std::vector<std::u16string>{u"roads"});

  ComPtr<IPropertySet> clonedExtension;
  ASSERT_EQ(cloned->GetExtensionProperties(feature.Get(), clonedExtension.Put()), S_OK);
  // Written through the clone and read through the original: both hold the same extension set, so
  // changing a clone's extension properties changes the source too.
  SetText(clonedExtension.Get(), u"maxRecords", u"50");
  EXPECT_EQ(TextOf(extension.Get(), u"maxRecords"), u"50");
  ComPtr<IPropertySet> clonedProperties;
  ASSERT_EQ(cloned->get_Properties(clonedProperties.Put()), S_OK);
  EXPECT_EQ(TextOf(clonedProperties.Get(), u"MaxRecordCount"), u"1000");
  // The same trial on the general properties gives the other result: the clone reads 5 from now on
  // while the original keeps 1000.
  SetText(clonedProperties.Get(), u"MaxRecordCount", u"5");
  EXPECT_EQ(TextOf(properties.Get(), u"MaxRecordCount"), u"1000");
  EXPECT_EQ(c.TryAs<IClone>()->Clone(nullptr), E_POINTER);
}

// The target knows just B. Assign therefore skips A, although the source has both a set and a flag
// for it, and refreshes B: the contents of its set come from the source and its flag turns from
// false to true.
TEST(MeridonServerObjectConfiguration, AssignRefreshesOnlyTheExtensionsItRecords) {
  ComPtr<Configuration> source = NewConfiguration();
  ComPtr<Configuration> target = NewConfiguration();
  const Bstr a(u"A");
  const Bstr b(u"B");
  ComPtr<IPropertySet> sourceA = NewPropertySet();
  ComPtr<IPropertySet> sourceB = NewPropertySet();
  SetText(sourceB.Get(), u"fromSource", u"yes");
  ASSERT_EQ(source->SetExtensionProperties(a.Get(), sourceA.Get()), S_OK);
  ASSERT_EQ(source->SetExtensionEnabled(a.Get(), VARIANT_TRUE), S_OK);
  ASSERT_EQ(source->SetExtensionProperties(b.Get(), sourceB.Get()), S_OK);
  ASSERT_EQ(source->SetExtensionEnabled(b.Get(), VARIANT_TRUE), S_OK);
  ComPtr<IPropertySet> targetB = NewPropertySet();
  ASSERT_EQ(target->SetExtensionProperties(b.Get(), targetB.Get()), S_OK);
  ASSERT_EQ(target->SetExtensionEnabled(b.Get(), VARIANT_FALSE), S_OK);
  ComPtr<IStringList> datasets = NewStringList({u"roads"});
  ASSERT_EQ(source->put_Datasets(datasets.Get()), S_OK);
  const Bstr cluster(u"east");
  ASSERT_EQ(source->put_TargetCluster(cluster.Get()), S_OK);

  ASSERT_EQ(target.TryAs<IClone>()->Assign(source.TryAs<IClone>().Get()), S_OK);
  VARIANT_BOOL enabled = VARIANT_FALSE;
  ASSERT_EQ(target->GetExtensionEnabled(a.Get(), &enabled), S_OK);
  EXPECT_EQ(enabled, VARIANT_FALSE);
  ComPtr<IPropertySet> held;
  EXPECT_EQ(target->GetExtensionProperties(a.Get(), held.Put()), S_FALSE);
  ASSERT_EQ(target->GetExtensionProperties(b.Get(), held.Put()), S_OK);
  // The target's set object stays in place and is filled with the source's contents, so pointers
  // to it that were handed out earlier see the new values.
  EXPECT_EQ(held.Get(), targetB.Get());
  EXPECT_EQ(TextOf(targetB.Get(), u"fromSource"), u"yes");
  ASSERT_EQ(target->GetExtensionEnabled(b.Get(), &enabled), S_OK);
  EXPECT_EQ(enabled, VARIANT_TRUE);
  // Assign holds the source's own list; Clone would copy it.
  ComPtr<IStringList> sourceList;
  ComPtr<IStringList> targetList;
  ASSERT_EQ(source->get_Datasets(sourceList.Put()), S_OK);
  ASSERT_EQ(target->get_Datasets(targetList.Put()), S_OK);
  // With a shared list, an entry added through either configuration would show in both, unlike
  // after put_Datasets or Clone, which make a copy.
  EXPECT_EQ(sourceList.Get(), targetList.Get());
  Bstr text;
  ASSERT_EQ(target->get_TargetCluster(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"east");
  EXPECT_EQ(IsModified(target), VARIANT_TRUE);

  // A property set also answers IClone, so it reaches the check for the kind of object and is
  // refused with E_INVALIDARG; a null source gives E_POINTER.
  ComPtr<IClone> notAConfiguration = NewPropertySet().TryAs<IClone>();
  EXPECT_EQ(target.TryAs<IClone>()->Assign(notAConfiguration.Get()), E_INVALIDARG);
  EXPECT_EQ(target.TryAs<IClone>()->Assign(nullptr), E_POINTER);
}

// The internal flag is taken over for a source of type searchserver and left at VARIANT_FALSE for
// a MapServer, with no error to tell the caller.
TEST(MeridonServerObjectConfiguration, AssignTakesTheInternalFlagOnlyForSearchServices) {
  for (const char16_t* type : {u"searchserver", u"MapServer"}) {
    // The trace uses plain narrow words because a narrow stream does not print char16_t text as
    // characters. The first letter of the type tells the two cases apart, here and in the expected
    // value below.
    SCOPED_TRACE(testing::Message() << (type[0] == u's' ? "search" : "map"));
    ComPtr<Configuration> source = NewConfiguration();
    const Bstr typeName(type);
    ASSERT_EQ(source->put_TypeName(typeName.Get()), S_OK);
    ASSERT_EQ(Impl(source)->put_InternalFlag(VARIANT_TRUE), S_OK);
    ComPtr<Configuration> target = NewConfiguration();
    ASSERT_EQ(target.TryAs<IClone>()->Assign(source.TryAs<IClone>().Get()), S_OK);
    VARIANT_BOOL flag = VARIANT_FALSE;
    ASSERT_EQ(Impl(target)->get_InternalFlag(&flag), S_OK);
    EXPECT_EQ(flag, type[0] == u's' ? VARIANT_TRUE : VARIANT_FALSE);
  }
}

// Both comparisons answer E_NOTIMPL even for an object compared with itself, so callers cannot use
// them to detect changes.
TEST(MeridonServerObjectConfiguration, ComparisonIsNotImplemented) {
  ComPtr<IClone> c = NewConfiguration().TryAs<IClone>();
  VARIANT_BOOL answer = VARIANT_FALSE;
  EXPECT_EQ(c->IsEqual(c.Get(), &answer), E_NOTIMPL);
  EXPECT_EQ(c->IsIdentical(c.Get(), &answer), E_NOTIMPL);
}

}  // namespace
