// Owning holders (interface reference, BSTR, VARIANT, SAFEARRAY) shared by the platform services.
#pragma once

#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "LTVClient/platform/com/ComApi.h"
#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/core/String.h"

namespace ltv::platform::holders {

// Takes the registration `cookie` out of `entries` under `mutex`, telling `onRemoving`
// (void(const Entry&), under the lock and before the entry goes, must not throw), and releases the
// reference it held, outside the lock (the object may register or revoke others as it goes);
// E_INVALIDARG for an unknown cookie.
template <class Entry, class OnRemoving>
HRESULT RevokeRegistration(std::mutex& mutex, std::vector<Entry>& entries, DWORD cookie,
                           IUnknown* Entry::*object, OnRemoving onRemoving) {
  IUnknown* taken = nullptr;
  {
    std::lock_guard lock(mutex);
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      if (it->cookie == cookie) {
        taken = (*it).*object;
        onRemoving(*it);
        entries.erase(it);
        break;
      }
    }
  }
  if (!taken) return E_INVALIDARG;
  taken->Release();
  return S_OK;
}

template <class Entry>
HRESULT RevokeRegistration(std::mutex& mutex, std::vector<Entry>& entries, DWORD cookie,
                           IUnknown* Entry::*object) {
  return RevokeRegistration(mutex, entries, cookie, object, [](const Entry&) {});
}

// Owns one reference to an interface.
template <class I>
class Ref {
 public:
  Ref() = default;
  Ref(I* borrowed) : m_p(borrowed) {  // adds a reference
    if (m_p) m_p->AddRef();
  }
  Ref(const Ref& other) : Ref(other.m_p) {}
  Ref(Ref&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  Ref& operator=(Ref other) noexcept {
    std::swap(m_p, other.m_p);
    return *this;
  }
  ~Ref() { Reset(); }

  void Reset() {
    if (I* p = std::exchange(m_p, nullptr)) p->Release();
  }
  // Holds a new reference to `borrowed` (NULL allowed) instead of what was held.
  void Assign(I* borrowed) {
    if (borrowed) borrowed->AddRef();
    Reset();
    m_p = borrowed;
  }
  // Releases what is held and gives the address for an out-parameter.
  I** Put() {
    Reset();
    return &m_p;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }
  I* Get() const { return m_p; }
  I* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  I* Detach() { return std::exchange(m_p, nullptr); }
  HRESULT CopyTo(I** out) const {
    if (m_p) m_p->AddRef();
    *out = m_p;
    return S_OK;
  }
  template <class Other>
  HRESULT As(Ref<Other>& out) const {
    if (!m_p) return E_POINTER;
    return m_p->QueryInterface(IidOf<Other>(), out.PutVoid());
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

// Owns one BSTR.
class BstrHolder {
 public:
  BstrHolder() = default;
  explicit BstrHolder(BSTR owned) : m_text(owned) {}
  BstrHolder(const BstrHolder&) = delete;
  BstrHolder& operator=(const BstrHolder&) = delete;
  ~BstrHolder() { SysFreeString(m_text); }
  BSTR* Put() {
    SysFreeString(std::exchange(m_text, nullptr));
    return &m_text;
  }
  BSTR Get() const { return m_text; }
  BSTR Detach() { return std::exchange(m_text, nullptr); }
  std::u16string Text() const {
    return m_text ? std::u16string(m_text, SysStringLen(m_text)) : u"";
  }
  std::string Utf8() const { return Utf16ToUtf8(Text()); }

 private:
  BSTR m_text = nullptr;
};

// Owns one VARIANT (cleared on destruction).
class VariantHolder {
 public:
  VariantHolder() { VariantInit(&m_value); }
  VariantHolder(VariantHolder&& other) noexcept : m_value(other.m_value) {
    VariantInit(&other.m_value);
  }
  VariantHolder(const VariantHolder&) = delete;
  VariantHolder& operator=(const VariantHolder&) = delete;
  VariantHolder& operator=(VariantHolder&& other) noexcept {
    if (this != &other) {
      VariantClear(&m_value);
      m_value = other.m_value;
      VariantInit(&other.m_value);
    }
    return *this;
  }
  ~VariantHolder() { VariantClear(&m_value); }
  VARIANT* Put() {
    VariantClear(&m_value);
    return &m_value;
  }
  VARIANT& Get() { return m_value; }
  const VARIANT& Get() const { return m_value; }
  // Hands the value over into *out (which must hold nothing that needs clearing).
  void Detach(VARIANT* out) {
    *out = m_value;
    VariantInit(&m_value);
  }

 private:
  VARIANT m_value;
};

// Owns one SAFEARRAY.
class SafeArrayHolder {
 public:
  SafeArrayHolder() = default;
  explicit SafeArrayHolder(SAFEARRAY* owned) : m_array(owned) {}
  SafeArrayHolder(const SafeArrayHolder&) = delete;
  SafeArrayHolder& operator=(const SafeArrayHolder&) = delete;
  ~SafeArrayHolder() {
    if (m_array) SafeArrayDestroy(m_array);
  }
  SAFEARRAY* Get() const { return m_array; }
  SAFEARRAY* Detach() { return std::exchange(m_array, nullptr); }

 private:
  SAFEARRAY* m_array = nullptr;
};

// For a catch handler: E_OUTOFMEMORY for bad_alloc, E_UNEXPECTED for anything else.
inline HRESULT CaughtHresult() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

// IClone::IsIdentical for an object whose identity is `self`: VARIANT_TRUE when `other` is the
// same object. E_POINTER for a NULL answer pointer; a NULL `other` is not identical.
inline HRESULT AnswerIsIdentical(IUnknown* self, IUnknown* other, VARIANT_BOOL* outIdentical) {
  if (!outIdentical) return E_POINTER;
  *outIdentical = VARIANT_FALSE;
  if (!other) return S_OK;
  Ref<IUnknown> identity;
  if (SUCCEEDED(other->QueryInterface(IID_IUnknown, identity.PutVoid())) && identity.Get() == self) {
    *outIdentical = VARIANT_TRUE;
  }
  return S_OK;
}

}  // namespace ltv::platform::holders
