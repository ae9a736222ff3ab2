// SingletonClassFactory<T>: the class factory that keeps one object per thread.
#pragma once

#include "LTVClient/frame/ISingleton.h"
#include "frame/ClassFactory.h"
#include "frame/HashTable.h"
#include "platform/kernel/Kernel.h"

namespace ltv {

// One thread's object and the reference count it had right after construction.
struct SingletonHolder {
  Unknown* object;
  LONG referenceCountAtCreation;
};

template <class T>
class SingletonClassFactory final
    : public detail::FactoryBase<SingletonClassFactory<T>, ISingleton> {
  using Base = detail::FactoryBase<SingletonClassFactory<T>, ISingleton>;
  friend Base;

 public:
  SingletonClassFactory() : m_instances(17) {}

  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** outObject) override {
    if (!outObject) return E_POINTER;
    platform::BqAutoLock lock(m_lock);
    *outObject = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    const DWORD tid = GetCurrentThreadId();
    SingletonHolder* holder = nullptr;
    if (m_instances.Lookup(tid, holder)) {
      return static_cast<typename T::FirstInterface*>(static_cast<T*>(holder->object))
          ->QueryInterface(iid, outObject);
    }
    T* object = nullptr;
    try {
      object = new T(nullptr);
    } catch (...) {
      return detail::ConstructionFailure();
    }
    const LONG countAtCreation = object->ReferenceCount();
    auto* first = static_cast<typename T::FirstInterface*>(object);
    const HRESULT hr = first->QueryInterface(iid, outObject);
    if (FAILED(hr)) {
      *outObject = nullptr;
      first->Release();
      return hr;
    }
    try {
      m_instances.SetAt(tid, new SingletonHolder{object, countAtCreation});
    } catch (...) {
      static_cast<IUnknown*>(*outObject)->Release();
      *outObject = nullptr;
      first->Release();
      return detail::ConstructionFailure();
    }
    return hr;
  }

  HRESULT ReleaseThreadInstance() override {
    SingletonHolder* removed = nullptr;
    {
      platform::BqAutoLock lock(m_lock);
      SingletonHolder* holder = nullptr;
      const DWORD tid = GetCurrentThreadId();
      if (m_instances.Lookup(tid, holder) &&
          holder->object->ReferenceCount() == holder->referenceCountAtCreation) {
        m_instances.RemoveKey(tid);
        removed = holder;
      }
    }
    // Released outside the lock: the destructor may create or release objects of the library.
    if (removed) {
      removed->object->InternalRelease();
      delete removed;
    }
    return S_OK;
  }

 private:
  ~SingletonClassFactory() override {
    ReleaseThreadInstance();
    // Other threads' objects are left alone; only the table's nodes go.
    m_instances.RemoveAll();
  }

  bool QueryExtra(REFIID iid, void** outObject) {
    if (iid != IID_ISingleton) return false;
    *outObject = static_cast<ISingleton*>(this);
    return true;
  }

  HashTable<DWORD, SingletonHolder*> m_instances;
  platform::BqCriticalSection m_lock;
};

}  // namespace ltv
