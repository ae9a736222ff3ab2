// Helpers of the tests that register server-object proxy classes: class objects that make a new
// object per request, and class ids as the proxy-type classes hand them out.
#pragma once

#include <gtest/gtest.h>

#include "LTVClient/Clsids.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/ui/ComponentLocator.h"
#include "support/TestClassFactory.h"

namespace ltv::test {

// A class object that makes a new T for every request.
template <class T>
TestClassFactory Making() {
  return TestClassFactory(
      [](REFIID iid, void** outObject) { return MakeObject<T>()->QueryInterface(iid, outObject); });
}

inline ComPtr<IUidValue> Uid(REFCLSID clsid) {
  ComPtr<IUidValue> uid;
  EXPECT_EQ(BqCreateInstance(CLSID_UidValue, uid.Put()), S_OK);
  OLECHAR text[40] = {};
  StringFromGUID2(clsid, text, 40);
  EXPECT_EQ(uid->put_Value(Variant::FromString(text)), S_OK);
  return uid;
}

}  // namespace ltv::test
