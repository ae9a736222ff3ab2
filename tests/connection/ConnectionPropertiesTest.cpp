// The connection property readers and writers: the staging-folder rule, the masked trace text,
// the texts written in one piece.
#include <gtest/gtest.h>

#include <string>

#include "ConnectionTestSupport.h"
#include "connection/ConnectionProperties.h"
#include "platform/core/String.h"
#include "platform/crypto/Encrypt.h"

namespace ltv::test {
namespace {

// Checks how stored properties are turned into text and how text is stored as a property. Each
// test builds its own set with MakeProperties, calls the function under test on it and compares
// the result, so the tests share no state. Several of them write a name in one letter case and
// look it up in another, because the set is expected to find names whatever their case.
TEST(ConnectionProperties, TraceTextMasksPasswordsAndTokens) {
  Variant encrypted;
  platform::Encrypt encrypt;
  ASSERT_EQ(encrypt.EncryptString(u"CipherSecret", encrypted.Put()), S_OK);
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(u"http://h/a")},
                                             {u"password", Text(u"ClearSecret")},
                                             {u"ENCRYPTED_PASSWORD", Text(u"QmFzZTY0")},
                                             {u"EXTERNALTOKEN", Text(u"TokenSecret")},
                                             {u"CONNECTIONMODE", Int(1)}});
  const platform::String text = PropertiesToTraceText(set.Get());
  EXPECT_NE(text.find(u"URL=http://h/a\n"), platform::String::npos);
  EXPECT_NE(text.find(u"CONNECTIONMODE=1\n"), platform::String::npos);
  // The search is for the values themselves, not for the mask, so a secret that shows up anywhere
  // in the text fails the test, whichever key it came from.
  for (const char16_t* secret : {u"ClearSecret", u"QmFzZTY0", u"TokenSecret"}) {
    EXPECT_EQ(text.find(secret), platform::String::npos) << platform::Utf16ToUtf8(secret);
  }
  // Now the password is an encrypted value instead of a text. It must be masked as well, under the
  // spelling "password" the set was first given.
  SetProperty(set.Get(), u"PASSWORD", encrypted);
  EXPECT_NE(PropertiesToTraceText(set.Get()).find(u"password=********\n"), platform::String::npos);
}

TEST(ConnectionProperties, StagingFolderUnlessTheDefaultIsUsed) {
  ComPtr<IPropertySet> set = MakeProperties({{u"STAGINGFOLDER", Text(u"/stage")}});
  EXPECT_EQ(StagingFolderOf(set.Get()), u"/stage");
  // A missing flag and a false flag behave alike; only true hides the folder that is still stored
  // in the set.
  SetProperty(set.Get(), u"USEDEFAULTSTAGINGFOLDER", Bool(false));
  EXPECT_EQ(StagingFolderOf(set.Get()), u"/stage");
  SetProperty(set.Get(), u"USEDEFAULTSTAGINGFOLDER", Bool(true));
  EXPECT_EQ(StagingFolderOf(set.Get()), u"");
  // A folder that is not a text is not converted: the number 4 gives an empty result, not "4".
  ComPtr<IPropertySet> notText = MakeProperties({{u"STAGINGFOLDER", Int(4)}});
  EXPECT_EQ(StagingFolderOf(notText.Get()), u"");
}

// A text written in one piece ends where a C text would: at the first NUL.
TEST(ConnectionProperties, WrittenTextsEndAtTheirFirstNul) {
  using namespace std::string_literals;
  // Cases with an embedded NUL need the s suffix: u"/ad\0min"s keeps all seven characters, while a
  // plain literal would already be cut at the NUL on its way into the string.
  const struct {
    const char* name;
    std::u16string head;
    std::u16string tail;
    std::u16string expected;
  } kCases[] = {
      {"head and tail", u"http://h:8/site", u"/services", u"http://h:8/site/services"},
      {"no tail", u"http://h/a", u"", u"http://h/a"},
      {"empty head", u"", u"/rest", u"/rest"},
      {"both empty", u"", u"", u""},
      {"non-ASCII and surrogates kept", u"http://h/\u00e9\U0001F600", u"/admin",
       u"http://h/\u00e9\U0001F600/admin"},
      {"NUL in the head drops the rest", u"http://h/a\0b"s, u"/admin", u"http://h/a"},
      {"NUL in the tail", u"http://h", u"/ad\0min"s, u"http://h/ad"},
      // Around the longest text kept off the heap (255 characters).
      {"255 characters", std::u16string(250, u'a'), u"/rest", std::u16string(250, u'a') + u"/rest"},
      {"256 characters", std::u16string(251, u'b'), u"/rest", std::u16string(251, u'b') + u"/rest"},
      {"a long text", std::u16string(900, u'c'), u"/admin", std::u16string(900, u'c') + u"/admin"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ComPtr<IPropertySet> set = MakeProperties({});
    ASSERT_EQ(WriteTextProperty(set.Get(), u"AdminURL", c.head, c.tail), S_OK);
    Variant value;
    ASSERT_TRUE(ReadProperty(set.Get(), u"adminUrl", value));
    ASSERT_EQ(value.vt, VT_BSTR);
    // The length comes from the BSTR itself. Reading the value as a C text would stop at a NUL and
    // hide characters wrongly kept behind it.
    EXPECT_EQ(std::u16string(value.bstrVal, SysStringLen(value.bstrVal)), c.expected);
    // What the formatter gives for "%s" followed by a tail without NUL.
    if (c.tail.find(u'\0') == std::u16string::npos) {
      // The tail becomes part of the format string here, so a tail added to the table must not
      // contain a percent sign.
      EXPECT_EQ(TextThen(c.head, c.tail),
                platform::String::Format((u"%s" + c.tail).c_str(), platform::String(c.head)));
    }
  }
  EXPECT_EQ(WriteTextProperty(nullptr, u"URL", u"x"), E_POINTER);
  EXPECT_EQ(WriteProperty(nullptr, u"URL", Text(u"x")), E_POINTER);
}

// A written value belongs to the set: changing or freeing what was written changes nothing.
TEST(ConnectionProperties, WrittenValuesAreCopied) {
  ComPtr<IPropertySet> set = MakeProperties({});
  {
    Variant value = Text(u"first");
    ASSERT_EQ(WriteProperty(set.Get(), u"URL", value), S_OK);
    // A set that kept the caller's buffer would now read "Xirst", or freed memory once the block
    // ends.
    value.bstrVal[0] = u'X';
  }
  platform::String text;
  ASSERT_TRUE(ReadTextProperty(set.Get(), u"url", text));
  EXPECT_EQ(text, u"first");
}

}  // namespace
}  // namespace ltv::test
