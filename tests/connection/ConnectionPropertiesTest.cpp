// The connection property readers: the staging-folder rule and the masked trace text.
#include <gtest/gtest.h>

#include "ConnectionTestSupport.h"
#include "connection/ConnectionProperties.h"
#include "platform/crypto/Encrypt.h"

namespace ltv::test {
namespace {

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
  for (const char16_t* secret : {u"ClearSecret", u"QmFzZTY0", u"TokenSecret"}) {
    EXPECT_EQ(text.find(secret), platform::String::npos) << platform::Utf16ToUtf8(secret);
  }
  SetProperty(set.Get(), u"PASSWORD", encrypted);
  EXPECT_NE(PropertiesToTraceText(set.Get()).find(u"password=********\n"), platform::String::npos);
}

TEST(ConnectionProperties, StagingFolderUnlessTheDefaultIsUsed) {
  ComPtr<IPropertySet> set = MakeProperties({{u"STAGINGFOLDER", Text(u"/stage")}});
  EXPECT_EQ(StagingFolderOf(set.Get()), u"/stage");
  SetProperty(set.Get(), u"USEDEFAULTSTAGINGFOLDER", Bool(false));
  EXPECT_EQ(StagingFolderOf(set.Get()), u"/stage");
  SetProperty(set.Get(), u"USEDEFAULTSTAGINGFOLDER", Bool(true));
  EXPECT_EQ(StagingFolderOf(set.Get()), u"");
  ComPtr<IPropertySet> notText = MakeProperties({{u"STAGINGFOLDER", Int(4)}});
  EXPECT_EQ(StagingFolderOf(notText.Get()), u"");
}

}  // namespace
}  // namespace ltv::test
