// SwitchableFactory: a class factory that a test registers before the library's, to hand out
// a scripted object while the script wants one and the library's own class otherwise.
#pragma once

#include <functional>
#include <utility>

#include "frame/ComObject.h"
#include "frame/ComPtr.h"
#include "frame/ObjectMap.h"
#include "platform/com/ComApi.h"

namespace ltv::test {

// `make` gives the scripted object with one reference, or NULL to let the library's class
// answer.
class SwitchableFactory final : public ComObject<SwitchableFactory, IClassFactory> {
 public:
  static constexpr const OLECHAR* kClassName = u"SwitchableFactory";
  SwitchableFactory(REFCLSID clsid, std::function<IUnknown*()> make)
      : m_clsid(clsid), m_make(std::move(make)) {}
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** outObject) override {
    if (IUnknown* scripted = m_make()) {
      const HRESULT hr = scripted->QueryInterface(iid, outObject);
      scripted->Release();
      return hr;
    }
    const ClassRow* row = FindClassRow(m_clsid);
    if (!row) return CLASS_E_CLASSNOTAVAILABLE;
    ComPtr<IClassFactory> real = ComPtr<IClassFactory>::Adopt(row->createFactory());
    return real->CreateInstance(outer, iid, outObject);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  ~SwitchableFactory() override = default;
  CLSID m_clsid;
  std::function<IUnknown*()> m_make;
};

}  // namespace ltv::test
