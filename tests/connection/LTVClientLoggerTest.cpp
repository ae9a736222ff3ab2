// LTVClientLogger and ClientLogSettings: the per-thread logger and the level read through the
// side-by-side registry path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ConnectionTestSupport.h"
#include "LTVClient/frame/ISingleton.h"
#include "connection/ClientLogSettings.h"
#include "connection/LTVClientLogger.h"
#include "support/TempRegistry.h"

namespace ltv::test {
namespace {

// Copies the value in the machine's own byte order, the form in which a REG_DWORD is stored here.
// On a little-endian machine 2 becomes 02 00 00 00.
std::vector<BYTE> DwordBytes(DWORD value) {
  const BYTE* p = reinterpret_cast<const BYTE*>(&value);
  return std::vector<BYTE>(p, p + sizeof(value));
}

// The installation segment "AB" comes from the side-by-side setting while a test runs.
class LogLevelTest : public ::testing::Test {
 protected:
  // The variable belongs to the whole process, so TearDown must remove it or later tests would see
  // it. The first two parts, "A" and "B", make up the "AB" segment of kRedirectedKey; the two must
  // be changed together.
  void SetUp() override { setenv("LTV_SXS_INSTALLATION", "A;B;C", 1); }
  void TearDown() override { unsetenv("LTV_SXS_INSTALLATION"); }

  // Returns the first failing code so that callers can assert on it. The key is closed whether or
  // not the value could be written.
  static LONG Write(const char16_t* path, DWORD type, const std::vector<BYTE>& bytes) {
    HKEY key = nullptr;
    LONG result = RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr);
    if (result != ERROR_SUCCESS) return result;
    result = WriteStoredValue(key, kMessageSupportLogLevelValue, type, bytes);
    RegCloseKey(key);
    return result;
  }
  // Uses a new object for each call, because a ClientLogSettings keeps the level it has once read.
  static DWORD FreshLevel() {
    ClientLogSettings settings;
    settings.Initialize(kInternetSettingsKey, kMessageSupportLogLevelValue,
                        kMessageSupportLogBaseName, kMessageSupportLogExtension);
    return settings.GetLogLevel();
  }

  TempRegistry m_registry;
};

constexpr const char16_t* kRedirectedKey = u"Software\\QUOR\\AB\\Plinth\\Internet Settings";

// The label becomes the last part of the test's name, so it must be unique in the table and made
// of letters, digits or underscores.
struct LevelCase {
  const char* label;
  DWORD type;
  std::vector<BYTE> bytes;
  DWORD level;
};

class LogLevelValues : public LogLevelTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LogLevelValues, ReadThroughTheRedirectedPath) {
  ASSERT_EQ(Write(kRedirectedKey, GetParam().type, GetParam().bytes), ERROR_SUCCESS);
  EXPECT_EQ(FreshLevel(), GetParam().level);
}

// Levels 0 to 2 come back as stored. Larger numbers give 0 and are not cut down to 2. The text "2"
// and a single binary byte of 2 also give 0, since neither is a full DWORD value.
INSTANTIATE_TEST_SUITE_P(
    Values, LogLevelValues,
    ::testing::Values(LevelCase{"Zero", REG_DWORD, DwordBytes(0), 0},
                      LevelCase{"One", REG_DWORD, DwordBytes(1), 1},
                      LevelCase{"Two", REG_DWORD, DwordBytes(2), 2},
                      LevelCase{"Three", REG_DWORD, DwordBytes(3), 0},
                      LevelCase{"AllBits", REG_DWORD, DwordBytes(0xFFFFFFFF), 0},
                      LevelCase{"Text", REG_SZ, TextBytes(u"2"), 0},
                      LevelCase{"ShortBinary", REG_BINARY, std::vector<BYTE>{2}, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LogLevelTest, UnredirectedPathIsNotRead) {
  // The value goes to the very path that Initialize is given, and the level is still 0, which
  // shows that the path is redirected before the read.
  ASSERT_EQ(Write(kInternetSettingsKey, REG_DWORD, DwordBytes(2)), ERROR_SUCCESS);
  EXPECT_EQ(FreshLevel(), 0u);
}

TEST_F(LogLevelTest, MissingKeyGivesZero) { EXPECT_EQ(FreshLevel(), 0u); }

TEST_F(LogLevelTest, LevelIsReadOncePerObject) {
  ClientLogSettings settings;
  settings.Initialize(kInternetSettingsKey, kMessageSupportLogLevelValue,
                      kMessageSupportLogBaseName, kMessageSupportLogExtension);
  // Settles the level at 0 while no value exists. The 2 written next is then invisible to this
  // object but seen by a fresh one.
  EXPECT_EQ(settings.GetLogLevel(), 0u);
  ASSERT_EQ(Write(kRedirectedKey, REG_DWORD, DwordBytes(2)), ERROR_SUCCESS);
  EXPECT_EQ(settings.GetLogLevel(), 0u);
  EXPECT_EQ(FreshLevel(), 2u);
}

TEST_F(LogLevelTest, LoggerIsOnePerThreadReadsTheLevelAndWritesNothing) {
  // Must come before the first CreateInstance, since the logger takes its level from the registry
  // and the check below expects 2.
  ASSERT_EQ(Write(kRedirectedKey, REG_DWORD, DwordBytes(2)), ERROR_SUCCESS);
  const ClassRow* row = FindClassRow(CLSID_LTVClientLogger);
  ASSERT_NE(row, nullptr);
  ComPtr<IClassFactory> factory = ComPtr<IClassFactory>::Adopt(row->createFactory());
  ComPtr<ILTVClientLogger> first;
  ComPtr<ILTVClientLogger> second;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_ILTVClientLogger, first.PutVoid()), S_OK);
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_ILTVClientLogger, second.PutVoid()), S_OK);
  // Two creations on one thread give the same object, not two equal ones.
  EXPECT_EQ(first.Get(), second.Get());
  EXPECT_EQ(static_cast<LTVClientLogger*>(first.Get())->LogLevel(), 2u);

  // Counts the entries directly inside the working directory, without going into subdirectories.
  // Equal counts before and after the Log calls show that no file was added there.
  const auto count = [] {
    return std::distance(std::filesystem::directory_iterator(std::filesystem::current_path()),
                         std::filesystem::directory_iterator());
  };
  const auto files = count();
  EXPECT_EQ(first->Log(Bstr(u"password=hunter2").Get()), S_OK);
  EXPECT_EQ(first->Log(Bstr(u"").Get()), S_OK);
  EXPECT_EQ(first->Log(nullptr), S_OK);
  EXPECT_EQ(count(), files);
  // The test gives up its own pointers before it asks the factory to release this thread's
  // instance, so neither is left pointing to it afterwards.
  first = nullptr;
  second = nullptr;
  ComPtr<ISingleton> singleton = factory.TryAs<ISingleton>();
  ASSERT_TRUE(singleton);
  EXPECT_EQ(singleton->ReleaseThreadInstance(), S_OK);
}

}  // namespace
}  // namespace ltv::test
