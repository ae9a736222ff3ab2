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
  void SetUp() override {
    char pattern[] = "/tmp/ltv-encrypt-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_folder = pattern;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    m_oldConfig = old ? old : "";
    m_hadConfig = old != nullptr;
    setenv("XDG_CONFIG_HOME", pattern, 1);
    unsetenv(ltv::platform::kEncryptKeyVariable);
  }
  void TearDown() override {
    if (m_hadConfig) {
      setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    unsetenv(ltv::platform::kEncryptKeyVariable);
    fs::remove_all(m_folder);
  }
  fs::path KeyFile() const { return m_folder / "ltvclient" / "encryption.key"; }

  fs::path m_folder;
  std::string m_oldConfig;
  bool m_hadConfig = false;
};

std::u16string Decrypted(Encrypt& encrypt, const VARIANT& value, HRESULT* outHr) {
  BSTR text = nullptr;
  *outHr = encrypt.DecryptString(value, &text);
  std::u16string result = text ? std::u16string(text, SysStringLen(text)) : u"";
  SysFreeString(text);
  return result;
}

std::vector<BYTE> BytesOf(const VARIANT& value) {
  const auto* data = static_cast<const BYTE*>(value.parray->pvData);
  return std::vector<BYTE>(data, data + value.parray->rgsabound[0].cElements);
}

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
    ASSERT_EQ(encrypt.EncryptString(u"p\u00e4ss;word", &value, legacy), S_OK);
    ASSERT_EQ(value.vt, VT_ARRAY | VT_UI1);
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
  struct stat info {};
  ASSERT_EQ(::stat(KeyFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(EncryptTest, AlteredTruncatedOrForeignDataIsRefused) {
  Encrypt encrypt;
  VARIANT value;
  ASSERT_EQ(encrypt.EncryptString(u"secret", &value), S_OK);
  const std::vector<BYTE> good = BytesOf(value);
  VariantClear(&value);

  std::vector<std::vector<BYTE>> bad;
  for (std::size_t i = 0; i < good.size(); ++i) {
    std::vector<BYTE> flipped = good;
    flipped[i] ^= 0x01;
    bad.push_back(flipped);
  }
  bad.push_back(std::vector<BYTE>(good.begin(), good.end() - 1));
  bad.push_back({});
  bad.push_back(std::vector<BYTE>(good.size(), 0));
  for (std::size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    VARIANT tampered = ByteVariant(bad[i]);
    HRESULT hr = S_OK;
    EXPECT_EQ(Decrypted(encrypt, tampered, &hr), u"");
    EXPECT_TRUE(FAILED(hr));
    VariantClear(&tampered);
  }
  VARIANT text;
  VariantInit(&text);
  HRESULT hr = S_OK;
  Decrypted(encrypt, text, &hr);
  EXPECT_EQ(hr, kEncryptBadData);
  EXPECT_EQ(encrypt.FromString(u"not;base64", &text), kEncryptBadData);
  EXPECT_EQ(encrypt.FromString(u"", &text), kEncryptBadData);

  // Data made under another key does not decrypt.
  setenv(ltv::platform::kEncryptKeyVariable, std::string(64, 'a').c_str(), 1);
  Encrypt other;
  VARIANT foreign;
  ASSERT_EQ(other.EncryptString(u"secret", &foreign), S_OK);
  EXPECT_EQ(Decrypted(encrypt, foreign, &hr), u"");
  EXPECT_EQ(hr, kEncryptBadData);
  VariantClear(&foreign);
}

TEST_F(EncryptTest, ProcessesStartingTogetherShareOneKeyFile) {
  constexpr int kProcesses = 6;
  std::vector<int> readEnds;
  std::vector<pid_t> children;
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  for (int i = 0; i < kProcesses; ++i) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child waits for the start signal, encrypts with the key it finds or makes, and
      // writes the bytes to its pipe.
      ::close(go[1]);
      char start;
      if (::read(go[0], &start, 1) < 0) ::_exit(3);
      Encrypt encrypt;
      VARIANT value;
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
    while ((got = ::read(readEnds[i], chunk, sizeof chunk)) > 0)
      bytes.insert(bytes.end(), chunk, chunk + got);
    ::close(readEnds[i]);
    int status = 0;
    ASSERT_EQ(::waitpid(children[i], &status, 0), children[i]);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    outputs.push_back(bytes);
  }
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
