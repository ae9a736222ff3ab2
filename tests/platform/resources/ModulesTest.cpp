// Tests of module handles: records found by address, LoadLibraryW and its companions.
#include "platform/kernel/Kernel.h"

#include "platform/core/String.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>

namespace ltv::test {
namespace {

// Lives in the test program, so its module is the executable.
void FunctionInTheTestProgram() {}

// Checks the length on each call: the returned count must equal the characters before the
// terminator, so the tests that go through here test that too. A count of zero gives an empty
// string.
std::u16string FileName(HMODULE module) {
  char16_t path[4096];
  const DWORD length = GetModuleFileNameW(module, path, 4096);
  EXPECT_EQ(length, std::char_traits<char16_t>::length(path));
  return length ? std::u16string(path) : std::u16string();
}

// The size test comes first because the subtraction is unsigned: a tail of 15 characters against a
// text of 3 would wrap to a huge start position, and compare would throw.
bool EndsWith(const std::u16string& text, const std::u16string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(Modules, FindsTheFileThatHoldsAnAddress) {
  const HMODULE program =
      platform::ModuleFromAddress(reinterpret_cast<const void*>(&FunctionInTheTestProgram));
  ASSERT_NE(program, nullptr);
  EXPECT_TRUE(EndsWith(FileName(program), u"/platform_tests"))
      << platform::Utf16ToUtf8(FileName(program));
  // A second function of the same binary has another address but must lead to the same handle, so
  // a record belongs to the file and not to the address.
  EXPECT_EQ(platform::ModuleFromAddress(reinterpret_cast<const void*>(&EndsWith)), program);
  // A null module stands for the executable.
  EXPECT_EQ(FileName(nullptr), FileName(program));

  // The test program holds the platform itself; a library it was linked with is the C++ runtime.
  void (*const inLibrary)() = &std::terminate;
  const HMODULE library = platform::ModuleFromAddress(reinterpret_cast<const void*>(inLibrary));
  ASSERT_NE(library, nullptr);
  EXPECT_NE(library, program);
  EXPECT_NE(FileName(library).find(u"libstdc++"), std::u16string::npos);
  // The export goes by its mangled name, which for std::terminate() is _ZSt9terminatev, and must
  // be the very address the record was found from.
  EXPECT_EQ(GetProcAddress(library, "_ZSt9terminatev"), reinterpret_cast<void*>(inLibrary));
  EXPECT_EQ(FreeLibrary(library), FALSE);  // nothing of ours loaded it
}

TEST(Modules, GetModuleFileNameCutsToTheBuffer) {
  const HMODULE program =
      platform::ModuleFromAddress(reinterpret_cast<const void*>(&FunctionInTheTestProgram));
  const std::u16string full = FileName(program);
  char16_t buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  // The size counts the terminator: of 5 places, 4 take characters and index 4 the zero, so index
  // 5 must still hold the filler.
  EXPECT_EQ(GetModuleFileNameW(program, buffer, 5), 4u);
  EXPECT_EQ(std::u16string(buffer), full.substr(0, 4));
  EXPECT_EQ(buffer[5], u'#');
  EXPECT_EQ(GetModuleFileNameW(program, buffer, 0), 0u);
  // The address of a local array is no module handle, so the answer is 0 although the buffer has
  // room.
  EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(&buffer), buffer, 8), 0u);
}

TEST(Modules, LoadLibraryGivesTheRecordOfTheFileUntilFreed) {
  const std::u16string path = platform::Utf8ToUtf16(LTV_TEST_INPROC);
  const HMODULE first = LoadLibraryW(path.c_str());
  ASSERT_NE(first, nullptr);
  // The second load gives the same handle and counts as a load of its own, so two frees succeed
  // below and the third is refused.
  EXPECT_EQ(LoadLibraryW(path.c_str()), first);
  void* symbol = GetProcAddress(first, "DllGetClassObject");
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(platform::ModuleFromAddress(symbol), first);
  EXPECT_EQ(FileName(first), path);
  EXPECT_EQ(GetProcAddress(first, "NoSuchExport"), nullptr);
  EXPECT_EQ(DisableThreadLibraryCalls(first), TRUE);
  EXPECT_EQ(FreeLibrary(first), TRUE);
  EXPECT_EQ(FreeLibrary(first), TRUE);
  EXPECT_EQ(FreeLibrary(first), FALSE);  // more frees than loads
}

TEST(Modules, LoadLibraryFailsForAMissingFile) {
  EXPECT_EQ(LoadLibraryW(u"/nonexistent/libnothing.so"), nullptr);
  EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
  EXPECT_EQ(FreeLibrary(nullptr), FALSE);
}

}  // namespace
}  // namespace ltv::test
