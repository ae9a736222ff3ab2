// Helpers of the value object tests: text enumerators, JSON objects and getter reads.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LTVClient/frame/IEnumBSTR.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"
#include "frame/EnumBSTR.h"
#include "frame/HeapArray.h"
#include "platform/com/ComApi.h"
#include "platform/data/IExtent.h"
#include "platform/data/IJsonArray.h"
#include "platform/data/IJsonObject.h"
#include "support/LibraryClasses.h"

namespace ltv::test {

// Every text an enumerator still hands out, from where it stands.
inline std::vector<std::u16string> Drain(IEnumBSTR* texts) {
  std::vector<std::u16string> drained;
  Bstr text;
  while (texts && texts->Next(text.Put()) == S_OK) drained.emplace_back(text.View());
  return drained;
}

// A string enumerator over `texts` (an empty text included as given).
inline ComPtr<IEnumBSTR> TextsOf(std::initializer_list<const char16_t*> texts) {
  std::vector<Bstr> held;
  HeapArray<BSTR> strings;
  for (const char16_t* text : texts) held.emplace_back(text);
  for (const Bstr& text : held) strings.InsertAt(text.Get(), -1);
  return MakeObject<EnumBSTR>(strings);
}

// A JSON object parsed from UTF-8 text; fails the test when it does not parse.
inline ComPtr<IJsonObject> Json(const char* text) {
  RegisterLibraryClasses();
  ComPtr<IJsonObject> json;
  EXPECT_EQ(BqCreateInstance(CLSID_JsonObject, json.Put()), S_OK);
  if (!json) return json;
  const Bstr source = Bstr::FromUtf8(text);
  EXPECT_EQ(json->Parse(source.Get()), S_OK) << text;
  return json;
}

// A getter's text or value; the object may answer a later interface of the getter's chain.
template <class Object, class I>
std::u16string TextOf(Object* object, HRESULT (I::*getter)(BSTR*)) {
  Bstr text;
  EXPECT_EQ((object->*getter)(text.Put()), S_OK);
  return std::u16string(text.View());
}

template <class Object, class I, class T>
T ValueOf(Object* object, HRESULT (I::*getter)(T*)) {
  T value{};
  EXPECT_EQ((object->*getter)(&value), S_OK);
  return value;
}

}  // namespace ltv::test
