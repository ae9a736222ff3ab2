// Variant: the owning VARIANT wrapper.
#pragma once

#include "platform/com/ComApi.h"

#include <new>
#include <utility>

namespace ltv {

class Variant : public VARIANT {
 public:
  Variant() { VariantInit(this); }
  Variant(const Variant& other) : Variant() { CopyFrom(other); }
  explicit Variant(const VARIANT& other) : Variant() { CopyFrom(other); }
  Variant(Variant&& other) noexcept : VARIANT(other) { VariantInit(&other); }
  ~Variant() { Release(); }
  Variant& operator=(const Variant& other) {
    if (this != &other) {
      Variant copy(other);
      Swap(copy);
    }
    return *this;
  }
  Variant& operator=(Variant&& other) noexcept {
    Swap(other);
    return *this;
  }

  static Variant FromInt32(LONG v) {
    Variant r;
    r.vt = VT_I4;
    r.lVal = v;
    return r;
  }
  static Variant FromBool(bool v) {
    Variant r;
    r.vt = VT_BOOL;
    r.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    return r;
  }
  static Variant FromDouble(double v) {
    Variant r;
    r.vt = VT_R8;
    r.dblVal = v;
    return r;
  }
  // Takes a copy of the text; throws std::bad_alloc when memory runs out.
  static Variant FromString(const OLECHAR* text) {
    Variant r;
    r.bstrVal = SysAllocString(text ? text : u"");
    if (!r.bstrVal) throw std::bad_alloc();
    r.vt = VT_BSTR;
    return r;
  }
  // Takes a new reference.
  static Variant FromUnknown(IUnknown* p) {
    Variant r;
    r.vt = VT_UNKNOWN;
    r.punkVal = p;
    if (p) p->AddRef();
    return r;
  }

  // The address for an out-parameter; clears what was held.
  VARIANT* Put() {
    Release();
    return this;
  }
  void Clear() { Release(); }
  // Hands the value over; this becomes VT_EMPTY.
  VARIANT Detach() {
    VARIANT v = *this;
    VariantInit(this);
    return v;
  }
  HRESULT CopyTo(VARIANT* out) const {
    if (!out) return E_POINTER;
    VariantInit(out);
    return VariantCopy(out, this);
  }
  void Swap(Variant& other) noexcept { std::swap(static_cast<VARIANT&>(*this), static_cast<VARIANT&>(other)); }

 private:
  // An empty value holds nothing to free: the call is saved, which reads of absent keys and
  // out-parameters not yet filled make by the dozen.
  void Release() {
    if (vt != VT_EMPTY) VariantClear(this);
  }
  void CopyFrom(const VARIANT& other) {
    const HRESULT hr = VariantCopy(this, &other);
    if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
  }
};

}  // namespace ltv
