// Helpers of the JSON component tests: creation, text in and out, the thread's error text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "platform/com/ComApi.h"
#include "platform/data/IJsonArray.h"
#include "platform/data/IJsonObject.h"

namespace ltv::test {

template <class I>
ComPtr<I> NewComponent(const CLSID& clsid) {
  ComPtr<I> object;
  EXPECT_EQ(BqCreateInstance(clsid, object.Put()), S_OK);
  return object;
}

inline ComPtr<IJsonObject> NewJsonObject() { return NewComponent<IJsonObject>(CLSID_JsonObject); }
inline ComPtr<IJsonArray> NewJsonArray() { return NewComponent<IJsonArray>(CLSID_JsonArray); }

// The object parsed from a UTF-8 text (the test fails when it does not parse).
inline ComPtr<IJsonObject> ParseObject(const std::string& text) {
  ComPtr<IJsonObject> object = NewJsonObject();
  EXPECT_EQ(object->Parse(Bstr::FromUtf8(text).Get()), S_OK) << text;
  return object;
}

// The compact JSON text of an object or array, as UTF-8.
template <class I>
std::string TextOf(I* json) {
  Bstr text;
  EXPECT_EQ(json->ToText(0, text.Put()), S_OK);
  return text.ToUtf8();
}

// Takes the calling thread's error object; its description, or "" when there is none.
inline std::u16string TakeErrorDescription() {
  ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.Put()) != S_OK || !info) return {};
  Bstr description;
  info->GetDescription(description.Put());
  return std::u16string(description.View());
}

}  // namespace ltv::test
