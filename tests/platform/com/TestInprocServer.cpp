// A tiny in-process server for the activation tests: one class answering ITestValue.
#include "platform/com/TestInprocServer.h"

#include <atomic>
#include <new>

// Exports the entry points under their plain C names and keeps them visible even if the library is
// built with hidden symbols, so a loader can look them up by name.
#define LTV_TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::atomic<LONG> g_liveObjects{0};

// Answers ITestValue with a fixed value; counted so DllCanUnloadNow knows when it is unused.
class ValueObject final : public ltv::test::ITestValue {
 public:
  ValueObject() { ++g_liveObjects; }
  HRESULT QueryInterface(REFIID iid, void** outObject) override {
    if (!outObject) return E_POINTER;
    *outObject = nullptr;
    if (iid != IID_IUnknown && iid != ltv::test::IID_ITestValue) return E_NOINTERFACE;
    *outObject = static_cast<ITestValue*>(this);
    // This reference belongs to the caller, who must release it.
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_count; }
  ULONG Release() override {
    // The result is kept in a local because the member no longer exists after `delete this`.
    const ULONG count = --m_count;
    if (count == 0) delete this;
    return count;
  }
  HRESULT GetValue(LONG* outValue) override {
    if (!outValue) return E_POINTER;
    *outValue = ltv::test::kTestInprocValue;
    return S_OK;
  }

 private:
  // Private, so objects cannot live on the stack and end only through Release.
  ~ValueObject() { --g_liveObjects; }
  // Starts at 1, the creator's own reference.
  std::atomic<ULONG> m_count{1};
};

// The server's one class factory, alive as long as the library.
class ValueFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID iid, void** outObject) override {
    if (!outObject) return E_POINTER;
    *outObject = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *outObject = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  // Constant counts suit a static object that is never deleted, which is why QueryInterface above
  // adds no reference.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** outObject) override {
    if (!outObject) return E_POINTER;
    *outObject = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto object = new (std::nothrow) ValueObject();
    if (!object) return E_OUTOFMEMORY;
    // On success the count goes 1, 2 and back to 1, the caller's. If the interface is refused, the
    // Release below takes it from 1 to 0 and destroys the object.
    const HRESULT hr = object->QueryInterface(iid, outObject);
    object->Release();
    return hr;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

ValueFactory g_factory;

}  // namespace

LTV_TEST_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* outObject) {
  if (!outObject) return E_POINTER;
  *outObject = nullptr;
  if (clsid != ltv::test::CLSID_TestInprocValue) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, outObject);
}

LTV_TEST_EXPORT HRESULT DllCanUnloadNow() { return g_liveObjects == 0 ? S_OK : S_FALSE; }
