// ClassFactory<T>: the plain class factory of the object map, a new object per request.
#pragma once

#include "frame/ComponentModule.h"
#include "frame/Unknown.h"
#include "platform/com/ComTypes.h"

#include <atomic>
#include <new>

namespace ltv {

namespace detail {

// What construction threw, as the factories report it.
inline HRESULT ConstructionFailure() noexcept {
  try {
    // Rethrows the exception being handled to sort it by type, so this may be called only inside a
    // catch block; elsewhere the bare throw ends the process.
    throw;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

// IUnknown, IClassFactory and LockServer shared by the object map's factories.
template <class Self, class... Extra>
class FactoryBase : public IClassFactory, public Extra... {
 public:
  HRESULT QueryInterface(REFIID iid, void** outObject) override {
    if (!outObject) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *outObject = static_cast<IClassFactory*>(this);
    } else if (!static_cast<Self*>(this)->QueryExtra(iid, outObject)) {
      *outObject = nullptr;
      return E_NOINTERFACE;
    }
    // Counts the reference for both branches above, so a QueryExtra that answers an interface must
    // set the pointer without adding a reference itself.
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++m_refCount); }
  ULONG Release() override {
    const LONG count = --m_refCount;
    if (count == 0) delete static_cast<Self*>(this);
    return static_cast<ULONG>(count);
  }
  HRESULT LockServer(BOOL lock) override {
    if (lock) {
      ComponentModule::Lock();
    } else {
      ComponentModule::Unlock();
    }
    return S_OK;
  }

 protected:
  FactoryBase() = default;
  virtual ~FactoryBase() = default;
  bool QueryExtra(REFIID, void**) { return false; }

 private:
  // Starts at 1: whoever creates the factory already owns a reference and must release it.
  std::atomic<LONG> m_refCount{1};
};

}  // namespace detail

template <class T>
class ClassFactory final : public detail::FactoryBase<ClassFactory<T>> {
  using Base = detail::FactoryBase<ClassFactory<T>>;
  // Release in the base deletes the factory as its own class, whose destructor is private.
  friend Base;

 public:
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** outObject) override {
    if (!outObject) return E_POINTER;
    *outObject = nullptr;
    // An aggregating outer object must ask for IUnknown, because it receives the non-delegating
    // one.
    if (outer && iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    T* object = nullptr;
    try {
      object = new T(outer);
    } catch (...) {
      return detail::ConstructionFailure();
    }
    if (outer) {
      // The construction reference now belongs to the outer object.
      *outObject = object->NonDelegatingUnknown();
      return S_OK;
    }
    auto* first = static_cast<typename T::FirstInterface*>(object);
    const HRESULT hr = first->QueryInterface(iid, outObject);
    if (SUCCEEDED(hr)) {
      // The query gave the caller its own reference, so the construction reference is dropped
      // here.
      first->Release();
    } else {
      *outObject = nullptr;
      // No reference was handed out, so the object is destroyed directly.
      detail::ObjectAccess::Destroy(object);
    }
    return hr;
  }

 private:
  ~ClassFactory() override = default;
};

}  // namespace ltv
