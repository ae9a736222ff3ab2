// Small helpers of the server object model tests: property sets, string lists, temporary files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IServerObjectConfiguration5.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/IStringList.h"
#include "support/LibraryClasses.h"

namespace ltv::test {

// Gives the object model tests short ways to make property sets, string lists and configurations,
// to read them back as plain C++ values, and to work in a folder that goes away afterwards.
// Creating and reading helpers report a failed call with EXPECT, so the test runs on and the
// caller gets a null pointer or a preset value. The test installation builds on the temporary
// folder: it copies the catalog there and points LTV_INSTALL_DIR at it, so it has to exist before
// code that reads the variable runs.
inline ComPtr<IPropertySet> NewPropertySet() {
  ComPtr<IPropertySet> set;
  EXPECT_EQ(BqCreateInstance(CLSID_PropertySet, set.Put()), S_OK);
  return set;
}

// ASSERT_EQ returns from this helper only; the calling test is marked failed but carries on.
inline void SetText(IPropertySet* set, const char16_t* name, const char16_t* text) {
  const Bstr key(name);
  ASSERT_EQ(set->SetProperty(key.Get(), Variant::FromString(text)), S_OK);
}

// The property's text, "<none>" when the set does not hold it and "<not text>" for other types.
inline std::u16string TextOf(IPropertySet* set, const char16_t* name) {
  if (!set) return u"<no set>";
  const Bstr key(name);
  Variant value;
  if (FAILED(set->GetProperty(key.Get(), value.Put()))) return u"<none>";
  if (value.vt != VT_BSTR) return u"<not text>";
  // The length comes from the BSTR itself, so embedded nulls are kept and a null BSTR reads as an
  // empty text.
  return std::u16string(value.bstrVal, SysStringLen(value.bstrVal));
}

inline LONG CountOf(IPropertySet* set) {
  // Starts at -1 so that a getter that writes nothing is not mistaken for an empty set.
  LONG count = -1;
  EXPECT_EQ(set->get_Count(&count), S_OK);
  return count;
}

inline ComPtr<IStringList> NewStringList(std::initializer_list<const char16_t*> texts) {
  ComPtr<IStringList> list;
  EXPECT_EQ(BqCreateInstance(CLSID_StringList, list.Put()), S_OK);
  for (const char16_t* text : texts) {
    const Bstr entry(text);
    EXPECT_EQ(list->Add(entry.Get()), S_OK);
  }
  return list;
}

inline std::vector<std::u16string> Entries(IStringList* list) {
  std::vector<std::u16string> entries;
  LONG count = 0;
  // A null list and a failing Count both give an empty vector, the same as a list without entries.
  if (!list || FAILED(list->Count(&count))) return entries;
  for (LONG i = 0; i < count; ++i) {
    Bstr entry;
    list->Element(i, entry.Put());
    entries.emplace_back(entry.View());
  }
  return entries;
}

// A folder of its own under the temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder() {
    // Shared by all instances, while the process id separates test programs running at once: the
    // first folder of process 4711 is "ltv-model-4711-1".
    static std::atomic<int> s_counter{0};
    m_path = std::filesystem::temp_directory_path() /
             ("ltv-model-" + std::to_string(::getpid()) + "-" + std::to_string(++s_counter));
    std::filesystem::create_directories(m_path);
  }
  ~TempFolder() {
    // The overload taking an error code does not throw, which in a destructor would end the
    // program.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }
  Bstr File(const char* name) const { return Bstr::FromUtf8((m_path / name).string()); }
  void Write(const char* name, const std::string& text) const {
    // The unnamed stream is closed at the end of the statement, so the file is complete when Write
    // returns.
    std::ofstream(m_path / name, std::ios::binary) << text;
  }
  std::string Read(const char* name) const {
    std::ifstream in(m_path / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path m_path;
};

// An installation folder with the shipped service-type catalog in its "Bin" folder, named by
// LTV_INSTALL_DIR for the object's life.
class TestInstallation {
 public:
  TestInstallation() {
    // copy_file does not make missing folders, so "Bin" comes first.
    std::filesystem::create_directories(m_folder.Path() / "Bin");
    std::filesystem::copy_file(std::filesystem::path(LTV_FIXTURES_DIR) / "ServerTypes.dat",
                               m_folder.Path() / "Bin" / "ServerTypes.dat");
    // The old value is copied before setenv, which may invalidate the pointer from getenv. An
    // empty m_previous makes the destructor remove the variable.
    if (const char* old = std::getenv("LTV_INSTALL_DIR")) m_previous = old;
    ::setenv("LTV_INSTALL_DIR", m_folder.Path().c_str(), 1);
  }
  ~TestInstallation() {
    if (m_previous.empty()) {
      ::unsetenv("LTV_INSTALL_DIR");
    } else {
      ::setenv("LTV_INSTALL_DIR", m_previous.c_str(), 1);
    }
  }
  TestInstallation(const TestInstallation&) = delete;
  TestInstallation& operator=(const TestInstallation&) = delete;

 private:
  // Members are destroyed after the destructor's body, so the variable is put back before the
  // folder it named disappears.
  TempFolder m_folder;
  std::string m_previous;
};

using Configuration = IServerObjectConfiguration5;

inline ComPtr<Configuration> NewConfiguration() {
  return CreateByClsid<Configuration>(CLSID_MeridonServerObjectConfiguration);
}
inline LONG Value(const ComPtr<Configuration>& c, HRESULT (Configuration::*getter)(LONG*)) {
  // An unlikely number, so a getter that succeeds without writing its result shows up in the
  // comparison.
  LONG value = -12345;
  EXPECT_EQ(((*c).*getter)(&value), S_OK);
  return value;
}
inline std::u16string Text(const ComPtr<Configuration>& c,
                           HRESULT (Configuration::*getter)(BSTR*)) {
  Bstr text;
  EXPECT_EQ(((*c).*getter)(text.Put()), S_OK);
  return std::u16string(text.View());
}
inline ComPtr<IPropertySet> Set(const ComPtr<Configuration>& c,
                                HRESULT (Configuration::*getter)(IPropertySet**)) {
  ComPtr<IPropertySet> set;
  EXPECT_EQ(((*c).*getter)(set.Put()), S_OK);
  return set;
}

}  // namespace ltv::test
