// Helpers of the request component's tests: settings put into a property set, the thread's
// error text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/HttpHolders.h"

namespace ltv::platform::test_support {

inline void SetText(IPropertySet* set, const char16_t* name, const std::string& text) {
  http::BstrHolder n(name), v(Utf8ToUtf16(text));
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = v.Get();
  ASSERT_EQ(set->SetProperty(n.Get(), value), S_OK);
}

inline void SetBool(IPropertySet* set, const char16_t* name, bool on) {
  http::BstrHolder n(name);
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BOOL;
  value.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
  ASSERT_EQ(set->SetProperty(n.Get(), value), S_OK);
}

// The description of the calling thread's error object, empty without one.
inline std::u16string ErrorDescription() {
  http::Ref<IErrorInfo> info;
  if (GetErrorInfo(0, info.Put()) != S_OK || !info) return {};
  http::BstrHolder text;
  info->GetDescription(text.Put());
  return text.Text();
}

}  // namespace ltv::platform::test_support
