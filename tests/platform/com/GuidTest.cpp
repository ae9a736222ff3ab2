// GUID text forms and random GUIDs.
#include <gtest/gtest.h>

#include <string_view>

#include "platform/com/ComApi.h"

namespace {

// Checks both directions between a GUID and its text, and the shape of newly created GUIDs. One
// sample value and its braced text serve as the fixed pair: formatting must give exactly that
// text, and parsing must give the value back. Text that does not fit the form must fail and leave
// a null GUID.
constexpr GUID kSample = {
    0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
constexpr std::u16string_view kSampleText = u"{1CF2B120-547D-101B-8E65-08002B2BD119}";

TEST(GuidTest, TextIsBracedUpperCaseAndCountsTheNul) {
  OLECHAR buffer[39];
  // 38 characters and the NUL make 39, and the return value counts both.
  EXPECT_EQ(StringFromGUID2(kSample, buffer, 39), 39);
  EXPECT_EQ(std::u16string_view(buffer), kSampleText);
  // Small fields must be padded with zeros: 0xAB becomes 000000AB.
  const GUID small = {0xAB, 0x1, 0x2, {0, 0, 0, 0, 0, 0, 0, 0x0F}};
  EXPECT_EQ(StringFromGUID2(small, buffer, 39), 39);
  EXPECT_EQ(std::u16string_view(buffer), u"{000000AB-0001-0002-0000-00000000000F}");
}

TEST(GuidTest, TooSmallBufferGivesZero) {
  // One unit short: the text would fit, but not its NUL.
  OLECHAR buffer[38] = {};
  EXPECT_EQ(StringFromGUID2(kSample, buffer, 38), 0);
  EXPECT_EQ(StringFromGUID2(kSample, nullptr, 39), 0);
}

TEST(GuidTest, StringFromClsidUsesTaskMemory) {
  LPOLESTR text = nullptr;
  ASSERT_EQ(StringFromCLSID(kSample, &text), S_OK);
  EXPECT_EQ(std::u16string_view(text), kSampleText);
  // The string belongs to the caller and came from the task allocator, so it is freed there.
  CoTaskMemFree(text);
}

TEST(GuidTest, ParsesAnyLetterCase) {
  CLSID clsid = GUID_NULL;
  EXPECT_EQ(CLSIDFromString(u"{1cf2b120-547d-101b-8e65-08002b2bd119}", &clsid), S_OK);
  EXPECT_EQ(clsid, kSample);
  IID iid = GUID_NULL;
  EXPECT_EQ(IIDFromString(u"{1CF2b120-547D-101b-8E65-08002B2bD119}", &iid), S_OK);
  EXPECT_EQ(iid, kSample);
}

TEST(GuidTest, BadTextIsClassStringError) {
  // Covers missing braces, trailing text, a missing or wrong separator, a non-hex letter, and text
  // that is too short.
  const char16_t* const kBad[] = {
      u"",
      u"1CF2B120-547D-101B-8E65-08002B2BD119",
      u"{1CF2B120-547D-101B-8E65-08002B2BD119",
      u"{1CF2B120-547D-101B-8E65-08002B2BD119}x",
      u"{1CF2B120-547D-101B-8E6508002B2BD119}",
      u"{1CF2B120_547D-101B-8E65-08002B2BD119}",
      u"{1CF2B12G-547D-101B-8E65-08002B2BD119}",
      u"{1CF2B120-547D-101B-8E65-08002B2BD11}",
      u"{1CF2B1",
      u"quorOrbClient.Uploader",
  };
  for (const char16_t* text : kBad) {
    SCOPED_TRACE(testing::Message() << "length " << std::u16string_view(text).size());
    // Starts from a valid value, so that the null GUID below shows the failing call reset it.
    CLSID clsid = kSample;
    EXPECT_EQ(CLSIDFromString(text, &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(clsid, GUID_NULL);
    IID iid = kSample;
    EXPECT_EQ(IIDFromString(text, &iid), CO_E_CLASSSTRING);
  }
  CLSID clsid;
  EXPECT_EQ(CLSIDFromString(nullptr, &clsid), CO_E_CLASSSTRING);
}

TEST(GuidTest, NewGuidsAreRandomVersionFourAndRoundTrip) {
  GUID first = GUID_NULL, second = GUID_NULL;
  ASSERT_EQ(CoCreateGuid(&first), S_OK);
  ASSERT_EQ(CoCreateGuid(&second), S_OK);
  EXPECT_NE(first, second);
  for (const GUID& guid : {first, second}) {
    // The top four bits of Data3 hold the version, 4 for random GUIDs.
    EXPECT_EQ(guid.Data3 >> 12, 4);
    // The top two bits of this byte must be binary 10, the standard variant, so the byte lies
    // between 0x80 and 0xBF.
    EXPECT_EQ(guid.Data4[0] & 0xC0, 0x80);
    OLECHAR text[39];
    ASSERT_EQ(StringFromGUID2(guid, text, 39), 39);
    GUID back = GUID_NULL;
    EXPECT_EQ(CLSIDFromString(text, &back), S_OK);
    EXPECT_EQ(back, guid);
  }
  EXPECT_EQ(CoCreateGuid(nullptr), E_POINTER);
}

}  // namespace
