// TestClassFactory: a class object for test classes that counts what it was asked to make.
#pragma once

#include <atomic>
#include <functional>
#include <utility>

#include "platform/com/ComTypes.h"

namespace ltv::test {

// Lives as long as the test that registers it (its count never reaches zero). CreateInstance
// answers `refusal` when it is a failure, and otherwise what `make` gives.
class TestClassFactory final : public IClassFactory {
 public:
  using Maker = std::function<HRESULT(REFIID iid, void** outObject)>;
  explicit TestClassFactory(Maker make = nullptr, HRESULT refusalCode = E_NOINTERFACE)
      : refusal(make ? S_OK : refusalCode), m_make(std::move(make)) {}

  // A factory that answers with `object` (borrowed; it must outlive the factory's use).
  static TestClassFactory For(IUnknown* object) {
    return TestClassFactory(
        [object](REFIID iid, void** outObject) { return object->QueryInterface(iid, outObject); });
  }

  HRESULT QueryInterface(REFIID iid, void** outObject) override {
    *outObject = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *outObject = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT CreateInstance(IUnknown*, REFIID iid, void** outObject) override {
    ++made;
    *outObject = nullptr;
    if (FAILED(refusal)) return refusal;
    return m_make(iid, outObject);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

  HRESULT refusal;
  std::atomic<int> made{0};

 private:
  Maker m_make;
};

}  // namespace ltv::test
