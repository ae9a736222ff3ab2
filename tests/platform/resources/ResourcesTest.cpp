// Tests of module resources: the string table, dialog templates, satellites, the language id
// and the side-by-side installation record.
#include "platform/resources/Resources.h"

#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace ltv::test {
namespace {

// Sets (or, for NULL, removes) an environment variable for one scope.
class ScopedEnv {
 public:
  // The old value is copied into a string before Set runs, because setenv and unsetenv may
  // invalidate the pointer that getenv returned.
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    Set(value);
  }
  ~ScopedEnv() { Set(m_old ? m_old->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Set(const char* value) {
    if (value) {
      setenv(m_name.c_str(), value, 1);
    } else {
      unsetenv(m_name.c_str());
    }
  }
  std::string m_name;
  // No value means the variable was not set, which differs from set but empty; the destructor then
  // removes it instead of leaving an empty one.
  std::optional<std::string> m_old;
};

// Covers the grammar in one text: a comment, a blank line, an indented entry, the escapes, UTF-8,
// an empty string, and an entry after a dialog to show that reading goes on past END. A hex escape
// takes in every hex digit that follows, so take care when a letter from a to f comes after one.
constexpr char kResourceText[] =
    "# a comment\n"
    "STRING 1 \"Hello\"\n"
    "  STRING 2 \"q\\\" b\\\\ n\\n t\\t\"\n"
    "\n"
    "STRING 3 \"\xc3\xbcn\xc3\xaf\"\n"
    "DIALOG 100 \"Sign in\"\n"
    "  EDIT 1 \"END\"\n"
    "END\n"
    "STRING 4 \"\"\n";

// A module of its own for each test: a copy of a small library, loaded from a fresh folder.
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "ltv-res-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs writable storage, and the folder
    // name is taken from the pattern only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
    m_libraryPath = m_folder + "/libresources.so";
    std::filesystem::copy_file(LTV_TEST_INPROC, m_libraryPath);
    m_module = LoadLibraryW(platform::Utf8ToUtf16(m_libraryPath).c_str());
    ASSERT_NE(m_module, nullptr);
    ASSERT_TRUE(platform::SetModuleResources(m_module, kResourceText));
  }
  void TearDown() override {
    // The handle is still null if SetUp stopped before the load. The library is let go before its
    // folder is deleted.
    if (m_module) FreeLibrary(m_module);
    std::filesystem::remove_all(m_folder);
  }
  // A satellite sits in a folder named after the language, beside the library, and is called like
  // the library with .res added. The stream is a temporary that closes at the end of its
  // statement, so the text is on disk before a test looks for it.
  void WriteSatellite(const std::string& language, const std::string& text) {
    std::filesystem::create_directories(m_folder + "/" + language);
    std::ofstream(m_folder + "/" + language + "/libresources.so.res") << text;
  }
  // Reads up to 63 characters and a terminator. An id that is not there gives an empty string, the
  // same as an id whose text is empty.
  std::u16string Load(HINSTANCE module, UINT id) {
    char16_t buffer[64];
    const INT length = LoadStringW(module, id, buffer, 64);
    EXPECT_EQ(static_cast<std::size_t>(length), std::char_traits<char16_t>::length(buffer));
    return buffer;
  }

  std::string m_folder;
  std::string m_libraryPath;
  HMODULE m_module = nullptr;
};

TEST_F(ResourcesTest, LoadStringCopiesCutsAndTerminates) {
  struct Case {
    UINT id;
    INT bufferMax;
    std::u16string expected;
  };
  // The size includes the terminator: "Hello" just fits in 6, is cut to "He" in 3, and leaves only
  // the terminator in 1. The empty string 4 and the absent id 99 look alike to the caller.
  const Case cases[] = {
      {1, 64, u"Hello"},           {1, 6, u"Hello"},          {1, 3, u"He"}, {1, 1, u""},
      {2, 64, u"q\" b\\ n\n t\t"}, {3, 64, u"\u00fcn\u00ef"}, {4, 64, u""},  {99, 64, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " max " << c.bufferMax);
    char16_t buffer[65];  // one beyond the largest bufferMax, to catch writes past it
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(LoadStringW(m_module, c.id, buffer, c.bufferMax),
              static_cast<INT>(c.expected.size()));
    EXPECT_EQ(std::u16string(buffer), c.expected);
    EXPECT_EQ(buffer[c.bufferMax], u'#');  // nothing written past the buffer
  }
}

TEST_F(ResourcesTest, LoadStringWithNoBufferSizeGivesTheTextInPlace) {
  const char16_t* text = nullptr;
  // With size 0 the buffer argument is the address of a pointer to fill in, hence the cast. The
  // result counts UTF-16 units: the text is 5 bytes in the source but 3 units here. The comparison
  // takes that length and does not count on a terminator.
  EXPECT_EQ(LoadStringW(m_module, 3, reinterpret_cast<LPWSTR>(&text), 0), 3);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text, 3), u"\u00fcn\u00ef");
  text = nullptr;
  EXPECT_EQ(LoadStringW(m_module, 99, reinterpret_cast<LPWSTR>(&text), 0), 0);
  EXPECT_EQ(text, nullptr);
}

TEST_F(ResourcesTest, KeepsDialogTemplatesVerbatim) {
  // The template runs from its DIALOG line to the closing END, without the last line break. The
  // quoted "END" in the EDIT line does not close it, and the indentation stays.
  EXPECT_EQ(platform::FindDialogTemplate(m_module, 100),
            "DIALOG 100 \"Sign in\"\n  EDIT 1 \"END\"\nEND");
  EXPECT_EQ(platform::FindDialogTemplate(m_module, 101), "");
}

TEST_F(ResourcesTest, RefusesTextThatDoesNotParseAndKeepsWhatItHad) {
  const char* bad[] = {
      "STRING 1 \"unterminated\n",    "STRING 1 \"bad \\q escape\"\n",
      "STRING 1 \"trailing\" text\n", "STRING x \"not a number\"\n",
      "STRING1 \"no blank\"\n",       "STRING 99999999999 \"too big\"\n",
      "WORD 1 \"unknown\"\n",         "DIALOG 7\n  never ends\n",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(platform::SetModuleResources(m_module, text));
    // Some of the refused texts define string 1 themselves, so the old "Hello" shows that nothing
    // of a refused text is taken over.
    EXPECT_EQ(Load(m_module, 1), u"Hello");
  }
  // This text is well formed, so only the handle, which is no module, can be the cause of the
  // refusal.
  EXPECT_FALSE(platform::SetModuleResources(reinterpret_cast<HMODULE>(&bad), "STRING 1 \"x\""));
}

TEST_F(ResourcesTest, ASatelliteForTheUserLanguageReplacesTheStrings) {
  WriteSatellite("de", "STRING 1 \"Hallo\"\n");
  struct Case {
    const char* ltvLanguage;
    const char* lcAll;
    bool found;
  };
  // LTV_LANGUAGE goes before LC_ALL: with "fr" set there is no falling back to the German of the
  // locale. "de_DE.UTF-8" is cut down to the folder "de". A value that holds a path finds nothing.
  const Case cases[] = {
      {"de", nullptr, true},
      {nullptr, "de_DE.UTF-8", true},
      {"fr", "de_DE.UTF-8", false},
      {"../de", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.ltvLanguage ? c.ltvLanguage : "-") << " " << (c.lcAll ? c.lcAll : "-"));
    // Both variables live inside the loop body, so each case starts from the restored environment.
    const ScopedEnv language("LTV_LANGUAGE", c.ltvLanguage);
    const ScopedEnv all("LC_ALL", c.lcAll);
    const HINSTANCE satellite = QUORLocale::LoadLocalizedRes(m_module);
    ASSERT_EQ(satellite != nullptr, c.found);
    if (!satellite) continue;
    EXPECT_NE(satellite, m_module);
    EXPECT_EQ(Load(satellite, 1), u"Hallo");
    EXPECT_EQ(Load(satellite, 2), u"");  // a satellite holds only its own strings
    char16_t path[512];
    ASSERT_GT(GetModuleFileNameW(satellite, path, 512), 0u);
    EXPECT_EQ(platform::Utf16ToUtf8(path), m_folder + "/de/libresources.so.res");
    // The satellite is a module of its own that the caller must free; the strings of the main
    // module stay as they were.
    EXPECT_EQ(FreeLibrary(satellite), TRUE);
    EXPECT_EQ(Load(m_module, 1), u"Hello");
  }
}

TEST_F(ResourcesTest, ABrokenSatelliteIsNone) {
  // The closing quote is missing, so the text does not parse, and the caller gets null, just as
  // when there is no satellite.
  WriteSatellite("de", "STRING 1 \"Hallo\n");
  const ScopedEnv language("LTV_LANGUAGE", "de");
  EXPECT_EQ(QUORLocale::LoadLocalizedRes(m_module), nullptr);
}

TEST(ResourcesLanguage, GetLangIdGivesThePrimaryLanguage) {
  struct Case {
    const char* ltvLanguage;
    const char* lang;
    WORD expected;
  };
  // Only the primary language counts, so "zh" and "zh-TW" both give 4. Portuguese, the "C" locale
  // and no setting at all end at 9, the value for English.
  const Case cases[] = {
      {"en", nullptr, 9},           {"zh", nullptr, 4}, {"ja", nullptr, 17},
      {"ko", nullptr, 18},          {"de", nullptr, 7}, {"fr", nullptr, 12},
      {"es", nullptr, 10},          {"pt", nullptr, 9}, {"zh-TW", nullptr, 4},
      {nullptr, "ja_JP.UTF-8", 17}, {nullptr, "C", 9},  {nullptr, nullptr, 9},
  };
  // These two are removed for the whole test so that settings of the machine cannot take the place
  // of LANG, which the cases vary.
  const ScopedEnv all("LC_ALL", nullptr);
  const ScopedEnv messages("LC_MESSAGES", nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.ltvLanguage ? c.ltvLanguage : "-") << " " << (c.lang ? c.lang : "-"));
    const ScopedEnv language("LTV_LANGUAGE", c.ltvLanguage);
    const ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(QUORLocale::GetLangID(), c.expected);
  }
}

TEST(ResourcesSideBySide, TheInstallationComesFromTheEnvironment) {
  struct Case {
    const char* value;
    std::u16string first, second, third;
  };
  // The value is split at semicolons into three fields by position. Parts left out become empty,
  // and ";B;" keeps B in the second field.
  const Case cases[] = {
      {nullptr, u"", u"", u""},
      {"Plinth;2024;x64", u"Plinth", u"2024", u"x64"},
      {"Plinth;2024", u"Plinth", u"2024", u""},
      {"Only", u"Only", u"", u""},
      {";B;", u"", u"B", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    const ScopedEnv installation("LTV_SXS_INSTALLATION", c.value);
    // The fields start with old text to show that each one is overwritten, even when the variable
    // is not set. The call still answers TRUE then.
    QUORSxS::Installation record{u"stale", u"stale", u"stale"};
    EXPECT_TRUE(QUORSxS::GetCurrentInstallation(record));
    EXPECT_EQ(record.first, c.first);
    EXPECT_EQ(record.second, c.second);
    EXPECT_EQ(record.third, c.third);
  }
}

}  // namespace
}  // namespace ltv::test
