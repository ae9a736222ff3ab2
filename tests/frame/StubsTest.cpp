// Tests of the fixed behaviours of unsupported methods.
#include "frame/Stubs.h"

#include <gtest/gtest.h>

namespace ltv {
namespace {

// The stubs accept argument lists of differing length and type. The preset 42 would reveal a write
// through the pointer.
TEST(Stubs, NotImplementedAndSucceedLeaveArgumentsAlone) {
  LONG out = 42;
  BSTR text = nullptr;
  EXPECT_EQ(StubNotImplemented(), E_NOTIMPL);
  EXPECT_EQ(StubNotImplemented(1, &out, &text, 2.0), E_NOTIMPL);
  EXPECT_EQ(StubSucceed(), S_OK);
  EXPECT_EQ(StubSucceed(&out, &text, 3), S_OK);
  EXPECT_EQ(out, 42);
  EXPECT_EQ(text, nullptr);
}

// The preset non-null pointer shows that null is really written; it is never dereferenced. A null
// out pointer yields E_POINTER instead.
TEST(Stubs, NullResultWritesNull) {
  IUnknown* result = reinterpret_cast<IUnknown*>(0x10);
  EXPECT_EQ(StubNullResult(7, &result), S_OK);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(StubNullResult(7, static_cast<IUnknown**>(nullptr)), E_POINTER);
}

}  // namespace
}  // namespace ltv
