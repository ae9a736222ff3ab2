// Tests of activation: registered class objects, the platform's components and in-process
// servers named in the registry store.
#include "platform/com/ComApi.h"

#include "platform/com/TestInprocServer.h"
#include "platform/core/String.h"
#include "platform/kernel/Kernel.h"
#include "platform/registry/Registry.h"
#include "support/TempRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include <dlfcn.h>

namespace ltv::test {
namespace {

// Checks how activation finds a class: a class object registered in the process is asked before
// the platform's own table, and other classes are looked up in the registry store, which names a
// library under CLSID\{guid}\InprocServer32. The helpers write that store layout and probe whether
// a library is loaded, while CountingFactory shows through its counters who still holds it and how
// often it was asked to create. Failing calls are given a non-null out pointer beforehand, so a
// null afterwards proves that the call cleared it. The last tests cover ProgID mapping and the
// per-thread initialization count.
constexpr CLSID kUnknownClsid = {
    0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

// A class factory that counts its references and the objects it made (it hands out itself).
class CountingFactory final : public IClassFactory {
 public:
  // Clears the out pointer before checking the interface, so a refusal leaves null. A reference is
  // added only on success.
  HRESULT QueryInterface(REFIID iid, void** outObject) override {
    *outObject = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *outObject = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_count; }
  // Nothing is deleted at zero, because the tests keep the factory on their stack.
  ULONG Release() override { return --m_count; }
  HRESULT CreateInstance(IUnknown*, REFIID iid, void** outObject) override {
    // Counted before the interface check, so a refused request counts as well.
    ++m_created;
    return QueryInterface(iid, outObject);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

  // Starts at one for the test's own reference. A count of 2 therefore means one outside holder,
  // and 1 means that everyone else has let go.
  std::atomic<ULONG> m_count{1};
  int m_created = 0;
};

std::u16string GuidText(REFGUID guid) {
  // The braced form has 38 characters and a NUL, 39 units in all, so 40 are enough.
  char16_t text[40] = {};
  StringFromGUID2(guid, text, 40);
  return text;
}

// Writes the default value of a key below HKEY_CLASSES_ROOT, creating the key if needed; a
// repeated call overwrites the text. A failed ASSERT leaves only this helper, not the calling
// test.
void SetDefaultText(const std::u16string& path, const std::u16string& text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, path.c_str(), &key), ERROR_SUCCESS);
  EXPECT_EQ(WriteStoredValue(key, nullptr, REG_SZ, TextBytes(text)), ERROR_SUCCESS);
  RegCloseKey(key);
}

void RegisterServer(REFCLSID clsid, const std::string& path) {
  SetDefaultText(u"CLSID\\" + GuidText(clsid) + u"\\InprocServer32", platform::Utf8ToUtf16(path));
}

// RTLD_NOLOAD gives a handle only if the library is already in the process. That handle counts as
// a reference, so it is closed again; otherwise the probe itself would keep the library loaded.
bool IsLoaded(const char* path) {
  void* library = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (library) dlclose(library);
  return library != nullptr;
}

class ActivationTest : public ::testing::Test {
 protected:
  TempRegistry m_registry;
};

TEST_F(ActivationTest, ARegisteredClassObjectComesFirstUntilRevoked) {
  CountingFactory factory;
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(CLSID_StdComponentCategoriesMgr, &factory, CLSCTX_INPROC_SERVER,
                                  0, &cookie),
            S_OK);
  EXPECT_NE(cookie, 0u);
  // The test's own reference plus the one held by the registration.
  EXPECT_EQ(factory.m_count, 2u);
  IUnknown* object = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_ALL, IID_IUnknown,
                             reinterpret_cast<void**>(&object)),
            S_OK);
  // The factory hands out itself, so an equal pointer proves that the object came from the
  // registration and not from the platform's table.
  EXPECT_EQ(object, static_cast<IUnknown*>(&factory));
  EXPECT_EQ(factory.m_created, 1);
  object->Release();
  EXPECT_EQ(factory.m_count, 2u);  // the factory reference taken for creation was dropped

  ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(factory.m_count, 1u);
  EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
  ICatRegister* categories = nullptr;
  ASSERT_EQ(BqCreateInstance(CLSID_StdComponentCategoriesMgr, &categories), S_OK);
  categories->Release();
  // Still 1: the creation after the revocation went past the factory.
  EXPECT_EQ(factory.m_created, 1);
}

// Of two registrations of one CLSID the earlier serves; revoking either leaves the other, in any
// order, and with none left the platform's own table serves again.
TEST_F(ActivationTest, TheEarliestRemainingRegistrationServes) {
  for (bool revokeFirstEarly : {true, false}) {
    SCOPED_TRACE(revokeFirstEarly ? "earlier revoked first" : "later revoked first");
    CountingFactory earlier;
    CountingFactory later;
    DWORD cookies[2] = {};
    ASSERT_EQ(CoRegisterClassObject(CLSID_StdComponentCategoriesMgr, &earlier, CLSCTX_INPROC_SERVER,
                                    0, &cookies[0]),
              S_OK);
    ASSERT_EQ(CoRegisterClassObject(CLSID_StdComponentCategoriesMgr, &later, CLSCTX_INPROC_SERVER,
                                    0, &cookies[1]),
              S_OK);
    // Releases the object before returning it, so the pointer serves only for comparing identity
    // and must not be called through.
    const auto served = [] {
      IUnknown* object = nullptr;
      EXPECT_EQ(CoGetClassObject(CLSID_StdComponentCategoriesMgr, CLSCTX_INPROC_SERVER, nullptr,
                                 IID_IUnknown, reinterpret_cast<void**>(&object)),
                S_OK);
      if (object) object->Release();
      return object;
    };
    EXPECT_EQ(served(), static_cast<IUnknown*>(&earlier));
    // With revokeFirstEarly true, cookies[0] goes first and `later` must serve, then cookies[1]
    // goes; with false the indexes swap and `earlier` must serve in between.
    ASSERT_EQ(CoRevokeClassObject(cookies[revokeFirstEarly ? 0 : 1]), S_OK);
    EXPECT_EQ(served(), static_cast<IUnknown*>(revokeFirstEarly ? &later : &earlier));
    ASSERT_EQ(CoRevokeClassObject(cookies[revokeFirstEarly ? 1 : 0]), S_OK);
    IUnknown* platform = served();
    EXPECT_NE(platform, static_cast<IUnknown*>(&earlier));
    EXPECT_NE(platform, static_cast<IUnknown*>(&later));
    EXPECT_NE(platform, nullptr);
    // Back to the test's own reference: neither the lookups nor the revoked registrations kept
    // one.
    EXPECT_EQ(earlier.m_count, 1u);
    EXPECT_EQ(later.m_count, 1u);
  }
}

TEST_F(ActivationTest, ThePlatformTableServesTheCategoriesManager) {
  IClassFactory* factory = nullptr;
  ASSERT_EQ(CoGetClassObject(CLSID_StdComponentCategoriesMgr, CLSCTX_INPROC_SERVER, nullptr,
                             IID_IClassFactory, reinterpret_cast<void**>(&factory)),
            S_OK);
  ICatRegister* categories = nullptr;
  EXPECT_EQ(
      factory->CreateInstance(nullptr, IID_ICatRegister, reinterpret_cast<void**>(&categories)),
      S_OK);
  ASSERT_NE(categories, nullptr);
  categories->Release();
  // Any non-null outer object asks for aggregation, so the factory itself will do.
  IUnknown* outer = factory;
  void* object = &outer;
  EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  factory->Release();
  object = &outer;
  // The class is found here, but its object does not offer IClassFactory, so the error is about
  // the interface and not about the class.
  EXPECT_EQ(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_ALL,
                             IID_IClassFactory, &object),
            E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
}

TEST_F(ActivationTest, LoadsAServerNamedInTheRegistryAndUnloadsItWhenUnused) {
  RegisterServer(CLSID_TestInprocValue, LTV_TEST_INPROC);
  ITestValue* first = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_TestInprocValue, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue,
                             reinterpret_cast<void**>(&first)),
            S_OK);
  ITestValue* second = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_TestInprocValue, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue,
                             reinterpret_cast<void**>(&second)),
            S_OK);
  LONG value = 0;
  EXPECT_EQ(first->GetValue(&value), S_OK);
  EXPECT_EQ(value, kTestInprocValue);
  first->Release();
  CoFreeUnusedLibraries();
  EXPECT_TRUE(IsLoaded(LTV_TEST_INPROC));  // `second` still lives in it
  // With the last object gone, the next CoFreeUnusedLibraries call may unload the library. The
  // order matters: the same call made while `second` lived had to leave it loaded.
  second->Release();
  CoFreeUnusedLibraries();
  EXPECT_FALSE(IsLoaded(LTV_TEST_INPROC));
}

// Activation asks the store on every call: a server that another process names, or names anew,
// is the one the next activation loads.
TEST_F(ActivationTest, SeesAServerAnotherProcessNames) {
  // Only the result code matters here, so a created object is released at once.
  const auto create = [] {
    ITestValue* object = nullptr;
    const HRESULT hr = CoCreateInstance(CLSID_TestInprocValue, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_ITestValue, reinterpret_cast<void**>(&object));
    if (object) object->Release();
    return hr;
  };
  // Runs the test helper through the shell and returns its status, 0 on success. The single quotes
  // keep the braces of the GUID literal; a path that itself contains a quote would break the
  // command.
  const auto nameInOtherProcess = [](const std::string& library) {
    const std::string command = std::string(LTV_TEST_HELPER) + " inproc '" +
                                platform::Utf16ToUtf8(GuidText(CLSID_TestInprocValue)) + "' '" +
                                library + "'";
    return std::system(command.c_str());
  };
  EXPECT_EQ(create(), REGDB_E_CLASSNOTREG);
  ASSERT_EQ(nameInOtherProcess(LTV_TEST_INPROC), 0);
  EXPECT_EQ(create(), S_OK);
  // No CoFreeUnusedLibraries call came before this, yet the new name must decide the next result,
  // which rules out an answer remembered from the earlier activation.
  ASSERT_EQ(nameInOtherProcess("/nonexistent/libnothing.so"), 0);
  EXPECT_EQ(create(), CO_E_DLLNOTFOUND);
  ASSERT_EQ(nameInOtherProcess(LTV_TEST_INPROC), 0);
  EXPECT_EQ(create(), S_OK);
  // Loaded libraries belong to the whole process, and another test checks that this one is gone,
  // so it is not left behind here.
  CoFreeUnusedLibraries();
}

// One failing setup. `serverPath` is called only when `registerServer` is true, and `expected`
// applies to both CoCreateInstance and CoGetClassObject.
struct ActivationFailure {
  const char* label;
  bool registerServer;
  std::string (*serverPath)();
  HRESULT expected;
};

class ActivationFailures : public ActivationTest,
                           public ::testing::WithParamInterface<ActivationFailure> {};

TEST_P(ActivationFailures, ReportWhatWentWrong) {
  if (GetParam().registerServer) RegisterServer(kUnknownClsid, GetParam().serverPath());
  // Its own address is a handy non-null value for seeing that the failing call resets the pointer.
  void* object = &object;
  EXPECT_EQ(CoCreateInstance(kUnknownClsid, nullptr, CLSCTX_ALL, IID_IUnknown, &object),
            GetParam().expected);
  EXPECT_EQ(object, nullptr);
  object = &object;
  EXPECT_EQ(CoGetClassObject(kUnknownClsid, CLSCTX_ALL, nullptr, IID_IClassFactory, &object),
            GetParam().expected);
  EXPECT_EQ(object, nullptr);
}

// The platform library itself exports no DllGetClassObject.
// The built platform library: a real library without DllGetClassObject.
std::string PlatformLibraryPath() { return LTV_PLATFORM_LIBRARY_PATH; }

// Never called for the NotRegistered case, where it only fills the field.
std::string NoPath() { return ""; }
std::string MissingLibraryPath() { return "/nonexistent/libnothing.so"; }
std::string TestServerPath() { return LTV_TEST_INPROC; }

// The cases go step by step further into activation: no entry, no usable path, a library that
// cannot be found, one without the entry point, and one that loads but does not know the class.
// The labels become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Errors, ActivationFailures,
    ::testing::Values(
        ActivationFailure{"NotRegistered", false, &NoPath, REGDB_E_CLASSNOTREG},
        ActivationFailure{"EmptyServerPath", true, &NoPath, REGDB_E_CLASSNOTREG},
        ActivationFailure{"MissingLibrary", true, &MissingLibraryPath, CO_E_DLLNOTFOUND},
        ActivationFailure{"NoClassObjectExport", true, &PlatformLibraryPath, CO_E_ERRORINDLL},
        ActivationFailure{"ServerWithoutTheClass", true, &TestServerPath,
                          CLASS_E_CLASSNOTAVAILABLE}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ActivationTest, CreateInstanceChecksItsOutPointer) {
  // The class is one the platform serves, so the missing out pointer is the only reason to fail.
  EXPECT_EQ(
      CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr),
      E_POINTER);
  EXPECT_EQ(CoGetClassObject(CLSID_StdComponentCategoriesMgr, CLSCTX_ALL, nullptr,
                             IID_IClassFactory, nullptr),
            E_POINTER);
}

TEST_F(ActivationTest, MapsProgIdsAndClsidsThroughTheRegistry) {
  const std::u16string clsid = GuidText(CLSID_TestInprocValue);
  // The two directions use separate entries: ProgID below the class's key, and CLSID below the
  // ProgID's key. Each lookup needs its own.
  SetDefaultText(u"CLSID\\" + clsid + u"\\ProgID", u"Test.Value.1");
  SetDefaultText(u"Test.Value.1\\CLSID", clsid);
  LPOLESTR progId = nullptr;
  ASSERT_EQ(ProgIDFromCLSID(CLSID_TestInprocValue, &progId), S_OK);
  EXPECT_EQ(std::u16string(progId), u"Test.Value.1");
  CoTaskMemFree(progId);
  CLSID found = CLSID_NULL;
  // The key was written as Test.Value.1, so this also shows that letter case does not matter.
  ASSERT_EQ(CLSIDFromProgID(u"test.value.1", &found), S_OK);
  EXPECT_EQ(found, CLSID_TestInprocValue);

  // `progId` still holds the freed pointer from above; the failing call must replace it with null.
  EXPECT_EQ(ProgIDFromCLSID(kUnknownClsid, &progId), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(progId, nullptr);
  SetDefaultText(u"Test.NoClsid", u"");
  SetDefaultText(u"Test.BadClsid\\CLSID", u"{not a guid}");
  struct Case {
    const char16_t* progId;
    HRESULT expected;
  };
  // A missing key and unreadable CLSID text give CO_E_CLASSSTRING, while a key without a CLSID
  // subkey gives REGDB_E_CLASSNOTREG. Test.Value.1\CLSID does exist as a key path, but is still
  // refused as a ProgID.
  const Case cases[] = {
      {u"Test.Missing", CO_E_CLASSSTRING},
      {u"Test.NoClsid", REGDB_E_CLASSNOTREG},
      {u"Test.BadClsid", CO_E_CLASSSTRING},
      {u"Test.Value.1\\CLSID", CO_E_CLASSSTRING},
      {u"", CO_E_CLASSSTRING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.progId));
    // Starts from a valid class, so CLSID_NULL afterwards shows that each failure resets the
    // result.
    found = CLSID_TestInprocValue;
    EXPECT_EQ(CLSIDFromProgID(c.progId, &found), c.expected);
    EXPECT_EQ(found, CLSID_NULL);
  }
}

TEST(ActivationInitialize, RepeatedCallsOnAThreadAnswerFalse) {
  // A new thread starts uninitialized, whatever the test's main thread has done before.
  std::thread([] {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // S_FALSE still counts as an initialization and needs its own CoUninitialize.
    EXPECT_EQ(CoInitializeEx(nullptr, 0), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    CoUninitialize();  // one too many is harmless
    // S_OK and not S_FALSE: the surplus call did not upset the count, and the thread starts
    // afresh.
    EXPECT_EQ(CoInitializeEx(nullptr, 0), S_OK);
    CoUninitialize();
  }).join();
}

}  // namespace
}  // namespace ltv::test
