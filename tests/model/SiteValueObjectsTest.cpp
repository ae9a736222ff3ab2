// Site value objects: start values, the text-list setters and the held references.
#include <gtest/gtest.h>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonCluster.h"
#include "LTVClient/model/IMeridonClusterProtocol.h"
#include "LTVClient/model/IMeridonDataSpaceItem.h"
#include "LTVClient/model/IMeridonDataStoreConfiguration.h"
#include "LTVClient/model/IMeridonIndexingStatus.h"
#include "LTVClient/model/IMeridonServerConfigStore.h"
#include "LTVClient/model/IMeridonServerLogSettings.h"
#include "LTVClient/model/IMeridonServicePortalProperties.h"
#include "LTVClient/model/IMeridonServiceStatistics.h"
#include "tests/model/ValueTestSupport.h"

namespace {

using ltv::Bstr;
using ltv::ComPtr;
using namespace ltv::test;
using Texts = std::vector<std::u16string>;

// Checks the site value objects through their COM interfaces alone: each is created by CLSID, read
// in its fresh state, then changed through a setter and read back. Two kinds of property are
// covered. Text lists go in as enumerators and are compared after draining the enumerator the
// getter returns, while object references must come back as the very pointer that was put. The
// reading helpers expect S_OK themselves, so a comparison here also checks that the getter
// succeeded.
TEST(SiteValueObjects, StartValues) {
  auto logs = CreateByClsid<IMeridonServerLogSettings>(CLSID_MeridonServerLogSettings);
  ASSERT_TRUE(logs);
  EXPECT_EQ(ValueOf(logs.Get(), &IMeridonServerLogSettings::get_LogLevel), 3);
  EXPECT_EQ(TextOf(logs.Get(), &IMeridonServerLogSettings::get_LogDir), u"");
  EXPECT_EQ(ValueOf(logs.Get(), &IMeridonServerLogSettings::get_MaxFileSize), 10);
  EXPECT_EQ(ValueOf(logs.Get(), &IMeridonServerLogSettings::get_MaxLogFileAge), 90);
  EXPECT_EQ(ValueOf(logs.Get(), &IMeridonServerLogSettings::get_AuxValue), 1000);

  auto protocol = CreateByClsid<IMeridonClusterProtocol>(CLSID_MeridonClusterProtocol);
  ASSERT_TRUE(protocol);
  EXPECT_EQ(ValueOf(protocol.Get(), &IMeridonClusterProtocol::get_Type), 0);
  // The ports start at -1, which is no valid port number, so a port not yet set differs from port
  // 0.
  EXPECT_EQ(ValueOf(protocol.Get(), &IMeridonClusterProtocol::get_TcpClusterPort), -1);
  EXPECT_EQ(ValueOf(protocol.Get(), &IMeridonClusterProtocol::get_MulticastPort), -1);

  auto store = CreateByClsid<IMeridonServerConfigStore>(CLSID_MeridonServerConfigStore);
  ASSERT_TRUE(store);
  EXPECT_EQ(ValueOf(store.Get(), &IMeridonServerConfigStore::get_Type), 0);
  auto data = CreateByClsid<IMeridonDataStoreConfiguration>(CLSID_MeridonDataStoreConfiguration);
  ASSERT_TRUE(data);
  EXPECT_EQ(ValueOf(data.Get(), &IMeridonDataStoreConfiguration::get_BlockDataCopy), VARIANT_FALSE);
  auto indexing = CreateByClsid<IMeridonIndexingStatus>(CLSID_MeridonIndexingStatus);
  ASSERT_TRUE(indexing);
  EXPECT_EQ(ValueOf(indexing.Get(), &IMeridonIndexingStatus::get_IsRunning), VARIANT_FALSE);
  EXPECT_EQ(TextOf(indexing.Get(), &IMeridonIndexingStatus::get_NextFullIndexingStartTime), u"");
  auto statistics = CreateByClsid<IMeridonServiceStatistics>(CLSID_MeridonServiceStatistics);
  ASSERT_TRUE(statistics);
  EXPECT_EQ(ValueOf(statistics.Get(), &IMeridonServiceStatistics::get_TotalBusyTime), 0);
  // A missing result pointer is answered with an error code instead of being written through.
  EXPECT_EQ(statistics->get_Busy(nullptr), E_POINTER);
  ASSERT_EQ(statistics->put_Max(8), S_OK);
  EXPECT_EQ(ValueOf(statistics.Get(), &IMeridonServiceStatistics::get_Max), 8);
}

// The setter reads the enumerator up to the first empty text and drops the rest: from "a", "b",
// "", "c" only "a" and "b" are kept.
TEST(MeridonCluster, MachineNamesStopAtAnEmptyTextAndNullEmpties) {
  auto cluster = CreateByClsid<IMeridonCluster>(CLSID_MeridonCluster);
  ASSERT_TRUE(cluster);
  ASSERT_EQ(cluster->put_MachineNames(TextsOf({u"a", u"b", u"", u"c"}).Get()), S_OK);
  ComPtr<IEnumBSTR> names;
  ASSERT_EQ(cluster->get_MachineNames(names.Put()), S_OK);
  EXPECT_EQ(Drain(names.Get()), (Texts{u"a", u"b"}));

  // The enumerator is taken from where it stands.
  ComPtr<IEnumBSTR> partly = TextsOf({u"x", u"y"});
  Bstr skipped;
  // Moves past "x". The setter does not reset the enumerator it is given, so the cluster receives
  // "y" alone.
  partly->Next(skipped.Put());
  ASSERT_EQ(cluster->put_MachineNames(partly.Get()), S_OK);
  ASSERT_EQ(cluster->get_MachineNames(names.Put()), S_OK);
  EXPECT_EQ(Drain(names.Get()), (Texts{u"y"}));

  // Null is a valid argument here and clears the list, unlike put_References of the data space
  // item, which refuses it. Drain copes with a null enumerator as well as an empty one.
  ASSERT_EQ(cluster->put_MachineNames(nullptr), S_OK);
  ASSERT_EQ(cluster->get_MachineNames(names.Put()), S_OK);
  EXPECT_TRUE(Drain(names.Get()).empty());
  // A null name is accepted too and reads back as an empty text.
  ASSERT_EQ(cluster->put_ClusterName(nullptr), S_OK);
  EXPECT_EQ(TextOf(cluster.Get(), &IMeridonCluster::get_ClusterName), u"");
}

TEST(MeridonCluster, HoldsTheProtocolItself) {
  auto cluster = CreateByClsid<IMeridonCluster>(CLSID_MeridonCluster);
  auto protocol = CreateByClsid<IMeridonClusterProtocol>(CLSID_MeridonClusterProtocol);
  ComPtr<IMeridonClusterProtocol> held;
  ASSERT_EQ(cluster->get_ClusterProtocol(held.Put()), S_OK);
  // A reference never set is no error: the getter returns S_OK with a null pointer, so callers
  // have to test the pointer and not just the result code.
  EXPECT_FALSE(held);
  ASSERT_EQ(cluster->put_ClusterProtocol(protocol.Get()), S_OK);
  ASSERT_EQ(cluster->get_ClusterProtocol(held.Put()), S_OK);
  // Comparing pointers shows that the cluster keeps the object and not a copy, so later changes to
  // the protocol are visible through the cluster.
  EXPECT_EQ(held.Get(), protocol.Get());
  // Putting null drops the held protocol and brings back the starting state.
  ASSERT_EQ(cluster->put_ClusterProtocol(nullptr), S_OK);
  ASSERT_EQ(cluster->get_ClusterProtocol(held.Put()), S_OK);
  EXPECT_FALSE(held);
}

TEST(MeridonDataSpaceItem, ReferencesSetterAndTheInfoSet) {
  auto item = CreateByClsid<IMeridonDataSpaceItem>(CLSID_MeridonDataSpaceItem);
  ASSERT_TRUE(item);
  ComPtr<IPropertySet> info;
  ASSERT_EQ(item->get_Info(info.Put()), S_OK);
  // The property set is there from the start, though empty, while the JSON object below is null
  // until there is one. Both getters return S_OK.
  ASSERT_TRUE(info);
  LONG count = -1;
  EXPECT_EQ(info->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0);
  ComPtr<IJsonObject> json;
  ASSERT_EQ(item->get_InfoObject(json.Put()), S_OK);
  EXPECT_FALSE(json);

  // This setter reports S_FALSE when it has stored the list. That passes SUCCEEDED, but a caller
  // comparing with S_OK would take it for a failure.
  EXPECT_EQ(item->put_References(TextsOf({u"svc/a.MapServer", u"svc/b.MapServer"}).Get()), S_FALSE);
  // Null is refused before anything changes: the read that follows still finds both references.
  EXPECT_EQ(item->put_References(nullptr), E_POINTER);
  ComPtr<IEnumBSTR> references;
  ASSERT_EQ(item->get_References(references.Put()), S_OK);
  EXPECT_EQ(Drain(references.Get()), (Texts{u"svc/a.MapServer", u"svc/b.MapServer"}));
  // An empty text is kept: only the end of the enumeration stops the walk.
  EXPECT_EQ(item->put_References(TextsOf({u"", u"c"}).Get()), S_FALSE);
  ASSERT_EQ(item->get_References(references.Put()), S_OK);
  // The new list replaces the old one and is not appended to it. The same input given to
  // put_MachineNames would end at its first text and store nothing.
  EXPECT_EQ(Drain(references.Get()), (Texts{u"", u"c"}));
}

// A portal item collection of the test's own: the properties hold what they are given.
class FakePortalItems final : public ltv::ComObject<FakePortalItems, IMeridonPortalItemRefs> {
 public:
  static constexpr const OLECHAR* kClassName = u"FakePortalItems";
  HRESULT Count(LONG* outCount) override {
    *outCount = 0;
    return S_OK;
  }
  // With a Count of 0 no index is valid, so Element and Remove refuse whatever they are given. Add
  // and Insert report success but store nothing, which keeps Count at 0.
  HRESULT Element(LONG, IMeridonPortalItemRef**) override { return E_INVALIDARG; }
  HRESULT Remove(LONG) override { return E_INVALIDARG; }
  HRESULT RemoveAll() override { return S_OK; }
  HRESULT Add(IMeridonPortalItemRef*) override { return S_OK; }
  HRESULT Insert(LONG, IMeridonPortalItemRef*) override { return S_OK; }

 private:
  // The private destructor keeps a test from deleting the object directly or placing it on the
  // stack; its life is left to the reference count.
  ~FakePortalItems() override = default;
};

TEST(MeridonServicePortalProperties, HoldsTheCollectionItself) {
  auto properties =
      CreateByClsid<IMeridonServicePortalProperties>(CLSID_MeridonServicePortalProperties);
  ASSERT_TRUE(properties);
  EXPECT_EQ(ValueOf(properties.Get(), &IMeridonServicePortalProperties::get_IsHosted),
            VARIANT_FALSE);
  ComPtr<IMeridonPortalItemRefs> items = ltv::MakeObject<FakePortalItems>();
  ComPtr<IMeridonPortalItemRefs> held;
  ASSERT_EQ(properties->get_PortalItems(held.Put()), S_OK);
  // As with the cluster's protocol, an unset collection is S_OK with a null pointer.
  EXPECT_FALSE(held);
  ASSERT_EQ(properties->put_PortalItems(items.Get()), S_OK);
  ASSERT_EQ(properties->get_PortalItems(held.Put()), S_OK);
  // The fake is a class the library does not know, so getting the same pointer back shows that the
  // properties rely on the interface alone and make no copy.
  EXPECT_EQ(held.Get(), items.Get());
  EXPECT_EQ(properties->get_PortalItems(nullptr), E_POINTER);
}

}  // namespace
