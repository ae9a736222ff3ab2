// Connection strings through the thread's factory: the writer's keys, order and texts, the
// reader's rules, the refusal of values that would add pairs, and the property-name list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConnectionTestSupport.h"
#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVServerConnectionFactoryImpl3.h"
#include "platform/crypto/Encrypt.h"
#include "platform/data/IStringList.h"
#include "support/LibraryClasses.h"

namespace ltv::test {
namespace {

// Converts property sets to connection strings and back through one factory object, which SetUp
// creates anew for each test. Write and Read check the result code and hand the output on, so a
// test can feed the text of one into the other. The two directions do not mirror each other: the
// URL property travels as SERVERURL, a password leaves only in encrypted form, and a timeout comes
// back as text though only a number is written. The tables fix these rules value by value.
class ConnectionStringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_factory = CreateByClsid<ILTVServerConnectionFactoryImpl3>(CLSID_LTVServerConnectionFactory);
    // A fatal failure in SetUp keeps the test body from running, so the tests use m_factory
    // without checking it.
    ASSERT_TRUE(m_factory);
  }
  std::u16string Write(IPropertySet* set, HRESULT expected = S_OK) {
    Bstr text;
    // EXPECT rather than ASSERT, because the fatal macros can't be used in a function that returns
    // a value.
    EXPECT_EQ(m_factory->PropertySetToConnectionString(set, text.Put()), expected);
    return std::u16string(text.View());
  }
  ComPtr<IPropertySet> Read(const char16_t* text, HRESULT expected = S_OK) {
    ComPtr<IPropertySet> set;
    EXPECT_EQ(m_factory->ConnectionStringToPropertySet(Bstr(text).Get(), set.Put()), expected);
    return set;
  }
  ComPtr<ILTVServerConnectionFactoryImpl3> m_factory;
};

LONG Count(IPropertySet* set) {
  // Starts at -1 so that a call that leaves the count unwritten is not taken for an empty set.
  LONG count = -1;
  EXPECT_EQ(set->get_Count(&count), S_OK);
  return count;
}

TEST_F(ConnectionStringTest, WritesQualifyingKeysInTheirOrderWithTheEnumerationTexts) {
  // Given in a different order from the expected text, which shows that the writer follows its own
  // order. Of the fifteen properties twelve are written; ANONYMOUS, TOKENSERVICEURL and
  // externalToken leave no trace and cause no error.
  ComPtr<IPropertySet> set = MakeProperties({{u"REFERER", Text(u"ref")},
                                             {u"TOKENPROVIDERTYPE", Text(u"LHUB")},
                                             {u"SSLVERIFYPEER", Bool(false)},
                                             {u"ALLOWINSECURETOKENURL", Bool(true)},
                                             {u"USER", Text(u"ann")},
                                             {u"MANAGERURL", Text(u"http://m/x")},
                                             {u"URL", Text(u"https://h/site")},
                                             {u"MACHINE", Text(u"box")},
                                             {u"CONNECTIONMODE", Int(2)},
                                             {u"SERVERTYPE", Int(3)},
                                             {u"MESSAGEFORMAT", Int(1)},
                                             {u"HTTPTIMEOUT", Int(120)},
                                             {u"ANONYMOUS", Bool(false)},
                                             {u"TOKENSERVICEURL", Text(u"https://t")},
                                             {u"externalToken", Text(u"tok")}});
  EXPECT_EQ(Write(set.Get()),
            u"HTTPTIMEOUT=120;MESSAGEFORMAT=quorLTVInternetMessageFormatSoap;"
            u"SERVERTYPE=quorLTVServerTypeLHB;CONNECTIONMODE=quorLTVConnectionModePublisher;"
            u"MACHINE=box;SERVERURL=https://h/site;MANAGERURL=http://m/x;USER=ann;"
            u"ALLOWINSECURETOKENURL=-1;SSLVERIFYPEER=0;TOKENPROVIDERTYPE=LHUB;REFERER=ref");
}

struct WriteCase {
  const char16_t* key;
  Variant value;
  const char16_t* written;  // the whole string
};

TEST_F(ConnectionStringTest, WritesEachValueByItsRule) {
  // An empty expected text means that the property is skipped while the call still succeeds. That
  // happens to a timeout of 60 or one held as text, to enumeration numbers without a name (server
  // type 7, mode -1), to empty texts and to unknown keys. Server type -1 does have a name. True is
  // written as -1, and a machine held as the number 42 is converted to text.
  const WriteCase cases[] = {
      {u"URL", Text(u"https://h/a"), u"SERVERURL=https://h/a"},
      {u"HTTPTIMEOUT", Int(60), u""},
      {u"HTTPTIMEOUT", Text(u"120"), u""},
      {u"MESSAGEFORMAT", Int(3), u"MESSAGEFORMAT=quorLTVInternetMessageFormatBin"},
      {u"SERVERTYPE", Int(-1), u"SERVERTYPE=quorLTVServerTypeUnknown"},
      {u"SERVERTYPE", Int(0), u"SERVERTYPE=quorLTVServerTypeClassic"},
      {u"SERVERTYPE", Int(1), u"SERVERTYPE=quorLTVServerTypeMeridon"},
      {u"SERVERTYPE", Int(2), u"SERVERTYPE=quorLTVServerTypeVDP"},
      {u"SERVERTYPE", Int(7), u""},
      {u"CONNECTIONMODE", Int(0), u"CONNECTIONMODE=quorLTVConnectionModeConsumer"},
      {u"CONNECTIONMODE", Int(1), u"CONNECTIONMODE=quorLTVConnectionModeAdmin"},
      {u"CONNECTIONMODE", Int(-1), u""},
      {u"SSLVERIFYPEER", Bool(true), u"SSLVERIFYPEER=-1"},
      {u"USER", Text(u""), u""},
      {u"MACHINE", Int(42), u"MACHINE=42"},
      {u"BYVALUE", Bool(true), u""},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.key));
    EXPECT_EQ(Write(MakeProperties({{c.key, c.value}}).Get()), c.written);
  }
}

TEST_F(ConnectionStringTest, PasswordTravelsOnlyEncryptedAndReadsBackAsTheSamePassword) {
  ComPtr<IPropertySet> set =
      MakeProperties({{u"PASSWORD", Text(u"s3cret")}, {u"USER", Text(u"ann")}});
  const std::u16string text = Write(set.Get());
  // With position 0, rfind tries only the start of the text, so this is a "starts with" check. It
  // also shows that the password pair comes before USER.
  EXPECT_EQ(text.rfind(u"ENCRYPTED_PASSWORD=", 0), 0u);
  EXPECT_EQ(text.find(u"s3cret"), std::u16string::npos);
  ComPtr<IPropertySet> read = Read(text.c_str());
  Variant password;
  ASSERT_TRUE(HasProperty(read.Get(), u"PASSWORD", &password));
  // The pair ENCRYPTED_PASSWORD is stored under the key PASSWORD as a byte array that is still
  // encrypted, so it has to be decrypted before it can be compared.
  ASSERT_EQ(password.vt, VT_ARRAY | VT_UI1);
  platform::Encrypt encrypt;
  Bstr clear;
  ASSERT_EQ(encrypt.DecryptString(password, clear.Put()), S_OK);
  EXPECT_EQ(clear.View(), u"s3cret");
  // The encrypted form writes the same way a clear one does.
  EXPECT_EQ(Write(read.Get()).rfind(u"ENCRYPTED_PASSWORD=", 0), 0u);
}

TEST_F(ConnectionStringTest, ValuesThatWouldAddAPairAreRefused) {
  // The semicolon would end the pair: USER would read back as "x", followed by a separate
  // SERVERURL pair.
  const char16_t* injected = u"x;SERVERURL=https://other/site/admin";
  for (const char16_t* key : {u"USER", u"URL", u"REFERER", u"TOKENPROVIDERTYPE"}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(key));
    ComPtr<IPropertySet> set =
        MakeProperties({{u"URL", Text(u"https://h/site")}, {key, Text(injected)}});
    Bstr text;
    EXPECT_EQ(m_factory->PropertySetToConnectionString(set.Get(), text.Put()), E_INVALIDARG);
    // A refusal leaves no partial string behind.
    EXPECT_EQ(text.Get(), nullptr);
  }
  // A value may hold "=": the reader splits each pair at its first one.
  ComPtr<IPropertySet> read = Read(Write(MakeProperties({{u"USER", Text(u"a=b")}}).Get()).c_str());
  Variant user;
  ASSERT_TRUE(HasProperty(read.Get(), u"USER", &user));
  EXPECT_EQ(std::u16string(user.bstrVal), u"a=b");
}

TEST_F(ConnectionStringTest, ReaderTakesTheFirstValueOfAKey) {
  ComPtr<IPropertySet> read =
      Read(u"SERVERURL=https://h/site;USER=ann;serverurl=https://other/site;USER=eve");
  Variant url;
  Variant user;
  ASSERT_TRUE(HasProperty(read.Get(), u"URL", &url));
  ASSERT_TRUE(HasProperty(read.Get(), u"USER", &user));
  EXPECT_EQ(std::u16string(url.bstrVal), u"https://h/site");
  EXPECT_EQ(std::u16string(user.bstrVal), u"ann");
  // Four pairs give two properties: the repeated keys neither replace the first value nor add an
  // entry under another spelling.
  EXPECT_EQ(Count(read.Get()), 2);
}

struct ReadCase {
  const char16_t* text;
  const char16_t* key;  // NULL: the set stays empty
  Variant value;
};

TEST_F(ConnectionStringTest, ReadsEachKeyByItsRuleInAnyLetterCase) {
  // The timeout stays a text. Unknown or empty names fall back to a fixed number: 2 for the
  // message format, -1 for the server type, 0 for the mode. Only "-1" reads as true, so "true"
  // gives false. The key for the address is SERVERURL; "url" is ignored like any unknown key,
  // without an error.
  const ReadCase cases[] = {
      {u"HTTPTIMEOUT=120", u"HTTPTIMEOUT", Text(u"120")},
      {u"messageformat=quorltvinternetmessageformatsoap", u"MESSAGEFORMAT", Int(1)},
      {u"MESSAGEFORMAT=whatever", u"MESSAGEFORMAT", Int(2)},
      {u"MESSAGEFORMAT=", u"MESSAGEFORMAT", Int(2)},
      {u"SERVERTYPE=QUORLTVSERVERTYPEVDP", u"SERVERTYPE", Int(2)},
      {u"SERVERTYPE=", u"SERVERTYPE", Int(-1)},
      {u"CONNECTIONMODE=quorLTVConnectionModeAdmin", u"CONNECTIONMODE", Int(1)},
      {u"CONNECTIONMODE=other", u"CONNECTIONMODE", Int(0)},
      {u"SSLVERIFYPEER=-1", u"SSLVERIFYPEER", Bool(true)},
      {u"SSLVERIFYPEER=true", u"SSLVERIFYPEER", Bool(false)},
      {u"allowInsecureTokenUrl=-1", u"ALLOWINSECURETOKENURL", Bool(true)},
      {u"user=ann", u"USER", Text(u"ann")},
      {u"PASSWORD=clear", u"PASSWORD", Text(u"clear")},
      {u"Machine=box", u"MACHINE", Text(u"box")},
      {u"REFERER=r", u"REFERER", Text(u"r")},
      {u"url=https://h/a", nullptr, Variant()},
      {u"CertInfo=x", nullptr, Variant()},
      {u"", nullptr, Variant()},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    ComPtr<IPropertySet> read = Read(c.text);
    ASSERT_TRUE(read);
    // Nothing recognised still gives a set, only an empty one.
    if (!c.key) {
      EXPECT_EQ(Count(read.Get()), 0);
      continue;
    }
    EXPECT_EQ(Count(read.Get()), 1);
    Variant value;
    ASSERT_TRUE(HasProperty(read.Get(), c.key, &value));
    // Must come before the comparisons below, since vt decides which member of the variant may be
    // read.
    ASSERT_EQ(value.vt, c.value.vt);
    if (value.vt == VT_BSTR) {
      EXPECT_EQ(std::u16string(value.bstrVal), c.value.bstrVal);
    } else if (value.vt == VT_I4) {
      EXPECT_EQ(value.lVal, c.value.lVal);
    } else {
      EXPECT_EQ(value.boolVal, c.value.boolVal);
    }
    // The key is stored in the reader's letter case.
    Variant names;
    Variant values;
    ASSERT_EQ(read->GetAllProperties(names.Put(), values.Put()), S_OK);
    BSTR* stored = nullptr;
    // Locks the array and gives a pointer into it. The names still belong to the array, so they
    // are not freed here, and the lock is released after the comparison.
    ASSERT_EQ(SafeArrayAccessData(names.parray, reinterpret_cast<void**>(&stored)), S_OK);
    EXPECT_EQ(std::u16string(stored[0]), c.key);
    SafeArrayUnaccessData(names.parray);
  }
}

TEST_F(ConnectionStringTest, UndecodableEncryptedPasswordFailsTheWholeReading) {
  ComPtr<IPropertySet> set;
  // USER comes first and is readable, yet no set is handed out: the reader does not return what it
  // gathered before the failure.
  EXPECT_EQ(m_factory->ConnectionStringToPropertySet(
                Bstr(u"USER=ann;ENCRYPTED_PASSWORD=bm53RITsrLJvb7itoaK=").Get(), set.Put()),
            E_FAIL);
  EXPECT_FALSE(set);
  // An empty encrypted password fails too, unlike an empty MESSAGEFORMAT or SERVERTYPE, which
  // falls back to a number.
  EXPECT_EQ(m_factory->ConnectionStringToPropertySet(Bstr(u"ENCRYPTED_PASSWORD=").Get(),
                                                     set.Put()),
            E_FAIL);
}

TEST_F(ConnectionStringTest, NullArgumentsAndAnEmptySet) {
  Bstr text;
  ComPtr<IPropertySet> set;
  EXPECT_EQ(m_factory->PropertySetToConnectionString(nullptr, text.Put()), E_POINTER);
  EXPECT_EQ(m_factory->ConnectionStringToPropertySet(nullptr, set.Put()), E_POINTER);
  EXPECT_EQ(m_factory->GetConnectionPropertyNames(nullptr), E_POINTER);
  // A set with nothing to write is no error: the call succeeds with an empty text.
  EXPECT_EQ(Write(MakeProperties({{u"ANONYMOUS", Bool(true)}}).Get()), u"");
}

TEST_F(ConnectionStringTest, ListsTheThirteenPropertyNamesInOrder) {
  ComPtr<IStringList> names;
  ASSERT_EQ(m_factory->GetConnectionPropertyNames(names.Put()), S_OK);
  // These are property names, not connection string keys: URL stands here, not SERVERURL. The list
  // also differs from what is converted: HTTPTIMEOUT and MESSAGEFORMAT are missing, while CertInfo
  // is listed though the reader ignores it.
  const std::vector<std::u16string> expected = {
      u"PASSWORD",   u"SERVERTYPE", u"CONNECTIONMODE", u"MACHINE",
      u"URL",        u"MANAGERURL", u"USER",           u"ALLOWINSECURETOKENURL",
      u"SSLVERIFYPEER", u"TOKENPROVIDERTYPE", u"REFERER", u"SupportsRSA", u"CertInfo"};
  LONG count = 0;
  ASSERT_EQ(names->Count(&count), S_OK);
  // Fatal, because the loop indexes the expected names by the count the list reported.
  ASSERT_EQ(count, static_cast<LONG>(expected.size()));
  for (LONG i = 0; i < count; ++i) {
    Bstr name;
    ASSERT_EQ(names->Element(i, name.Put()), S_OK);
    EXPECT_EQ(name.View(), expected[static_cast<std::size_t>(i)]);
  }
}

}  // namespace
}  // namespace ltv::test
