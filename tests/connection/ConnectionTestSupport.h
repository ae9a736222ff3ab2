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
#include "platform/data/IPropertySet.h"

namespace ltv::test {

// Creates a library class through its factory of the object map, as a host does.
template <class I>
HRESULT CreateThroughObjectMap(REFCLSID clsid, ComPtr<I>& outObject) {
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
  for (const auto& [name, value] : properties) {
    EXPECT_EQ(set->SetProperty(Bstr(name).Get(), value), S_OK);
  }
  return set;
}

inline void SetProperty(IPropertySet* set, const char16_t* name, const Variant& value) {
  ASSERT_EQ(set->SetProperty(Bstr(name).Get(), value), S_OK);
}

// Whether the set holds `name`, and its value.
inline bool HasProperty(IPropertySet* set, const char16_t* name, Variant* outValue = nullptr) {
  Variant value;
  const bool present = SUCCEEDED(set->GetProperty(Bstr(name).Get(), value.Put()));
  if (outValue) *outValue = value;
  return present;
}

}  // namespace ltv::test
