// BSTR layout: the byte-length prefix, lengths, the terminator and reallocation.
#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

#include "platform/com/ComApi.h"

namespace {

// Checks the memory layout of a BSTR: a four-byte length in bytes stands right before the text,
// and a terminator that the length leaves out follows it. PrefixOf reads that length straight from
// memory, so the tests can compare it with what the length functions report; it needs a non-null
// BSTR.
std::uint32_t PrefixOf(BSTR text) {
  std::uint32_t prefix;
  std::memcpy(&prefix, reinterpret_cast<const char*>(text) - sizeof(prefix), sizeof(prefix));
  return prefix;
}

TEST(BstrTest, SysAllocStringStoresByteLengthBeforeTheText) {
  BSTR text = SysAllocString(u"Apartment");
  ASSERT_NE(text, nullptr);
  // Nine characters of two bytes each make 18; the terminator is not counted.
  EXPECT_EQ(SysStringByteLen(text), 18u);
  EXPECT_EQ(SysStringLen(text), 9u);
  EXPECT_EQ(PrefixOf(text), 18u);
  EXPECT_EQ(std::u16string_view(text), u"Apartment");
  EXPECT_EQ(text[9], u'\0');
  SysFreeString(text);
}

TEST(BstrTest, NullBstrHasLengthZero) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  // Freeing null must do nothing.
  SysFreeString(nullptr);
}

TEST(BstrTest, ByteLengthKeepsOddLengthsAndEndsWithNul) {
  const char data[] = "abcdefg";
  for (UINT length : {0u, 1u, 2u, 5u, 6u, 7u}) {
    SCOPED_TRACE(length);
    BSTR text = SysAllocStringByteLen(data, length);
    ASSERT_NE(text, nullptr);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    EXPECT_EQ(SysStringByteLen(text), length);
    // An odd byte is dropped from the character count: 5 bytes give 2 characters, while the prefix
    // keeps 5.
    EXPECT_EQ(SysStringLen(text), length / 2);
    EXPECT_EQ(PrefixOf(text), length);
    EXPECT_EQ(std::memcmp(bytes, data, length), 0);
    // Two zero bytes follow the data even after an odd length; for 5 they are bytes 5 and 6.
    EXPECT_EQ(bytes[length], 0);
    EXPECT_EQ(bytes[length + 1], 0);
    SysFreeString(text);
  }
}

TEST(BstrTest, AllocWithLengthKeepsEmbeddedNulAndZeroFillsWithoutText) {
  BSTR embedded = SysAllocStringLen(u"a\0b", 3);
  ASSERT_NE(embedded, nullptr);
  EXPECT_EQ(SysStringLen(embedded), 3u);
  // The view gets an explicit length, since it would otherwise stop at the embedded NUL.
  EXPECT_EQ(std::u16string_view(embedded, 3), std::u16string_view(u"a\0b", 3));
  SysFreeString(embedded);

  BSTR blank = SysAllocStringLen(nullptr, 4);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(SysStringLen(blank), 4u);
  // Index 4 is the terminator, hence the inclusive bound.
  for (UINT i = 0; i <= 4; ++i) EXPECT_EQ(blank[i], u'\0');
  SysFreeString(blank);
}

TEST(BstrTest, ReallocAcceptsTextInsideTheOldString) {
  BSTR text = SysAllocString(u"Hello world");
  // The source lies inside the string being replaced, so its text must be copied before the old
  // block is given up.
  ASSERT_EQ(SysReAllocString(&text, text + 6), TRUE);
  EXPECT_EQ(std::u16string_view(text), u"world");
  EXPECT_EQ(SysStringLen(text), 5u);
  // From "world", three characters starting at index 1 give "orl", which is 6 bytes.
  ASSERT_EQ(SysReAllocStringLen(&text, text + 1, 3), TRUE);
  EXPECT_EQ(std::u16string_view(text), u"orl");
  EXPECT_EQ(SysStringByteLen(text), 6u);
  SysFreeString(text);
}

TEST(BstrTest, ReallocWithoutTargetFails) {
  EXPECT_EQ(SysReAllocString(nullptr, u"x"), FALSE);
  EXPECT_EQ(SysReAllocStringLen(nullptr, u"x", 1), FALSE);
}

}  // namespace
