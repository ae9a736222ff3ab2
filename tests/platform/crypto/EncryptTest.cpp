// Encrypt: round trips of both forms, refusal of altered or foreign data, and one key file
// shared by processes that start at the same time.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/com/ComApi.h"
#include "platform/crypto/Encrypt.h"

namespace {

namespace fs = std::filesystem;
using ltv::platform::Encrypt;
using ltv::platform::kEncryptBadData;

// Points the key file at a fresh folder and clears any configured key for one test.
class EncryptTest : public ::testing::Test {
 protected:
  // Gives each test its own empty config folder, so a key file made by one test is not found by
  // the next. The environment must be in place before the test body builds an Encrypt, which looks
  // for its key through these variables.
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/ltv-encrypt-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_folder = pattern;
    // The old value is copied before setenv, because setenv may invalidate the pointer that getenv
    // returned.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    m_oldConfig = old ? old : "";
    m_hadConfig = old != nullptr;
    setenv("XDG_CONFIG_HOME", pattern, 1);
    unsetenv(ltv::platform::kEncryptKeyVariable);
  }
  // gtest runs this even when an ASSERT has ended the test body early, so the environment is
  // restored after failures too.
  void TearDown() override {
    if (m_hadConfig) {
      setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    unsetenv(ltv::platform::kEncryptKeyVariable);
    fs::remove_all(m_folder);
  }
  // Has to match the place where Encrypt keeps its file below XDG_CONFIG_HOME, since the tests
  // look at the file itself and at its folder.
  fs::path KeyFile() const { return m_folder / "ltvclient" / "encryption.key"; }

  fs::path m_folder;
  std::string m_oldConfig;
  // Tells a variable that was unset from one set to an empty string; m_oldConfig is empty in both
  // cases.
  bool m_hadConfig = false;
};

// Frees the BSTR after copying it by its stored length, so units after an embedded null would be
// kept. A null BSTR also gives an empty text, so callers must look at outHr to tell a refusal from
// an empty password.
std::u16string Decrypted(Encrypt& encrypt, const VARIANT& value, HRESULT* outHr) {
  BSTR text = nullptr;
  *outHr = encrypt.DecryptString(value, &text);
  std::u16string result = text ? std::u16string(text, SysStringLen(text)) : u"";
  SysFreeString(text);
  return result;
}

// Reads the array without checking it, so the value must already hold a one-dimensional byte
// array; callers check the HRESULT first. The result is a copy and outlives VariantClear.
std::vector<BYTE> BytesOf(const VARIANT& value) {
  const auto* data = static_cast<const BYTE*>(value.parray->pvData);
  return std::vector<BYTE>(data, data + value.parray->rgsabound[0].cElements);
}

// The caller owns the array in the returned VARIANT and has to release it with VariantClear.
VARIANT ByteVariant(const std::vector<BYTE>& bytes) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_UI1;
  v.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), static_cast<BYTE*>(v.parray->pvData));
  return v;
}

TEST_F(EncryptTest, BothFormsRoundTripAndTheKeyFileIsPrivate) {
  Encrypt encrypt;
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy);
    VARIANT value;
    // The text holds a non-ASCII letter and a ';', so it tests the character conversion and gives
    // the search for ';' below something to find.
    ASSERT_EQ(encrypt.EncryptString(u"p\u00e4ss;word", &value, legacy), S_OK);
    ASSERT_EQ(value.vt, VT_ARRAY | VT_UI1);
    // Starts as a failure, so the S_OK expected below can only come from the call.
    HRESULT hr = E_FAIL;
    EXPECT_EQ(Decrypted(encrypt, value, &hr), u"p\u00e4ss;word");
    EXPECT_EQ(hr, S_OK);

    BSTR text = nullptr;
    ASSERT_EQ(encrypt.ToString(value, &text), S_OK);
    EXPECT_EQ(std::u16string(text).find(u';'), std::u16string::npos);
    VARIANT back;
    ASSERT_EQ(encrypt.FromString(text, &back), S_OK);
    EXPECT_EQ(BytesOf(back), BytesOf(value));
    SysFreeString(text);
    VariantClear(&back);
    VariantClear(&value);
  }
  // No key is configured in this test, so the encryptions above had to make the key file.
  struct stat info {};
  ASSERT_EQ(::stat(KeyFile().c_str(), &info), 0);
  // The mask drops the file-type bits; 0600 leaves reading and writing to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(EncryptTest, AlteredTruncatedOrForeignDataIsRefused) {
  Encrypt encrypt;
  VARIANT value;
  ASSERT_EQ(encrypt.EncryptString(u"secret", &value), S_OK);
  const std::vector<BYTE> good = BytesOf(value);
  VariantClear(&value);

  std::vector<std::vector<BYTE>> bad;
  // One bit is flipped in each byte in turn, so no part of the stored form may be ignored when it
  // is checked.
  for (std::size_t i = 0; i < good.size(); ++i) {
    std::vector<BYTE> flipped = good;
    flipped[i] ^= 0x01;
    bad.push_back(flipped);
  }
  // Besides the flips: one byte too few, no bytes, and the right length filled with zeros.
  bad.push_back(std::vector<BYTE>(good.begin(), good.end() - 1));
  bad.push_back({});
  bad.push_back(std::vector<BYTE>(good.size(), 0));
  for (std::size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    VARIANT tampered = ByteVariant(bad[i]);
    HRESULT hr = S_OK;
    EXPECT_EQ(Decrypted(encrypt, tampered, &hr), u"");
    // Only a failure is required here, because different kinds of damage may be reported with
    // different codes.
    EXPECT_TRUE(FAILED(hr));
    VariantClear(&tampered);
  }
  // An empty VARIANT holds no byte array, so it is refused for its type before there are any bytes
  // to check.
  VARIANT text;
  VariantInit(&text);
  HRESULT hr = S_OK;
  Decrypted(encrypt, text, &hr);
  EXPECT_EQ(hr, kEncryptBadData);
  EXPECT_EQ(encrypt.FromString(u"not;base64", &text), kEncryptBadData);
  EXPECT_EQ(encrypt.FromString(u"", &text), kEncryptBadData);

  // Data made under another key does not decrypt.
  setenv(ltv::platform::kEncryptKeyVariable, std::string(64, 'a').c_str(), 1);
  // The first object has already used its key from the file and must keep it: if it read the
  // variable again on each call, it would decrypt the foreign data and the check would fail.
  Encrypt other;
  VARIANT foreign;
  ASSERT_EQ(other.EncryptString(u"secret", &foreign), S_OK);
  EXPECT_EQ(Decrypted(encrypt, foreign, &hr), u"");
  EXPECT_EQ(hr, kEncryptBadData);
  VariantClear(&foreign);
}

// Passwords are UTF-16 units: those that UTF-8 cannot carry (unpaired surrogates) come back as
// they were, so two different passwords never decrypt to the same text.
TEST_F(EncryptTest, EveryUtf16UnitComesBackAsItWas) {
  Encrypt encrypt;
  // The first two differ only in the lone surrogate, D800 against D801, and would become equal if
  // both were replaced by U+FFFD. The fifth is a pair in the wrong order. The sixth is valid text
  // with a real U+FFFD, which must stay one. The last splits U+1F600 (D83D DE00) with a '!',
  // leaving both halves unpaired.
  const std::u16string passwords[] = {std::u16string(u"a") + char16_t(0xD800) + u"b",
                                      std::u16string(u"a") + char16_t(0xD801) + u"b",
                                      std::u16string(u"x") + char16_t(0xDFFF),
                                      std::u16string(1, char16_t(0xDBFF)),
                                      std::u16string{char16_t(0xDC00), char16_t(0xD800)},
                                      std::u16string(u"\U0001F600\u00e9\uFFFD"),
                                      std::u16string{char16_t(0xD83D), u'!', char16_t(0xDE00)}};
  for (const std::u16string& password : passwords) {
    for (bool legacy : {false, true}) {
      SCOPED_TRACE(testing::Message() << password.size() << " units, legacy " << legacy);
      VARIANT value;
      BSTR text = SysAllocStringLen(password.data(), static_cast<UINT>(password.size()));
      ASSERT_EQ(encrypt.EncryptString(text, &value, legacy), S_OK);
      SysFreeString(text);
      HRESULT hr = E_FAIL;
      EXPECT_EQ(Decrypted(encrypt, value, &hr), password);
      EXPECT_EQ(hr, S_OK);
      VariantClear(&value);
    }
  }
}

// Values written before surrogates were kept, in both forms, under a configured key.
TEST_F(EncryptTest, ValuesWrittenEarlierStillDecrypt) {
  // Set before the Encrypt is built, since the stored values below decrypt only under this key.
  setenv(ltv::platform::kEncryptKeyVariable,
         "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", 1);
  Encrypt encrypt;
  struct Case {
    const char16_t* stored;
    std::u16string clear;
  };
  // Two of the values hold an empty password. Their stored text is not empty, and only the S_OK
  // checked below tells their result from a refusal.
  const Case cases[] = {
      {u"TFRFMhlMYJ6OsV+BmeUG6ovgeErLkBAlb+qdV3jNZN/DJRyDOWyymCGcgReqghLMBljxG5MtV9ln",
       u"p\u00e4ss;w\U0001F600rd"},
      {u"TFRFMX1JeSpglFZcPYaAdcvcIfyQnjtsvmT7ZczfoS979QNl7NC9ZHhVfXY/PzYMTaV43NzXpmYp",
       u"p\u00e4ss;w\U0001F600rd"},
      {u"TFRFMnCwUTLSmRoC+5usXyF3Qk3TvaYqprg5oz7sPoR+TjUJBkjIDbcAVQI=", u""},
      {u"TFRFMf7Ge3EiuHGOW9er6DAQ/oadMoCj/rHBr8dpbwErt6msGesLi8sxBnw=", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ltv::platform::Utf16ToUtf8(c.stored));
    VARIANT value;
    ASSERT_EQ(encrypt.FromString(c.stored, &value), S_OK);
    HRESULT hr = E_FAIL;
    EXPECT_EQ(Decrypted(encrypt, value, &hr), c.clear);
    EXPECT_EQ(hr, S_OK);
    VariantClear(&value);
  }
}

// Children block on a shared pipe until all have been forked, then race to make the key file. The
// parent collects what each one encrypted and decrypts it all with one object, which works only if
// they all ended up with the same key.
TEST_F(EncryptTest, ProcessesStartingTogetherShareOneKeyFile) {
  constexpr int kProcesses = 6;
  std::vector<int> readEnds;
  std::vector<pid_t> children;
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  for (int i = 0; i < kProcesses; ++i) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    // The parent has built no Encrypt yet, so a child inherits no key and must find or make one
    // itself.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child waits for the start signal, encrypts with the key it finds or makes, and
      // writes the bytes to its pipe.
      ::close(go[1]);
      // Nothing is ever written to this pipe: read returns 0 once the last write end is closed,
      // and that is the signal. The child had to close its own copy of go[1] first, or it would
      // keep itself waiting.
      char start;
      if (::read(go[0], &start, 1) < 0) ::_exit(3);
      Encrypt encrypt;
      VARIANT value;
      // _exit leaves without running the rest of the test in the child. The codes 2, 3 and 4 tell
      // which step failed.
      if (FAILED(encrypt.EncryptString(u"shared", &value))) ::_exit(2);
      const std::vector<BYTE> bytes = BytesOf(value);
      const ssize_t put = ::write(out[1], bytes.data(), bytes.size());
      ::_exit(put == static_cast<ssize_t>(bytes.size()) ? 0 : 4);
    }
    ::close(out[1]);
    readEnds.push_back(out[0]);
    children.push_back(pid);
  }
  ::close(go[0]);
  ::close(go[1]);  // every child's read returns now
  std::vector<std::vector<BYTE>> outputs;
  for (int i = 0; i < kProcesses; ++i) {
    std::vector<BYTE> bytes;
    BYTE chunk[256];
    ssize_t got = 0;
    // Reads until end of file, which comes when the child exits. The parent closed its copy of the
    // write end before the next fork, so no later child holds it open.
    while ((got = ::read(readEnds[i], chunk, sizeof chunk)) > 0)
      bytes.insert(bytes.end(), chunk, chunk + got);
    ::close(readEnds[i]);
    int status = 0;
    ASSERT_EQ(::waitpid(children[i], &status, 0), children[i]);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    outputs.push_back(bytes);
  }
  // Built only after every child has exited, so it takes the key they left behind.
  Encrypt encrypt;
  for (const std::vector<BYTE>& bytes : outputs) {
    VARIANT value = ByteVariant(bytes);
    HRESULT hr = E_FAIL;
    EXPECT_EQ(Decrypted(encrypt, value, &hr), u"shared");
    EXPECT_EQ(hr, S_OK);
    VariantClear(&value);
  }
  std::size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(KeyFile().parent_path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1u);  // no temporary key file is left behind
}

}  // namespace
