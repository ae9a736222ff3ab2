// SingletonClassFactory<T>: the class factory that keeps one object per thread.
#pragma once

#include "LTVClient/frame/ISingleton.h"
#include "frame/ClassFactory.h"
#include "frame/HashTable.h"
#include "platform/kernel/Kernel.h"

#include <pthread.h>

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
  SingletonClassFactory() : m_instances(17) {
    m_hasThreadEnd = pthread_key_create(&m_threadEnd, &OnThreadEnd) == 0;
  }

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
      // The thread's end lets go of its object, also when the host never cleared it.
      if (m_hasThreadEnd) pthread_setspecific(m_threadEnd, this);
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
    if (m_hasThreadEnd) pthread_key_delete(m_threadEnd);
    // Destroyed at the module's end: this thread's object lets go of what it holds even when it
    // is still in use. Other threads' objects are left alone; only the table's records go.
    EndThreadInstance(GetCurrentThreadId());
    for (auto position = m_instances.GetStartPosition(); !position.AtEnd();) {
      DWORD tid = 0;
      SingletonHolder* holder = nullptr;
      m_instances.GetNextAssoc(position, tid, holder);
      delete holder;
    }
    m_instances.RemoveAll();
  }

  static void OnThreadEnd(void* factory) {
    static_cast<SingletonClassFactory*>(factory)->EndThreadInstance(GetCurrentThreadId());
  }

  // The thread `tid` ended: its object lets go of what it holds for the thread (an object with
  // `ThreadEnded`, such as the connection factory and its cache) and loses the table's
  // reference; references a host still holds keep it alive.
  void EndThreadInstance(DWORD tid) {
    SingletonHolder* removed = nullptr;
    {
      platform::BqAutoLock lock(m_lock);
      SingletonHolder* holder = nullptr;
      if (m_instances.Lookup(tid, holder)) {
        m_instances.RemoveKey(tid);
        removed = holder;
      }
    }
    if (!removed) return;
    T* object = static_cast<T*>(removed->object);
    if constexpr (requires { object->ThreadEnded(); }) object->ThreadEnded();
    removed->object->InternalRelease();
    delete removed;
  }

  bool QueryExtra(REFIID iid, void** outObject) {
    if (iid != IID_ISingleton) return false;
    *outObject = static_cast<ISingleton*>(this);
    return true;
  }

  HashTable<DWORD, SingletonHolder*> m_instances;
  platform::BqCriticalSection m_lock;
  pthread_key_t m_threadEnd{};
  bool m_hasThreadEnd = false;
};

}  // namespace ltv
