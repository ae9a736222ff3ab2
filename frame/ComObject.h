// ComObject: the object base with its interface list; the one QueryInterface of every class.
#pragma once

#include "frame/ComPtr.h"
#include "frame/ObjectMap.h"
#include "frame/Unknown.h"
#include "platform/com/InterfaceChain.h"

#include <tuple>
#include <type_traits>
#include <utility>

namespace ltv {

// An interface that extends another declares `using BaseInterface = <that interface>;` so that
// a query for any interface of its chain is answered.
using platform::HasBaseInterface;

// A creatable class declares `static constexpr const CLSID& kClsid = CLSID_<Class>;`; its
// class name, error source and help file then come from the object map. Other classes may
// declare `static constexpr const OLECHAR* kClassName`.
template <class Derived, class... Interfaces>
class ComObject : public Unknown, public Interfaces... {
  static_assert(sizeof...(Interfaces) > 0, "a class implements at least one interface");

 public:
  using FirstInterface = std::tuple_element_t<0, std::tuple<Interfaces...>>;

  // Every interface's IUnknown slots delegate to the controlling unknown.
  HRESULT QueryInterface(REFIID iid, void** outObject) override {
    return ControllingUnknown()->QueryInterface(iid, outObject);
  }
  ULONG AddRef() override { return ControllingUnknown()->AddRef(); }
  ULONG Release() override { return ControllingUnknown()->Release(); }

  HRESULT InternalQueryInterface(REFIID iid, void** outObject) override {
    if (!outObject) return E_POINTER;
    if ((Offer<Interfaces>(iid, outObject) || ...)) return S_OK;
    return Unknown::InternalQueryInterface(iid, outObject);
  }

  const OLECHAR* GetClassName() override {
    if constexpr (requires { Derived::kClassName; }) {
      return Derived::kClassName;
    } else if constexpr (requires { Derived::kClsid; }) {
      const ClassRow* row = Row();
      return row ? row->className : Unknown::GetClassName();
    } else {
      return Unknown::GetClassName();
    }
  }
  HRESULT GetClassID(CLSID* outClsid) override {
    if constexpr (requires { Derived::kClsid; }) {
      if (!outClsid) return E_POINTER;
      *outClsid = Derived::kClsid;
      return S_OK;
    } else {
      return Unknown::GetClassID(outClsid);
    }
  }
  const OLECHAR* GetErrorSource() override {
    const ClassRow* row = Row();
    return row ? row->errorSource : nullptr;
  }
  const OLECHAR* GetHelpFile() override {
    const ClassRow* row = Row();
    return row ? row->helpFile : nullptr;
  }

 protected:
  explicit ComObject(IUnknown* outer = nullptr) : Unknown(outer) {}
  ~ComObject() override = default;

 private:
  static const ClassRow* Row() {
    if constexpr (requires { Derived::kClsid; }) {
      static const ClassRow* const row = FindClassRow(Derived::kClsid);
      return row;
    } else {
      return nullptr;
    }
  }

  template <class I>
  bool Offer(REFIID iid, void** outObject) {
    I* p = static_cast<I*>(this);
    if (!platform::MatchInterfaceChain<I>(iid, p, outObject)) return false;
    p->AddRef();
    return true;
  }
};

// Builds an object that is not aggregated; the ComPtr owns the construction reference.
// Throws what the constructor throws.
template <class T, class... Args>
ComPtr<typename T::FirstInterface> MakeObject(Args&&... args) {
  T* object = new T(std::forward<Args>(args)...);
  return ComPtr<typename T::FirstInterface>::Adopt(static_cast<typename T::FirstInterface*>(object));
}

}  // namespace ltv
