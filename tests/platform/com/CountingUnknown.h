// A COM object that only counts its references, for the ownership tests of the runtime.
#pragma once

#include "platform/com/ComTypes.h"

namespace ltv::test {

// Lives on the test's stack with one reference held by the test; Count() shows what others
// still hold. Answers IDispatch only when asked to.
class CountingUnknown final : public IDispatch {
 public:
  explicit CountingUnknown(bool offersDispatch = true) : m_offersDispatch(offersDispatch) {}

  HRESULT QueryInterface(REFIID iid, void** outObject) override {
    if (!outObject) return E_POINTER;
    *outObject = nullptr;
    if (iid != IID_IUnknown && !(m_offersDispatch && iid == IID_IDispatch)) return E_NOINTERFACE;
    *outObject = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_count; }
  ULONG Release() override { return --m_count; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  ULONG Count() const { return m_count; }

 private:
  bool m_offersDispatch;
  ULONG m_count = 1;
};

}  // namespace ltv::test
