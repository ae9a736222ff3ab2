// InlineBstr: a key name handed over as a BSTR without an allocation.
#include <gtest/gtest.h>

#include <string>

#include "frame/Bstr.h"

namespace {

// A callee sees a BSTR like any other: its length from the prefix and its NUL-terminated text,
// for a short key kept in place and for a text too long for that.
TEST(InlineBstr, LooksLikeAnAllocatedBstrToTheCallee) {
  const std::u16string longText(60, u'k');
  // Around the end of the block kept in place (47 characters): the last that fits, the first
  // that does not, one past it.
  const std::u16string fits(47, u'f');
  const std::u16string justOver(48, u'o');
  const std::u16string over(49, u'v');
  const std::u16string surrogates = std::u16string(45, u'a') + u"\U0001F600";
  for (const char16_t* text : {u"", u"PASSWORD", u"UseSSOIdentityIfPortalOwned", u"\u00e9t\u00e9",
                               fits.c_str(), justOver.c_str(), over.c_str(), surrogates.c_str(),
                               longText.c_str()}) {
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
