// Spatial data server list entries and run state: defaults, checks, the extension table and
// filling an entry from a configuration.
#include <gtest/gtest.h>

#include <string>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IServerObjectConfiguration5.h"
#include "LTVClient/model/IServerObjectConfigurationInfo2.h"
#include "LTVClient/model/IServerObjectConfigurationInfoImpl.h"
#include "LTVClient/model/IServerObjectConfigurationStatus.h"
#include "LTVClient/model/IServerObjectConfigurationStatusImpl.h"
#include "LTVClient/vdpadmin/IVDPServerObjectConfiguration.h"
#include "LTVClient/vdpadmin/IVDPServerObjectConfigurationInfo.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/model/ValueTestSupport.h"

namespace {

using ltv::Bstr;
using ltv::ComPtr;
using namespace ltv::test;

// Each call creates a separate entry by class id, so nothing set in one test shows in another. The
// other interfaces are reached with TryAs on the result and act on the same object.
ComPtr<IVDPServerObjectConfigurationInfo> NewEntry() {
  return CreateByClsid<IVDPServerObjectConfigurationInfo>(CLSID_VDPServerObjectConfigurationInfo);
}

TEST(VDPServerObjectConfigurationInfo, NewEntryDefaults) {
  ComPtr<IVDPServerObjectConfigurationInfo> entry = NewEntry();
  ASSERT_TRUE(entry);
  ComPtr<IServerObjectConfigurationInfo2> info = entry.TryAs<IServerObjectConfigurationInfo2>();
  ASSERT_TRUE(info);
  EXPECT_TRUE(entry.TryAs<IServerObjectConfigurationInfo>());
  // An entry that has not been filled reports 0 records, whereas a new service configuration
  // reports 1000. The two defaults are independent.
  EXPECT_EQ(ValueOf(entry.Get(), &IVDPServerObjectConfigurationInfo::get_MaxRecordCount), 0);
  EXPECT_EQ(ValueOf(entry.Get(), &IVDPServerObjectConfigurationInfo::get_AllowGeometryUpdates),
            VARIANT_TRUE);
  EXPECT_EQ(ValueOf(info.Get(), &IServerObjectConfigurationInfo::get_IsPooled), VARIANT_FALSE);
  ComPtr<IUnknown> held;
  // get_Info and get_AuxObject return S_OK and a null pointer when nothing was set, so a caller
  // must test the pointer and not just the result code.
  ASSERT_EQ(info->get_Info(held.Put()), S_OK);
  EXPECT_FALSE(held);
  ASSERT_EQ(info->get_AuxObject(held.Put()), S_OK);
  EXPECT_FALSE(held);
  EXPECT_EQ(TextOf(entry.TryAs<IServerObjectConfigurationInfoImpl>().Get(),
                   &IServerObjectConfigurationInfoImpl::get_URL),
            u"");
  const Bstr never(u"FeatureServer");
  // A name that was not recorded gives S_FALSE, which SUCCEEDED accepts, with the output null.
  // Only a comparison with S_OK tells a found entry from a missing one.
  EXPECT_EQ(info->GetExtensionInfo(never.Get(), held.Put()), S_FALSE);
  EXPECT_FALSE(held);
  EXPECT_EQ(info->GetExtensionInfo(never.Get(), nullptr), E_INVALIDARG);
}

TEST(VDPServerObjectConfigurationInfo, ChecksAndTheFirstExtensionInfoStays) {
  ComPtr<IVDPServerObjectConfigurationInfo> entry = NewEntry();
  // 121 characters is one more than the longest name the configuration test sees accepted. A text
  // that is too long gives E_INVALIDARG, while null gives E_POINTER.
  const Bstr tooLong(std::u16string(121, u'n'));
  EXPECT_EQ(entry->put_Name(tooLong.Get()), E_INVALIDARG);
  EXPECT_EQ(entry->put_Name(nullptr), E_POINTER);
  EXPECT_EQ(entry->put_TypeName(tooLong.Get()), E_INVALIDARG);
  EXPECT_EQ(entry->put_Properties(nullptr), E_POINTER);
  EXPECT_EQ(entry->put_Info(nullptr), E_POINTER);
  ComPtr<IPropertySet> properties = NewPropertySet();
  ASSERT_EQ(entry->put_Properties(properties.Get()), S_OK);
  ComPtr<IUnknown> held;
  ASSERT_EQ(entry.TryAs<IServerObjectConfigurationInfo2>()->get_AuxObject(held.Put()), S_OK);
  // What put_Properties stores comes back through get_AuxObject as the same object. Both sides are
  // compared as IUnknown because COM promises a stable pointer for an object's identity only on
  // that interface.
  EXPECT_EQ(held.Get(), properties.TryAs<IUnknown>().Get());

  const Bstr name(u"FeatureServer");
  const Bstr lower(u"featureserver");
  ComPtr<IPropertySet> first = NewPropertySet();
  ComPtr<IPropertySet> second = NewPropertySet();
  EXPECT_EQ(entry->SetExtensionInfo(name.Get(), first.Get()), S_OK);
  // The second set for a name returns S_OK although it changes nothing, so the result code does
  // not tell the caller that the new information was dropped.
  EXPECT_EQ(entry->SetExtensionInfo(name.Get(), second.Get()), S_OK);
  // The table tells names apart by case, so this adds a second row. The configuration's extension
  // switch, by contrast, accepts the same lowercase spelling.
  EXPECT_EQ(entry->SetExtensionInfo(lower.Get(), second.Get()), S_OK);
  EXPECT_EQ(entry->SetExtensionInfo(name.Get(), nullptr), E_INVALIDARG);
  ComPtr<IServerObjectConfigurationInfo2> info = entry.TryAs<IServerObjectConfigurationInfo2>();
  ASSERT_EQ(info->GetExtensionInfo(name.Get(), held.Put()), S_OK);
  EXPECT_EQ(held.Get(), first.TryAs<IUnknown>().Get());
  ASSERT_EQ(info->GetExtensionInfo(lower.Get(), held.Put()), S_OK);
  EXPECT_EQ(held.Get(), second.TryAs<IUnknown>().Get());
}

TEST(VDPServerObjectConfigurationInfo, FillsFromAConfigurationAndTheCatalog) {
  // Locals are destroyed in reverse order, so declaring this first keeps it alive until the
  // configurations and entries below have been released.
  TestInstallation installation;
  ComPtr<IServerObjectConfiguration5> configuration =
      CreateByClsid<IServerObjectConfiguration5>(CLSID_MeridonServerObjectConfiguration);
  const Bstr name(u"Roads");
  const Bstr type(u"MapServer");
  const Bstr feature(u"FeatureServer");
  const Bstr kml(u"KmlServer");
  ASSERT_EQ(configuration->put_Name(name.Get()), S_OK);
  ASSERT_EQ(configuration->put_TypeName(type.Get()), S_OK);
  ComPtr<IPropertySet> featureInfo = NewPropertySet();
  // FeatureServer alone gets information. KmlServer is left without any so that the lookup further
  // down can show it was skipped.
  ASSERT_EQ(configuration->SetExtensionInfo(feature.Get(), featureInfo.Get()), S_OK);

  ComPtr<IVDPServerObjectConfigurationInfo> entry = NewEntry();
  ASSERT_EQ(entry->SetFromConfiguration(configuration.Get()), S_OK);
  ComPtr<IServerObjectConfigurationInfo2> info = entry.TryAs<IServerObjectConfigurationInfo2>();
  EXPECT_EQ(TextOf(info.Get(), &IServerObjectConfigurationInfo::get_Name), u"Roads");
  ComPtr<IUnknown> held;
  ASSERT_EQ(info->GetExtensionInfo(feature.Get(), held.Put()), S_OK);
  // The entry holds the configuration's own information object rather than a copy of it, so a
  // change to that object shows in both.
  EXPECT_EQ(held.Get(), featureInfo.TryAs<IUnknown>().Get());
  // An extension without information is not recorded.
  EXPECT_EQ(info->GetExtensionInfo(kml.Get(), held.Put()), S_FALSE);
  EXPECT_EQ(entry->SetFromConfiguration(nullptr), E_INVALIDARG);

  // A feature service configuration refuses extension information: the table stays empty.
  ComPtr<IServerObjectConfiguration> vdp =
      CreateByClsid<IServerObjectConfiguration>(CLSID_VDPServerObjectConfiguration);
  ASSERT_EQ(vdp->put_Name(name.Get()), S_OK);
  ASSERT_EQ(vdp->put_TypeName(type.Get()), S_OK);
  ComPtr<IVDPServerObjectConfigurationInfo> fresh = NewEntry();
  // The configuration answers GetExtensionInfo with E_NOTIMPL, and filling the entry must still
  // succeed. Passing that code on would make these services impossible to list.
  ASSERT_EQ(fresh->SetFromConfiguration(vdp.Get()), S_OK);
  EXPECT_EQ(
      fresh.TryAs<IServerObjectConfigurationInfo2>()->GetExtensionInfo(feature.Get(), held.Put()),
      S_FALSE);
}

TEST(VDPServerObjectConfigurationStatus, StartsAtZeroAndStoresUnchecked) {
  auto status =
      CreateByClsid<IServerObjectConfigurationStatus>(CLSID_VDPServerObjectConfigurationStatus);
  ASSERT_TRUE(status);
  EXPECT_EQ(ValueOf(status.Get(), &IServerObjectConfigurationStatus::get_Status), 0);
  EXPECT_EQ(ValueOf(status.Get(), &IServerObjectConfigurationStatus::get_AuxValue1), 0);
  EXPECT_EQ(ValueOf(status.Get(), &IServerObjectConfigurationStatus::get_AuxValue2), 0);
  // The setters are called on the Impl interface and the getters on the plain one. Both belong to
  // one object, so the values written here are read back through status.
  ComPtr<IServerObjectConfigurationStatusImpl> impl =
      status.TryAs<IServerObjectConfigurationStatusImpl>();
  ASSERT_EQ(impl->put_Status(2), S_OK);
  // A negative number is stored as it is, with no range check on the way in.
  ASSERT_EQ(impl->put_AuxValue2(-4), S_OK);
  EXPECT_EQ(ValueOf(status.Get(), &IServerObjectConfigurationStatus::get_Status), 2);
  EXPECT_EQ(ValueOf(status.Get(), &IServerObjectConfigurationStatus::get_AuxValue2), -4);
  EXPECT_EQ(status->get_Status(nullptr), E_POINTER);
}

}  // namespace
