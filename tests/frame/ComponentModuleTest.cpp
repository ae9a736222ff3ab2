// Tests of the module: the object map, the class lookup and DllCanUnloadNow.
#include "frame/ComponentModule.h"

#include "LTVClient/Clsids.h"
#include "LTVClient/frame/IClassID.h"
#include "LTVClient/frame/ISingleton.h"
#include "frame/ComPtr.h"
#include "frame/SingletonClassFactory.h"
#include "platform/core/String.h"
#include "support/TestObjects.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace ltv::test {
namespace {

// Checks how a module made from an object map finds class factories by CLSID and when it reports
// that it may unload. Most tests build a ComponentModule from the map, ask GetClassObject for a
// factory and look at the result or at the hash table prepared for the lookup. The map ends with
// an entry whose clsid is null, so loops over it stop there. The fixture at the end uses a
// one-class map with a per-thread instance. LiveObjectCount is static and thus shared by the
// tests, so each unload check needs earlier objects to be gone.
TEST(ObjectMap, HoldsTheEightyEightClassesWithDistinctClsids) {
  std::vector<ObjectMapEntry> map = BuildObjectMap();
  ComponentModule module(std::move(map));
  const auto entries = module.Entries();
  ASSERT_EQ(entries.size(), 89u);
  EXPECT_EQ(entries.back().clsid, nullptr);
  EXPECT_EQ(entries.back().className, nullptr);
  std::set<std::u16string> names;
  int singletons = 0;
  for (std::size_t i = 0; i < 88; ++i) {
    names.insert(entries[i].className);
    // The flag is added as a number, so the total of 3 holds only while a set flag is exactly 1.
    singletons += entries[i].singleton;
    EXPECT_EQ(entries[i].threadingModel, 0u);
    EXPECT_EQ(entries[i].categoryOnly, 0u);
  }
  EXPECT_EQ(names.size(), 88u);
  EXPECT_EQ(singletons, 3);
  EXPECT_EQ(std::u16string(entries[0].className), u"LTVServerConnectionName");
  EXPECT_EQ(std::u16string(entries[87].className), u"ServiceDefinitionIO");
}

TEST(ObjectMap, EveryClassIsServedAndSingletonFactoriesAnswerISingleton) {
  ComponentModule module(BuildObjectMap());
  const std::set<std::u16string> singletonNames = {u"LTVServerConnectionFactory",
                                                   u"LTVClientLogger", u"DataStoreHelper"};
  for (const ObjectMapEntry& entry : module.Entries()) {
    // The closing entry has no CLSID, and the lines below dereference it.
    if (!entry.clsid) break;
    SCOPED_TRACE(platform::Utf16ToUtf8(entry.className));
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(module.GetClassObject(*entry.clsid, IID_IClassFactory, factory.PutVoid()), S_OK);
    ComPtr<ISingleton> singleton;
    // Compares both ways: a listed class must answer ISingleton, and an unlisted one must refuse
    // it.
    EXPECT_EQ(factory.As(singleton.Put()) == S_OK,
              singletonNames.count(entry.className) == 1);
    // A built class gives an object that knows its CLSID; a class not built yet says so.
    ComPtr<IUnknown> object;
    const HRESULT hr = factory->CreateInstance(nullptr, IID_IUnknown, object.PutVoid());
    if (hr == CLASS_E_CLASSNOTAVAILABLE) {
      EXPECT_EQ(object.Get(), nullptr);
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    ComPtr<IClassID> classId;
    ASSERT_EQ(object.As(classId.Put()), S_OK);
    // Starting from the null CLSID makes a GetClassID that returns S_OK without writing fail the
    // comparison.
    CLSID clsid = CLSID_NULL;
    EXPECT_EQ(classId->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, *entry.clsid);
  }
}

TEST(ObjectMap, UnknownClsidIsNotAvailable) {
  ComponentModule module(BuildObjectMap());
  // A non-null start value shows that a failed call clears the out-pointer rather than leaving it
  // as it was.
  void* out = reinterpret_cast<void*>(1);
  // An interface id serves here as a CLSID that the map does not hold.
  EXPECT_EQ(module.GetClassObject(IID_ITestWidget, IID_IClassFactory, &out),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  out = reinterpret_cast<void*>(1);
  // Now the class is found but its factory lacks the interface, so the error differs from that of
  // an unknown class.
  EXPECT_EQ(module.GetClassObject(CLSID_LTVServerConnection, IID_ITestWidget, &out),
            E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

TEST(ObjectMap, LookupTableHasTwoHundredFiftySixSlots) {
  ComponentModule module(BuildObjectMap());
  // No class is requested in this test, so the preparation that a first lookup would trigger is
  // called directly.
  module.InitializeObjectMap();
  ASSERT_TRUE(module.UsesClsidTable());
  ASSERT_NE(module.ClsidTable(), nullptr);
  EXPECT_EQ(module.ClsidTable()->SlotCount(), 256u);
  EXPECT_EQ(module.ClsidTable()->Capacity(), 128u);
  EXPECT_EQ(module.ClsidTable()->EntryCount(), 88u);
  for (const ObjectMapEntry& entry : module.Entries()) {
    if (!entry.clsid) break;
    // Find gives the address of the module's own entry, not of a copy, so the entries must stay in
    // place while the table is in use.
    EXPECT_EQ(module.ClsidTable()->Find(*entry.clsid), &entry);
  }
}

TEST(ClsidHashTable, CollidingLowBitsProbeOnAndWrapAround) {
  // Data1 values that all land on the last slot of a 16-slot table.
  std::vector<CLSID> clsids;
  for (std::uint32_t i = 0; i < 6; ++i) {
    // The shift changes bits 8 and up only: i = 2 gives 0x20F, whose low four bits are still 15.
    // One entry can take slot 15; the other five have to go on from the start of the table.
    clsids.push_back(CLSID{0x0000000F + (i << 8), 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}});
  }
  std::vector<ObjectMapEntry> entries(clsids.size());
  // Six entries at a factor of 2.0 ask for 12 slots, and the table has 16.
  ClsidHashTable table(static_cast<UINT>(entries.size()), 2.0);
  EXPECT_EQ(table.SlotCount(), 16u);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The entry keeps a pointer into clsids, which is why that vector is filled completely before
    // this loop.
    entries[i].clsid = &clsids[i];
    table.Insert(&entries[i]);
  }
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(table.Find(clsids[i]), &entries[i]);
  // This key starts at the same crowded slot, so the search has to get past the stored entries and
  // end at one of the ten free slots.
  const CLSID absent{0x0000000F + (99u << 8), 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  EXPECT_EQ(table.Find(absent), nullptr);
}

TEST(ObjectMap, ConcurrentFirstCallsPrepareTheMapOnce) {
  ComponentModule module(BuildObjectMap());
  std::vector<std::thread> threads;
  std::atomic<int> served{0};
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      ComPtr<IClassFactory> factory;
      if (module.GetClassObject(CLSID_SVCManifest, IID_IClassFactory, factory.PutVoid()) == S_OK)
        ++served;
    });
  }
  // The threads capture locals by reference, so they must end before the counters are read and the
  // module goes away.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(served.load(), 8);
  EXPECT_EQ(module.PreparationCount(), 1);
}

TEST(ObjectMap, SmallMapsAreScannedInOrder) {
  // The second entry stays value-initialized and closes the map.
  std::vector<ObjectMapEntry> map(2);
  map[0].clsid = &CLSID_LTVServerConnection;
  map[0].className = u"LTVServerConnection";
  // Adopt takes over the new factory's first reference and Detach passes it to the raw pointer in
  // the entry, so the count stays balanced.
  map[0].factory = ComPtr<IClassFactory>::Adopt(new ClassFactory<Widget>()).Detach();
  ComponentModule module(std::move(map));
  ComPtr<IClassFactory> factory;
  EXPECT_EQ(module.GetClassObject(CLSID_LTVServerConnection, IID_IClassFactory, factory.PutVoid()),
            S_OK);
  // Asked after the lookup, when the map has been prepared and the choice against a table is made.
  EXPECT_FALSE(module.UsesClsidTable());
  EXPECT_EQ(module.ClsidTable(), nullptr);
}

// A module whose map holds one per-thread class.
class SingletonModuleTest : public ::testing::Test {
 protected:
  static std::vector<ObjectMapEntry> Map() {
    std::vector<ObjectMapEntry> map(2);
    map[0].clsid = &CLSID_LTVServerConnectionFactory;
    map[0].className = u"LTVServerConnectionFactory";
    map[0].singleton = 1;
    map[0].factory = ComPtr<IClassFactory>::Adopt(new SingletonClassFactory<Widget>()).Detach();
    return map;
  }
  // Goes through the whole lookup on each call and drops the factory on return, so the widget is
  // the one reference the caller gets.
  ComPtr<ITestWidget> Create() {
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(m_module.GetClassObject(CLSID_LTVServerConnectionFactory, IID_IClassFactory,
                                      factory.PutVoid()),
              S_OK);
    ComPtr<ITestWidget> widget;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_ITestWidget, widget.PutVoid()), S_OK);
    return widget;
  }
  ComponentModule m_module{Map()};
};

TEST_F(SingletonModuleTest, CanUnloadNowReleasesTheIdleInstanceOfTheCallingThreadOnly) {
  // An object left over from another test would keep CanUnloadNow from answering S_OK below.
  ASSERT_EQ(ComponentModule::LiveObjectCount(), 0);
  ComPtr<ITestWidget> first = Create();
  // The temporary widget is released at the end of this statement, which leaves `first` as the
  // sole client reference.
  EXPECT_EQ(Create().Get(), first.Get());
  EXPECT_EQ(m_module.CanUnloadNow(), S_FALSE);  // held by a client
  first = nullptr;
  HRESULT other = S_OK;
  // The idle instance belongs to the main thread. A call from another thread cannot release it, so
  // the answer is S_FALSE and s_live stays 1.
  std::thread([&] { other = m_module.CanUnloadNow(); }).join();
  EXPECT_EQ(other, S_FALSE);
  EXPECT_EQ(Widget::s_live, 1);
  // On the owning thread the same call has a side effect: it releases the instance, s_live falls
  // from 1 to 0, and then S_OK is possible.
  EXPECT_EQ(m_module.CanUnloadNow(), S_OK);
  EXPECT_EQ(Widget::s_live, 0);
  EXPECT_NE(Create().Get(), nullptr);  // a new instance for the thread
  // Also removes the instance just made, so the live count is back at zero for later tests.
  EXPECT_EQ(m_module.CanUnloadNow(), S_OK);
}

TEST_F(SingletonModuleTest, ServerLocksKeepTheModuleLoaded) {
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(m_module.GetClassObject(CLSID_LTVServerConnectionFactory, IID_IClassFactory,
                                    factory.PutVoid()),
            S_OK);
  // Holding a factory does not keep the module loaded by itself; the lock below does.
  EXPECT_EQ(m_module.CanUnloadNow(), S_OK);
  factory->LockServer(TRUE);
  EXPECT_EQ(m_module.CanUnloadNow(), S_FALSE);
  factory->LockServer(FALSE);
  EXPECT_EQ(m_module.CanUnloadNow(), S_OK);
}

}  // namespace
}  // namespace ltv::test
