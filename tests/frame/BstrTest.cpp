// InlineBstr: a key name handed over as a BSTR without an allocation.
#include <gtest/gtest.h>

#include <string>

#include "frame/Bstr.h"

namespace {

// A callee sees a BSTR like any other: its length from the prefix and its NUL-terminated text,
// for a short key kept in place and for a text too long for that.
TEST(InlineBstr, LooksLikeAnAllocatedBstrToTheCallee) {
  const std::u16string longText(60, u'k');
  for (const char16_t* text :
       {u"", u"PASSWORD", u"UseSSOIdentityIfPortalOwned", longText.c_str()}) {
    SCOPED_TRACE(ltv::platform::Utf16ToUtf8(text));
    const ltv::InlineBstr name(text);
    const ltv::Bstr allocated(text);
    ASSERT_NE(name.Get(), nullptr);
    EXPECT_EQ(SysStringLen(name.Get()), SysStringLen(allocated.Get()));
    EXPECT_EQ(SysStringByteLen(name.Get()), SysStringByteLen(allocated.Get()));
    EXPECT_EQ(std::u16string(name.Get()), std::u16string(text));
  }
  EXPECT_EQ(ltv::InlineBstr(nullptr).Get(), nullptr);
}

}  // namespace
