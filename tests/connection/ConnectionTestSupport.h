// Helpers of the connection tests: creation through the object map and property sets.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/ObjectMap.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/com/ComponentObject.h"
#include "platform/com/IClone.h"
#include "platform/data/IPropertySet.h"

namespace ltv::test {

// Creates a library class through its factory of the object map, as a host does.
template <class I>
HRESULT CreateThroughObjectMap(REFCLSID clsid, ComPtr<I>& outObject) {
  // Cleared first, so a class missing from the map leaves the caller with null and not with an
  // earlier object.
  outObject = nullptr;
  const ClassRow* row = FindClassRow(clsid);
  if (!row) return REGDB_E_CLASSNOTREG;
  ComPtr<IClassFactory> factory = ComPtr<IClassFactory>::Adopt(row->createFactory());
  return factory->CreateInstance(nullptr, IidOf<I>(), outObject.PutVoid());
}

using Property = std::pair<const char16_t*, Variant>;

inline Variant Text(const char16_t* text) { return Variant::FromString(text); }
inline Variant Int(LONG value) { return Variant::FromInt32(value); }
inline Variant Bool(bool value) { return Variant::FromBool(value); }

// A new PropertySet holding `properties` in order.
inline ComPtr<IPropertySet> MakeProperties(std::initializer_list<Property> properties) {
  ComPtr<IPropertySet> set;
  EXPECT_EQ(BqCreateInstance(CLSID_PropertySet, set.Put()), S_OK);
  // Entries are set one by one, so when a name occurs twice the later value is set last. The
  // refusal test for connection strings relies on this when it gives URL twice.
  for (const auto& [name, value] : properties) {
    EXPECT_EQ(set->SetProperty(Bstr(name).Get(), value), S_OK);
  }
  return set;
}

inline void SetProperty(IPropertySet* set, const char16_t* name, const Variant& value) {
  // A failure here ends only this helper; the calling test runs on, though it is marked as failed.
  ASSERT_EQ(set->SetProperty(Bstr(name).Get(), value), S_OK);
}

// Whether the set holds `name`, and its value.
inline bool HasProperty(IPropertySet* set, const char16_t* name, Variant* outValue = nullptr) {
  Variant value;
  // Presence is judged by the success of GetProperty alone, so a name held with an empty value
  // still counts as present.
  const bool present = SUCCEEDED(set->GetProperty(Bstr(name).Get(), value.Put()));
  // Written even when the name is absent, so a value the caller had there before does not survive.
  if (outValue) *outValue = value;
  return present;
}

// A host's own property set: offers IPropertySet and IClone alone (none of the platform set's
// inner interfaces), answering through a platform set it holds.
class ForeignPropertySet final
    : public platform::ComponentObject<ForeignPropertySet, IPropertySet, IClone> {
 public:
  // The constructor is private, so a wrapper is made only here and is handed out already held by a
  // ComPtr.
  static ComPtr<IPropertySet> Wrapping(ComPtr<IPropertySet> inner) {
    ComPtr<IPropertySet> set;
    *set.Put() = new ForeignPropertySet(std::move(inner));
    return set;
  }

  // The IPropertySet methods pass arguments, outputs and result codes through unchanged, so a test
  // that behaves differently with this set does so because of the interfaces it offers.
  HRESULT get_Count(LONG* outCount) override { return m_inner->get_Count(outCount); }
  HRESULT GetProperty(BSTR name, VARIANT* outValue) override {
    return m_inner->GetProperty(name, outValue);
  }
  HRESULT GetProperties(VARIANT names, VARIANT* outValues) override {
    return m_inner->GetProperties(names, outValues);
  }
  HRESULT GetAllProperties(VARIANT* outNames, VARIANT* outValues) override {
    return m_inner->GetAllProperties(outNames, outValues);
  }
  HRESULT SetProperty(BSTR name, VARIANT value) override {
    return m_inner->SetProperty(name, value);
  }
  HRESULT SetProperties(VARIANT names, VARIANT values) override {
    return m_inner->SetProperties(names, values);
  }
  HRESULT IsEqual(IPropertySet* other, VARIANT_BOOL* outEqual) override {
    // The other set is passed on as it is; if it is a wrapper too, the inner set is compared with
    // a foreign object.
    return m_inner->IsEqual(other, outEqual);
  }
  HRESULT RemoveProperty(BSTR name) override { return m_inner->RemoveProperty(name); }

  HRESULT Clone(IClone** outCopy) override {
    ComPtr<IClone> copy;
    // The inner set makes the copy, which is then wrapped again. Returned bare, it would be a
    // platform set, and code under test that clones its input would no longer be dealing with a
    // foreign one.
    HRESULT hr = m_inner.TryAs<IClone>()->Clone(copy.Put());
    if (FAILED(hr)) return hr;
    ComPtr<IPropertySet> wrapped = Wrapping(copy.TryAs<IPropertySet>());
    // Gives the caller a reference of its own before the local pointer releases the wrapper on
    // return.
    return wrapped->QueryInterface(IID_IClone, reinterpret_cast<void**>(outCopy));
  }
  // Of IClone only Clone works. This IsEqual overload is separate from the one taking an
  // IPropertySet, which does answer.
  HRESULT Assign(IClone*) override { return E_NOTIMPL; }
  HRESULT IsEqual(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsIdentical(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }

 private:
  explicit ForeignPropertySet(ComPtr<IPropertySet> inner) : m_inner(std::move(inner)) {}
  ComPtr<IPropertySet> m_inner;
};

}  // namespace ltv::test
