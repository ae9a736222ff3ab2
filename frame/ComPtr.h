// ComPtr: the owning interface reference used everywhere in the library.
#pragma once

#include "platform/com/ComTypes.h"

#include <utility>

namespace ltv {

template <class I>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a new reference on `p`.
  explicit ComPtr(I* p) : m_p(p) {
    if (m_p) m_p->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.m_p) {}
  ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  ~ComPtr() { Reset(); }
  ComPtr& operator=(const ComPtr& other) {
    ComPtr(other).Swap(*this);
    return *this;
  }
  ComPtr& operator=(ComPtr&& other) noexcept {
    ComPtr(std::move(other)).Swap(*this);
    return *this;
  }
  ComPtr& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }

  // Adopts a reference the caller already owns.
  static ComPtr Adopt(I* p) {
    ComPtr result;
    result.m_p = p;
    return result;
  }

  I* Get() const { return m_p; }
  I* operator->() const { return m_p; }
  I& operator*() const { return *m_p; }
  explicit operator bool() const { return m_p != nullptr; }

  // The address for an out-parameter; releases what was held.
  I** Put() {
    Reset();
    return &m_p;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }

  void Reset() {
    if (I* p = std::exchange(m_p, nullptr)) p->Release();
  }
  // Hands our reference over.
  I* Detach() { return std::exchange(m_p, nullptr); }
  // Gives the caller a new reference; NULL out pointer is E_POINTER.
  HRESULT CopyTo(I** out) const {
    if (!out) return E_POINTER;
    *out = m_p;
    if (m_p) m_p->AddRef();
    return S_OK;
  }
  void Swap(ComPtr& other) noexcept { std::swap(m_p, other.m_p); }

  // Queries for another interface; returns the query's HRESULT.
  template <class J>
  HRESULT As(J** out) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!m_p) return E_NOINTERFACE;
    return m_p->QueryInterface(IidOf<J>(), reinterpret_cast<void**>(out));
  }
  // Queries for another interface; NULL when it is not offered.
  template <class J>
  ComPtr<J> TryAs() const {
    ComPtr<J> result;
    if (m_p) m_p->QueryInterface(IidOf<J>(), result.PutVoid());
    return result;
  }

 private:
  I* m_p = nullptr;
};

template <class I, class J>
bool operator==(const ComPtr<I>& a, const ComPtr<J>& b) {
  return a.Get() == b.Get();
}
template <class I>
bool operator==(const ComPtr<I>& a, std::nullptr_t) {
  return a.Get() == nullptr;
}

// Queries any interface pointer for J; NULL when it is not offered.
template <class J, class I>
ComPtr<J> TryAs(I* p) {
  ComPtr<J> result;
  if (p) p->QueryInterface(IidOf<J>(), result.PutVoid());
  return result;
}

}  // namespace ltv
