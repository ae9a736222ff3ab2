// The platform components' object base and class factory: IUnknown written once.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/InterfaceChain.h"

#include <atomic>
#include <new>
#include <tuple>
#include <type_traits>

namespace ltv::platform {

// Base of a platform component: one atomic count, QueryInterface over the listed interfaces
// (and their base chains), no aggregation. Objects start with one reference, owned by whoever
// created them; the destructor runs on the last Release.
template <class Derived, class... Interfaces>
class ComponentObject : public Interfaces... {
  static_assert(sizeof...(Interfaces) > 0, "a component implements at least one interface");

 public:
  using FirstInterface = std::tuple_element_t<0, std::tuple<Interfaces...>>;

  HRESULT QueryInterface(REFIID iid, void** outObject) override {
    if (!outObject) return E_POINTER;
    if (iid == IID_IUnknown) {
      *outObject = static_cast<FirstInterface*>(this);
      AddRef();
      return S_OK;
    }
    if ((Offer<Interfaces>(iid, outObject) || ...)) {
      AddRef();
      return S_OK;
    }
    if constexpr (requires(Derived& d) { d.QueryExtraInterface(iid, outObject); }) {
      if (static_cast<Derived*>(this)->QueryExtraInterface(iid, outObject)) {
        AddRef();
        return S_OK;
      }
    }
    *outObject = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refCount; }
  ULONG Release() override {
    const ULONG count = --m_refCount;
    if (count == 0) {
      // Keep the count above zero while the destructor runs.
      m_refCount = 1;
      delete static_cast<Derived*>(this);
    }
    return count;
  }

 protected:
  ComponentObject() = default;
  virtual ~ComponentObject() = default;
  ComponentObject(const ComponentObject&) = delete;
  ComponentObject& operator=(const ComponentObject&) = delete;

 private:
  template <class I>
  bool Offer(REFIID iid, void** outObject) {
    return MatchInterfaceChain<I>(iid, static_cast<I*>(this), outObject);
  }

  std::atomic<ULONG> m_refCount{1};
};

// Creates a component and hands out the interface asked for (E_OUTOFMEMORY, or what the
// constructor's exception says, on failure).
template <class T>
HRESULT CreateComponent(REFIID iid, void** outObject) {
  if (!outObject) return E_POINTER;
  *outObject = nullptr;
  T* object = nullptr;
  try {
    object = new T();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
  auto* first = static_cast<typename T::FirstInterface*>(object);
  const HRESULT hr = first->QueryInterface(iid, outObject);
  first->Release();
  return hr;
}

// The process-lifetime class factory of a platform component, for the component table.
template <class T>
class ComponentFactory final : public IClassFactory {
 public:
  static IClassFactory* Get() {
    static ComponentFactory s_factory;
    return &s_factory;
  }
  HRESULT QueryInterface(REFIID iid, void** outObject) override {
    if (!outObject) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *outObject = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *outObject = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** outObject) override {
    if (!outObject) return E_POINTER;
    *outObject = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return CreateComponent<T>(iid, outObject);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

}  // namespace ltv::platform

namespace ltv::platform {

// Installs an error object for the calling thread (source, description, the failing
// interface's IID) and returns hr unchanged; a component's failures go through it.
LTV_PLATFORM_API HRESULT ReportComponentError(HRESULT hr, REFIID iid, const char16_t* source,
                                              const char16_t* description);

}  // namespace ltv::platform
