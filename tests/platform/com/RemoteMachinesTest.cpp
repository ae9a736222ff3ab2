// Activation on a named machine through the machine table, and the category walk.
#include <gtest/gtest.h>

#include "platform/com/CategoryMgr.h"
#include "platform/com/ComApi.h"
#include "platform/com/CountingUnknown.h"
#include "support/TempRegistry.h"
#include "support/TestClassFactory.h"

namespace ltv::test {
namespace {

// Covers two ways to reach classes beyond a plain create call. The first tests register class
// objects for a machine name and activate through CoCreateInstanceEx, which must be answered from
// that table. The later ones put classes into a category and let CategoryMgr find them in the
// registry and create them one after another. The counting objects live on the test's stack, so
// registrations must be revoked before a test ends.
constexpr CLSID kManager = {0x5EAA0001, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr CLSID kOther = {0x5EAA0002, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr CATID kCategory = {0x5EAA0003, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

HRESULT Activate(const char16_t* machine, REFCLSID clsid, MULTI_QI* results, DWORD count) {
  COSERVERINFO server{0, const_cast<LPWSTR>(machine), nullptr, 0};
  return CoCreateInstanceEx(clsid, nullptr, CLSCTX_REMOTE_SERVER, &server, count, results);
}

TEST(RemoteMachinesTest, MachinesAnswerFromTheTableOnly) {
  // Without IDispatch, so that the mixed request further down has one interface to refuse.
  CountingUnknown manager(false);
  TestClassFactory factory = TestClassFactory::For(&manager);
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterRemoteMachine(u"Som1", kManager, &factory, &cookie), S_OK);
  struct Case {
    const char16_t* machine;
    const CLSID* clsid;
    HRESULT expected;
  };
  // Registered as Som1 and found as som1 and SOM1, so machine names ignore case. A known machine
  // without the class and an unknown machine give different errors.
  const Case cases[] = {{u"som1", &kManager, S_OK},
                        {u"SOM1", &kManager, S_OK},
                        {u"som1", &kOther, REGDB_E_CLASSNOTREG},
                        {u"som2", &kManager, HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE)}};
  for (const Case& c : cases) {
    MULTI_QI results[] = {{&IID_IUnknown, nullptr, S_OK}};
    EXPECT_EQ(Activate(c.machine, *c.clsid, results, 1), c.expected);
    // With a single interface requested, its own result must match the overall one, also when
    // activation fails before any object exists.
    EXPECT_EQ(results[0].hr, c.expected);
    if (results[0].pItf) results[0].pItf->Release();
  }
  // Only the two successful cases reached the factory.
  EXPECT_EQ(factory.made, 2);
  EXPECT_EQ(manager.Count(), 1u);

  // Some interfaces answered, some not.
  MULTI_QI mixed[] = {{&IID_IUnknown, nullptr, S_OK}, {&IID_IDispatch, nullptr, S_OK}};
  // One interface of two is enough for a success code, but a distinct one; callers must then look
  // at each entry's `hr`.
  EXPECT_EQ(Activate(u"som1", kManager, mixed, 2), CO_S_NOTALLINTERFACES);
  EXPECT_EQ(mixed[1].hr, E_NOINTERFACE);
  mixed[0].pItf->Release();

  EXPECT_EQ(CoRevokeRemoteMachine(cookie), S_OK);
  EXPECT_EQ(CoRevokeRemoteMachine(cookie), E_INVALIDARG);
  MULTI_QI gone[] = {{&IID_IUnknown, nullptr, S_OK}};
  // With its last entry revoked, the machine is as unreachable as one that was never registered.
  EXPECT_EQ(Activate(u"som1", kManager, gone, 1), HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE));
}

TEST(RemoteMachinesTest, AClassObjectsRefusalAndAPlainObjectAnswer) {
  TestClassFactory refusing(nullptr, E_ACCESSDENIED);
  CountingUnknown plain(false);
  DWORD first = 0;
  DWORD second = 0;
  ASSERT_EQ(CoRegisterRemoteMachine(u"som1", kManager, &refusing, &first), S_OK);
  MULTI_QI results[] = {{&IID_IUnknown, nullptr, S_OK}};
  // The factory's own error must come through unchanged.
  EXPECT_EQ(Activate(u"som1", kManager, results, 1), E_ACCESSDENIED);
  // A later entry for the machine and class takes the place of the earlier one.
  ASSERT_EQ(CoRegisterRemoteMachine(u"SOM1", kManager, &plain, &second), S_OK);
  EXPECT_EQ(Activate(u"som1", kManager, results, 1), S_OK);
  // `plain` offers no IClassFactory, so the registered object itself is the answer.
  EXPECT_EQ(results[0].pItf, static_cast<IUnknown*>(&plain));
  results[0].pItf->Release();
  // The replacement already removed the first entry, so its cookie is no longer valid.
  EXPECT_EQ(CoRevokeRemoteMachine(first), E_INVALIDARG);
  EXPECT_EQ(CoRevokeRemoteMachine(second), S_OK);
  EXPECT_EQ(plain.Count(), 1u);
  EXPECT_EQ(CoRegisterRemoteMachine(u"", kManager, &plain, &second), E_INVALIDARG);
}

TEST(CategoryMgrTest, CreatesEachClassOfTheCategoryInTurn) {
  TempRegistry registry;
  CountingUnknown object(false);
  TestClassFactory making = TestClassFactory::For(&object);
  TestClassFactory refusing(nullptr, E_OUTOFMEMORY);
  DWORD cookies[2] = {};
  ASSERT_EQ(CoRegisterClassObject(kManager, &making, CLSCTX_INPROC_SERVER, 0, &cookies[0]), S_OK);
  ASSERT_EQ(CoRegisterClassObject(kOther, &refusing, CLSCTX_INPROC_SERVER, 0, &cookies[1]), S_OK);
  ICatRegister* categories = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                             IID_ICatRegister, reinterpret_cast<void**>(&categories)),
            S_OK);
  // A modifiable copy, because the method takes a non-const pointer.
  CATID category = kCategory;
  CATID elsewhere = CATID_Programmable;
  ASSERT_EQ(categories->RegisterClassImplCategories(kManager, 1, &category), S_OK);
  ASSERT_EQ(categories->RegisterClassImplCategories(kOther, 1, &category), S_OK);
  // A third class in another category, which the walk over kCategory must leave out.
  ASSERT_EQ(categories->RegisterClassImplCategories(kCategory, 1, &elsewhere), S_OK);
  categories->Release();

  platform::CategoryMgr walk(kCategory);
  EXPECT_EQ(walk.Classes().size(), 2u);
  int created = 0;
  int empty = 0;
  void* next = nullptr;
  // Returns true for each class, even when creating it fails; `next` is null then. Only false ends
  // the walk. Here one factory delivers and the other refuses, so both counters reach 1.
  while (walk.CreateNext(IID_IUnknown, &next)) {
    if (next) {
      ++created;
      static_cast<IUnknown*>(next)->Release();
    } else {
      ++empty;
    }
  }
  EXPECT_EQ(created, 1);
  EXPECT_EQ(empty, 1);
  EXPECT_EQ(next, nullptr);
  EXPECT_TRUE(platform::CategoryMgr(CATID_Programmable).Classes().size() == 1u);
  // Both factories are local variables, so their registrations must not outlive the test.
  for (DWORD cookie : cookies) CoRevokeClassObject(cookie);
}

// Keys under CLSID that do not name a class are passed over, also when they carry the category.
TEST(CategoryMgrTest, PassesOverKeysThatAreNotClasses) {
  TempRegistry registry;
  // The text form of kCategory, written out by hand.
  const std::u16string implemented =
      u"\\Implemented Categories\\{5EAA0003-0001-0002-0102-030405060708}";
  HKEY key = nullptr;
  // Both keys carry the category, but only the second name is a GUID, the text form of kManager,
  // so only that one may be listed.
  for (const std::u16string name :
       {u"CLSID\\NotAClass", u"CLSID\\{5EAA0001-0001-0002-0102-030405060708}"}) {
    ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, (name + implemented).c_str(), &key), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  EXPECT_EQ(platform::CategoryMgr(kCategory).Classes(), std::vector<CLSID>{kManager});
}

}  // namespace
}  // namespace ltv::test
