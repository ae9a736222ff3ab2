// Service list entries and service status: defaults, checks and filling from a configuration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonServerObjectConfigurationInfo.h"
#include "LTVClient/model/IServerObjectConfiguration5.h"
#include "LTVClient/model/IServerObjectConfigurationInfo2.h"
#include "LTVClient/model/IServerObjectConfigurationInfoImpl.h"
#include "LTVClient/model/IServerObjectConfigurationStatus.h"
#include "LTVClient/model/IServerObjectConfigurationStatusImpl.h"
#include "support/LibraryClasses.h"
#include "tests/model/ModelTestSupport.h"

namespace {

using ltv::Bstr;
using ltv::ComPtr;
using namespace ltv::test;

// Checks the entry of a service list and the status object beside it, both created by class id and
// reached through COM interfaces. An entry starts empty and is filled either by single setters or
// in one go by InitFromConfiguration; the results are read back through other interfaces of the
// same object, obtained with TryAs. The fill tests share a fixture that prepares a named, unpooled
// configuration, and each of them sets the service type before filling, since the type decides
// which extension types are recorded.
ComPtr<IMeridonServerObjectConfigurationInfo> NewEntry() {
  return CreateByClsid<IMeridonServerObjectConfigurationInfo>(
      CLSID_MeridonServerObjectConfigurationInfo);
}

TEST(MeridonServerObjectConfigurationInfo, NewEntryIsEmpty) {
  ComPtr<IMeridonServerObjectConfigurationInfo> entry = NewEntry();
  ASSERT_TRUE(entry);
  ComPtr<IServerObjectConfigurationInfo2> info = entry.TryAs<IServerObjectConfigurationInfo2>();
  ASSERT_TRUE(info);
  EXPECT_TRUE(entry.TryAs<IServerObjectConfigurationInfo>());
  EXPECT_TRUE(entry.TryAs<IServerObjectConfigurationInfoImpl>());
  Bstr text;
  ASSERT_EQ(info->get_Name(text.Put()), S_OK);
  // COM callers often take a null BSTR for empty text, so the pointer is checked apart from the
  // length: an unset name has to come back as an allocated string of length zero.
  ASSERT_NE(text.Get(), nullptr);
  EXPECT_TRUE(text.Empty());
  // The opposite of the expected answer is preset, so a get_IsPooled that returns S_OK without
  // writing would be noticed.
  VARIANT_BOOL flag = VARIANT_TRUE;
  ASSERT_EQ(info->get_IsPooled(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  ASSERT_EQ(entry->get_HasStatus(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  LONG value = -1;
  for (auto getter : {&IMeridonServerObjectConfigurationInfo::get_RealTimeState,
                      &IMeridonServerObjectConfigurationInfo::get_ConfiguredState,
                      &IMeridonServerObjectConfigurationInfo::get_BusyInstances,
                      &IMeridonServerObjectConfigurationInfo::get_FreeInstances}) {
    // The inner parentheses are needed because a call binds tighter than the member pointer
    // operator.
    ASSERT_EQ(((*entry).*getter)(&value), S_OK);
    EXPECT_EQ(value, 0);
  }
  ComPtr<IUnknown> object;
  // An empty object slot is no error: the getter answers S_OK and hands out null, so callers have
  // to test the pointer and not just the result.
  EXPECT_EQ(info->get_Info(object.Put()), S_OK);
  EXPECT_FALSE(object);
  EXPECT_EQ(info->get_AuxObject(object.Put()), S_OK);
  EXPECT_FALSE(object);
  const Bstr name(u"FeatureServer");
  // A name that was not recorded gives S_FALSE, which passes SUCCEEDED; a null name or a null
  // result pointer gives E_INVALIDARG.
  EXPECT_EQ(info->GetExtensionInfo(name.Get(), object.Put()), S_FALSE);
  EXPECT_EQ(info->GetExtensionInfo(nullptr, object.Put()), E_INVALIDARG);
  EXPECT_EQ(info->GetExtensionInfo(name.Get(), nullptr), E_INVALIDARG);
}

TEST(MeridonServerObjectConfigurationInfo, NameChecksAndTheFirstExtensionSetStays) {
  ComPtr<IMeridonServerObjectConfigurationInfo> entry = NewEntry();
  // The two lengths sit on either side of the limit: 120 characters are accepted, 121 are refused.
  const Bstr longest(std::u16string(120, u'n'));
  const Bstr tooLong(std::u16string(121, u'n'));
  const Bstr empty(u"");
  EXPECT_EQ(entry->put_Name(longest.Get()), S_OK);
  EXPECT_EQ(entry->put_Name(tooLong.Get()), E_INVALIDARG);
  EXPECT_EQ(entry->put_Name(empty.Get()), E_INVALIDARG);
  // Null and empty text are told apart: null gives E_POINTER, while an empty name gives
  // E_INVALIDARG like one that is too long.
  EXPECT_EQ(entry->put_Name(nullptr), E_POINTER);
  EXPECT_EQ(entry->put_Info(nullptr), E_POINTER);
  EXPECT_EQ(entry->put_AuxObject(nullptr), E_POINTER);

  const Bstr name(u"FeatureServer");
  ComPtr<IPropertySet> first = NewPropertySet();
  ComPtr<IPropertySet> second = NewPropertySet();
  EXPECT_EQ(entry->AddExtensionInfo(name.Get(), first.Get()), S_OK);
  // Adding under a name already present reports S_OK although the new set is dropped, so the
  // result does not tell a caller whether its set was taken.
  EXPECT_EQ(entry->AddExtensionInfo(name.Get(), second.Get()), S_OK);
  EXPECT_EQ(entry->AddExtensionInfo(name.Get(), nullptr), E_INVALIDARG);
  ComPtr<IUnknown> held;
  ASSERT_EQ(
      entry.TryAs<IServerObjectConfigurationInfo2>()->GetExtensionInfo(name.Get(), held.Put()),
      S_OK);
  // COM guarantees a stable pointer per object just for IUnknown, so both sides are compared as
  // IUnknown to show that the entry holds the first set itself.
  EXPECT_EQ(held.Get(), first.TryAs<IUnknown>().Get());

  const Bstr url(u"https://site.example.test/server/rest/services/Roads/MapServer");
  ASSERT_EQ(entry.TryAs<IServerObjectConfigurationInfoImpl>()->put_URL(url.Get()), S_OK);
  Bstr text;
  ASSERT_EQ(entry.TryAs<IServerObjectConfigurationInfoImpl>()->get_URL(text.Put()), S_OK);
  EXPECT_EQ(text.View(), url.View());
}

// Entries filled from a configuration read the catalog of the test installation.
class InitFromConfigurationTest : public ::testing::Test {
 protected:
  // A failed ASSERT here makes GoogleTest skip the test body, so the tests can use m_configuration
  // without checking it again.
  void SetUp() override {
    m_configuration =
        CreateByClsid<IServerObjectConfiguration5>(CLSID_MeridonServerObjectConfiguration);
    const Bstr name(u"Roads");
    ASSERT_EQ(m_configuration->put_Name(name.Get()), S_OK);
    ASSERT_EQ(m_configuration->put_IsPooled(VARIANT_FALSE), S_OK);
  }
  // ASSERT_EQ returns from the function it stands in, which is why this helper returns void; on
  // failure it does not stop the calling test by itself.
  void SetType(const char16_t* type) {
    const Bstr typeName(type);
    ASSERT_EQ(m_configuration->put_TypeName(typeName.Get()), S_OK);
  }

  // Declared before the configuration, so the installation is set up first and torn down last,
  // after the configuration has been released.
  TestInstallation m_install;
  ComPtr<IServerObjectConfiguration5> m_configuration;
};

// Traces three outcomes for a MapServer: FeatureServer has a set and returns it, KmlServer belongs
// to the type but has no set and gives S_OK with null, and WPSServer is not recorded and gives
// S_FALSE.
TEST_F(InitFromConfigurationTest, RecordsTheExtensionTypesOfTheServiceType) {
  SetType(u"MapServer");
  const Bstr feature(u"FeatureServer");
  const Bstr kml(u"KmlServer");
  ComPtr<IPropertySet> featureInfo = NewPropertySet();
  ASSERT_EQ(m_configuration->SetExtensionInfo(feature.Get(), featureInfo.Get()), S_OK);
  ComPtr<IMeridonServerObjectConfigurationInfo> entry = NewEntry();
  ASSERT_EQ(entry->InitFromConfiguration(m_configuration.Get()), S_OK);

  ComPtr<IServerObjectConfigurationInfo2> info = entry.TryAs<IServerObjectConfigurationInfo2>();
  Bstr text;
  ASSERT_EQ(info->get_Name(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"Roads");
  VARIANT_BOOL pooled = VARIANT_TRUE;
  ASSERT_EQ(info->get_IsPooled(&pooled), S_OK);
  EXPECT_EQ(pooled, VARIANT_FALSE);
  ComPtr<IUnknown> held;
  ASSERT_EQ(info->get_Info(held.Put()), S_OK);
  ComPtr<IPropertySet> configurationInfo;
  ASSERT_EQ(m_configuration->get_Info(configurationInfo.Put()), S_OK);
  // The entry holds the configuration's own information set and not a copy, so later changes to
  // that set show through the entry as well.
  EXPECT_EQ(held.Get(), configurationInfo.TryAs<IUnknown>().Get());

  ASSERT_EQ(info->GetExtensionInfo(feature.Get(), held.Put()), S_OK);
  EXPECT_EQ(held.Get(), featureInfo.TryAs<IUnknown>().Get());
  ASSERT_EQ(info->GetExtensionInfo(kml.Get(), held.Put()), S_OK);
  EXPECT_FALSE(held);
  const Bstr foreign(u"WPSServer");
  EXPECT_EQ(info->GetExtensionInfo(foreign.Get(), held.Put()), S_FALSE);

  // A second fill keeps what the first recorded.
  ComPtr<IPropertySet> later = NewPropertySet();
  ASSERT_EQ(m_configuration->SetExtensionInfo(kml.Get(), later.Get()), S_OK);
  // KmlServer was recorded with null by the first fill, and that null counts as recorded: the set
  // given to the configuration in between does not replace it.
  ASSERT_EQ(entry->InitFromConfiguration(m_configuration.Get()), S_OK);
  ASSERT_EQ(info->GetExtensionInfo(kml.Get(), held.Put()), S_OK);
  EXPECT_FALSE(held);
}

// A failed fill is not rolled back. The type name and the information set are taken over before
// the extension types are looked up, so after E_FAIL the entry is partly filled and must not be
// treated as untouched.
TEST_F(InitFromConfigurationTest, TypeWithoutExtensionListFailsAfterTheTexts) {
  SetType(u"GeocodeServer");
  ComPtr<IMeridonServerObjectConfigurationInfo> entry = NewEntry();
  EXPECT_EQ(entry->InitFromConfiguration(m_configuration.Get()), E_FAIL);
  ComPtr<IServerObjectConfigurationInfo2> info = entry.TryAs<IServerObjectConfigurationInfo2>();
  Bstr text;
  ASSERT_EQ(info->get_TypeName(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"GeocodeServer");
  ComPtr<IUnknown> held;
  ASSERT_EQ(info->get_Info(held.Put()), S_OK);
  EXPECT_TRUE(held);
  // A null configuration is refused with E_INVALIDARG, unlike the setters of the entry, which
  // answer null with E_POINTER.
  EXPECT_EQ(entry->InitFromConfiguration(nullptr), E_INVALIDARG);
}

// The status is written through the Impl interface and read through the public one; reading back 2
// shows that both work on the same stored value.
TEST(MeridonServerObjectConfigurationStatus, StartsAtZeroAndKeepsWhatIsSet) {
  ComPtr<IServerObjectConfigurationStatus> status =
      CreateByClsid<IServerObjectConfigurationStatus>(CLSID_MeridonServerObjectConfigurationStatus);
  ASSERT_TRUE(status);
  LONG value = -1;
  for (auto getter : {&IServerObjectConfigurationStatus::get_AuxValue1,
                      &IServerObjectConfigurationStatus::get_AuxValue2,
                      &IServerObjectConfigurationStatus::get_Status}) {
    ASSERT_EQ(((*status).*getter)(&value), S_OK);
    EXPECT_EQ(value, 0);
  }
  ComPtr<IServerObjectConfigurationStatusImpl> impl =
      status.TryAs<IServerObjectConfigurationStatusImpl>();
  ASSERT_TRUE(impl);
  ASSERT_EQ(impl->put_Status(2), S_OK);
  ASSERT_EQ(status->get_Status(&value), S_OK);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(status->get_Status(nullptr), E_POINTER);
}

}  // namespace
