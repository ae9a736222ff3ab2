// AtlObject: the small object host of the enumerators that are not built on the object base.
#pragma once

#include <atomic>
#include <limits>
#include <new>

#include "frame/ComPtr.h"
#include "frame/ComponentModule.h"
#include "platform/com/ComTypes.h"
#include "platform/kernel/Kernel.h"

namespace ltv {

// The reference count (0 until the first query) and the per-object lock of a hosted object.
class AtlObjectRoot {
 public:
  AtlObjectRoot(const AtlObjectRoot&) = delete;
  AtlObjectRoot& operator=(const AtlObjectRoot&) = delete;

  ULONG InternalAddRef() { return static_cast<ULONG>(++m_refCount); }
  ULONG InternalRelease() { return static_cast<ULONG>(--m_refCount); }
  LONG ReferenceCount() const { return m_refCount.load(); }

  // The object's own lock, for derived classes whose state needs one.
  void Lock() { EnterCriticalSection(&m_section); }
  void Unlock() { LeaveCriticalSection(&m_section); }

 protected:
  AtlObjectRoot() = default;
  ~AtlObjectRoot() {
    if (m_sectionReady) DeleteCriticalSection(&m_section);
  }

  // Prepares the lock; the Win32 error as an HRESULT when it cannot be made.
  HRESULT InitializeSection() {
    if (!InitializeCriticalSectionAndSpinCount(&m_section, 0)) {
      const DWORD error = GetLastError();
      return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
    }
    m_sectionReady = true;
    return S_OK;
  }
  // Keeps balanced AddRef/Release pairs of a destructor from reaching zero a second time.
  void MarkDestroying() { m_refCount = std::numeric_limits<LONG>::max() / 2; }

 private:
  std::atomic<LONG> m_refCount{0};
  CRITICAL_SECTION m_section{};
  bool m_sectionReady = false;
};

// A hosted object of class Base (an AtlObjectRoot naming its one interface as HostedInterface).
// It answers IUnknown and that interface, both with the interface's part, and counts in the
// module's live objects for as long as it exists.
template <class Base>
class AtlObject final : public Base {
 public:
  using Interface = typename Base::HostedInterface;

  // A new object with reference count 0: its first QueryInterface gives the first reference.
  // E_OUTOFMEMORY, or the lock's error (the object is then gone), when it cannot be made.
  static HRESULT CreateInstance(AtlObject** outObject) {
    if (!outObject) return E_POINTER;
    *outObject = nullptr;
    AtlObject* object = new (std::nothrow) AtlObject();
    if (!object) return E_OUTOFMEMORY;
    const HRESULT hr = object->InitializeSection();
    if (FAILED(hr)) {
      delete object;
      return hr;
    }
    *outObject = object;
    return S_OK;
  }

  HRESULT QueryInterface(REFIID iid, void** outObject) override {
    if (!outObject) return E_POINTER;
    if (iid == IID_IUnknown || iid == IidOf<Interface>()) {
      *outObject = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *outObject = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return this->InternalAddRef(); }
  ULONG Release() override {
    const ULONG count = this->InternalRelease();
    if (count == 0) {
      this->MarkDestroying();
      delete this;
    }
    return count;
  }

 private:
  AtlObject() { ComponentModule::Lock(); }
  ~AtlObject() override { ComponentModule::Unlock(); }
};

// Creates a hosted object and holds a reference on it for the builder.
template <class Base>
HRESULT MakeAtlObject(ComPtr<AtlObject<Base>>& outObject) {
  outObject = nullptr;
  AtlObject<Base>* object = nullptr;
  const HRESULT hr = AtlObject<Base>::CreateInstance(&object);
  if (FAILED(hr)) return hr;
  outObject = ComPtr<AtlObject<Base>>(object);
  return S_OK;
}

}  // namespace ltv
