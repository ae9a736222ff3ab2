// Owning holders for BSTRs, VARIANTs and interface references inside the request component.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/com/ComApi.h"
#include "platform/core/String.h"

namespace ltv::platform::http {

// An owned BSTR.
class BstrHolder {
 public:
  BstrHolder() = default;
  explicit BstrHolder(std::u16string_view text)
      : m_value(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  ~BstrHolder() { SysFreeString(m_value); }
  BstrHolder(const BstrHolder&) = delete;
  BstrHolder& operator=(const BstrHolder&) = delete;
  BSTR Get() const { return m_value; }
  BSTR* Put() {
    SysFreeString(m_value);
    m_value = nullptr;
    return &m_value;
  }
  BSTR Detach() { return std::exchange(m_value, nullptr); }
  std::u16string Text() const {
    return m_value ? std::u16string(m_value, SysStringLen(m_value)) : u"";
  }
  std::string Utf8() const { return Utf16ToUtf8(Text()); }

 private:
  BSTR m_value = nullptr;
};

// An owned VARIANT.
class VariantHolder {
 public:
  VariantHolder() { VariantInit(&m_value); }
  ~VariantHolder() { VariantClear(&m_value); }
  VariantHolder(const VariantHolder&) = delete;
  VariantHolder& operator=(const VariantHolder&) = delete;
  VARIANT* Put() {
    VariantClear(&m_value);
    return &m_value;
  }
  const VARIANT& Get() const { return m_value; }

 private:
  VARIANT m_value;
};

// An owned interface reference.
template <class I>
class Ref {
 public:
  Ref() = default;
  Ref(I* p) : m_p(p) {  // adds a reference
    if (m_p) m_p->AddRef();
  }
  Ref(const Ref& other) : Ref(other.m_p) {}
  Ref& operator=(const Ref& other) {
    Ref copy(other);
    std::swap(m_p, copy.m_p);
    return *this;
  }
  ~Ref() {
    if (m_p) m_p->Release();
  }
  I* Get() const { return m_p; }
  I* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  I** Put() {
    if (m_p) m_p->Release();
    m_p = nullptr;
    return &m_p;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }
  I* Detach() { return std::exchange(m_p, nullptr); }
  HRESULT CopyTo(I** out) const {
    if (m_p) m_p->AddRef();
    *out = m_p;
    return S_OK;
  }
  template <class Q>
  Ref<Q> TryAs() const {
    Ref<Q> out;
    if (m_p) m_p->QueryInterface(IidOf<Q>(), out.PutVoid());
    return out;
  }

 private:
  I* m_p = nullptr;
};

// A new BSTR copy of UTF-16 text, for out-parameters; E_OUTOFMEMORY when it cannot be made.
inline HRESULT CopyOut(std::u16string_view text, BSTR* out) {
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}
inline std::u16string TextOf(BSTR text) {
  return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
}
inline std::string Utf8Of(BSTR text) { return Utf16ToUtf8(TextOf(text)); }

// A catch-all for interface methods: exceptions become HRESULTs.
inline HRESULT HresultFromException() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

}  // namespace ltv::platform::http
