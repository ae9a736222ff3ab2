// Tests of the registry store through the Reg* calls, against a temporary store folder.
#include "platform/registry/Registry.h"

#include "platform/core/String.h"
#include "support/TempRegistry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

// Drives the registry calls against hive files in a temporary folder, checking both what the calls
// return and the text on disk. Writes go through the Reg* calls or small helpers;
// RereadCurrentUser then puts the same text back as a new file, so later reads must parse it.
// Other tests plant hand-written, damaged or leftover files, or start a helper process that writes
// to the same store. Open handles sit in Key objects, which close them.
extern char** environ;

namespace ltv::test {
namespace {

// Owns an opened key in a test.
class Key {
 public:
  Key() = default;
  ~Key() {
    if (m_key) RegCloseKey(m_key);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // Closes the held key first, so one Key can serve several calls in turn. The null left behind
  // keeps a failed call from exposing a closed handle, which the destructor would close again. Do
  // not pass Get() of the same Key in the same call, since the handle may be closed by then.
  HKEY* Put() {
    if (m_key) RegCloseKey(m_key);
    m_key = nullptr;
    return &m_key;
  }
  HKEY Get() const { return m_key; }

 private:
  HKEY m_key = nullptr;
};

// Empty when the key has no such value. A null name asks for the default value.
std::optional<StoredValue> Query(HKEY key, const char16_t* name) {
  return ReadStoredValue(key, nullptr, name);
}

// Copies the number as it lies in memory, which on a little-endian machine is the byte order of
// the Dword case below: 0x12345678 is stored as 78 56 34 12.
LONG SetDword(HKEY key, const char16_t* name, DWORD value) {
  std::vector<BYTE> bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return WriteStoredValue(key, name, REG_DWORD, bytes);
}

// Creates or opens the key; gives the disposition, 0 when the call failed.
DWORD CreateKey(const char16_t* path, Key& key) {
  // Zero is neither of the two dispositions, so a failed call cannot pass for a created or an
  // opened key.
  DWORD disposition = 0;
  const LONG error = RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS,
                                     nullptr, key.Put(), &disposition);
  return error == ERROR_SUCCESS ? disposition : 0;
}

// Stops at the first result other than success, so an error ends the list just like its natural
// end. The buffer takes names of up to 255 units and the null.
std::vector<std::u16string> SubkeyNames(HKEY key) {
  std::vector<std::u16string> names;
  char16_t name[256];
  for (DWORD i = 0; RegEnumKeyW(key, i, name, 256) == ERROR_SUCCESS; ++i) names.push_back(name);
  return names;
}

// Googletest builds a new fixture, and with it a new m_registry, for each test, so no test sees
// keys left by another.
class RegistryTest : public ::testing::Test {
 protected:
  // Rewrites the hive file the way another process would, so the next call reads it again.
  void ReplaceHiveFile(const std::string& hiveName, const std::string& text) {
    const std::string path = m_registry.Directory() + "/" + hiveName + ".hive";
    // A test may plant a file before anything was written, when the store folder need not exist
    // yet.
    std::filesystem::create_directories(m_registry.Directory());
    // The stream is a temporary that closes at the end of this statement, so the text is complete
    // on disk before the rename.
    std::ofstream(path + ".new", std::ios::binary) << text;
    // Renaming swaps the whole file in one step and gives the path a different file, which is how
    // the store can tell that it changed.
    std::filesystem::rename(path + ".new", path);
  }
  // The content stays the same, but values now have to survive being written as text and parsed
  // again.
  void RereadCurrentUser() {
    ReplaceHiveFile("HKEY_CURRENT_USER", m_registry.HiveText("HKEY_CURRENT_USER"));
  }
  // With `text` as the current user's hive file, reads and writes fail and the file stays.
  void ExpectRefusedAndKept(const std::string& text) {
    ReplaceHiveFile("HKEY_CURRENT_USER", text);
    Key key;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, key.Put()), ERROR_BADDB);
    // The create must fail as well: if it went ahead from an empty hive, saving would wipe out the
    // damaged file's content.
    EXPECT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Other", key.Put()), ERROR_BADDB);
    EXPECT_EQ(m_registry.HiveText("HKEY_CURRENT_USER"), text);
  }

  TempRegistry m_registry;
};

TEST_F(RegistryTest, CreatesIntermediateKeysAndReportsDisposition) {
  Key key;
  EXPECT_EQ(CreateKey(u"Software\\Outer\\Inner", key), REG_CREATED_NEW_KEY);
  // The second call also closes the first handle through Put, so the key is found by its path and
  // not through an open handle.
  EXPECT_EQ(CreateKey(u"Software\\Outer\\Inner", key), REG_OPENED_EXISTING_KEY);
  Key outer;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Outer", 0, KEY_READ, outer.Put()),
            ERROR_SUCCESS);
  // Software and Outer were made on the way to Inner, and opening the path again added no second
  // entry.
  EXPECT_EQ(SubkeyNames(outer.Get()), std::vector<std::u16string>{u"Inner"});
}

TEST_F(RegistryTest, OpenFailsForAMissingKeyAndReopensWithAnEmptyPath) {
  Key key;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Missing", 0, KEY_READ, key.Put()),
            ERROR_FILE_NOT_FOUND);
  // The failed open must leave the out parameter null.
  EXPECT_EQ(key.Get(), nullptr);
  ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"Software\\Here", key.Put()), ERROR_SUCCESS);
  const DWORD one = 1;
  ASSERT_EQ(SetDword(key.Get(), u"V", one), ERROR_SUCCESS);
  // A null path and an empty one both open the key itself under a second handle. The cast gives
  // both list entries one type, which the loop over a braced list needs.
  for (const char16_t* same : {static_cast<const char16_t*>(nullptr), u""}) {
    Key again;
    ASSERT_EQ(RegOpenKeyExW(key.Get(), same, 0, KEY_READ, again.Put()), ERROR_SUCCESS);
    EXPECT_TRUE(Query(again.Get(), u"V").has_value());
  }
  // The hives are separate stores.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Here", 0, KEY_READ, key.Put()),
            ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, MatchesKeyAndValueNamesWithoutCaseAndKeepsTheCreatedCase) {
  Key key;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\MixedCase\\Child", key.Put()),
            ERROR_SUCCESS);
  const std::vector<BYTE> apartment = TextBytes(u"Apartment");
  ASSERT_EQ(WriteStoredValue(key.Get(), u"ThreadingModel", REG_SZ, apartment), ERROR_SUCCESS);
  const std::vector<BYTE> both = TextBytes(u"Both");
  // The same value in another case: it must replace the bytes but keep the name as first written.
  ASSERT_EQ(WriteStoredValue(key.Get(), u"THREADINGMODEL", REG_SZ, both), ERROR_SUCCESS);
  RereadCurrentUser();

  Key other;
  // The path differs in case from the created one at each step, yet it must find the existing key
  // and not make a second.
  EXPECT_EQ(CreateKey(u"SOFTWARE\\mixedcase\\CHILD", other), REG_OPENED_EXISTING_KEY);
  EXPECT_EQ(Query(other.Get(), u"threadingmodel")->bytes, both);
  Key software;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software", 0, KEY_READ, software.Put()),
            ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(software.Get()), std::vector<std::u16string>{u"MixedCase"});
  char16_t name[32];
  DWORD nameLength = 32;
  ASSERT_EQ(RegEnumValueW(other.Get(), 0, name, &nameLength, nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"ThreadingModel");
  // The call replaced the buffer size with the name's length, 14 for ThreadingModel, so it is set
  // again. Index 1 must be past the end, as the second write added no value.
  nameLength = 32;
  EXPECT_EQ(RegEnumValueW(other.Get(), 1, name, &nameLength, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);
}

// One stored value with its type and raw bytes. The label becomes part of the test's name, so it
// may hold only letters, digits and underscores, and must be unique.
struct ValueCase {
  const char* label;
  DWORD type;
  std::vector<BYTE> bytes;
};

class RegistryValueTypes : public RegistryTest, public ::testing::WithParamInterface<ValueCase> {};

// Each value must come back with its exact type and bytes, from memory and from the file.
TEST_P(RegistryValueTypes, ReadsBackTheExactBytesAndSize) {
  const ValueCase& value = GetParam();
  Key key;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Types", key.Put()), ERROR_SUCCESS);
  ASSERT_EQ(WriteStoredValue(key.Get(), u"Value", value.type, value.bytes), ERROR_SUCCESS);
  // The first pass reads what was just written; the reread at its end makes the second pass take
  // the value from the replaced file through the same handle.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "as written" : "read from the file");
    DWORD type = REG_NONE;
    DWORD size = 0;
    // A null buffer asks only for type and size, which is how a caller learns how much room to
    // provide.
    ASSERT_EQ(RegQueryValueExW(key.Get(), u"Value", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, value.type);
    EXPECT_EQ(size, value.bytes.size());
    EXPECT_EQ(Query(key.Get(), u"Value")->bytes, value.bytes);
    // Skipped for empty data, where size() - 1 would wrap around to a huge number. A buffer one
    // byte short must give ERROR_MORE_DATA and still report the full size.
    if (!value.bytes.empty()) {
      std::vector<BYTE> small(value.bytes.size() - 1);
      DWORD smallSize = static_cast<DWORD>(small.size());
      EXPECT_EQ(RegQueryValueExW(key.Get(), u"Value", nullptr, &type, small.data(), &smallSize),
                ERROR_MORE_DATA);
      EXPECT_EQ(smallSize, value.bytes.size());
    }
    RereadCurrentUser();
  }
}

// Holds each byte value from 0 to 255 once, so that none is altered by the text form of the file.
std::vector<BYTE> AllBytes() {
  std::vector<BYTE> bytes(256);
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<BYTE>(i);
  return bytes;
}

// The data need not fit its type: text without a null or with an odd byte count, a two-byte dword,
// a type number with no name. The string views carry explicit lengths because their text has nulls
// inside; the 17 units of Escapes include the literal's own closing null. That case also mixes
// quotes, a backslash, a percent sign, control characters, unpaired surrogates and a proper pair.
INSTANTIATE_TEST_SUITE_P(
    Types, RegistryValueTypes,
    ::testing::Values(
        ValueCase{"ThreadingModel", REG_SZ, TextBytes(u"Apartment")},
        ValueCase{"TextWithoutNul", REG_SZ, UnitBytes(u"abc")},
        ValueCase{"OddTextSize", REG_SZ, {0x41, 0x00, 0x42}}, ValueCase{"EmptyText", REG_SZ, {}},
        ValueCase{
            "Escapes", REG_SZ,
            UnitBytes(std::u16string_view(u"q\"b\\%p\n\t\x7f\xd800x\xdc00\xd83d\xde00\u00e9\0",
                                          17))},
        ValueCase{"Expand", REG_EXPAND_SZ, TextBytes(u"%HOME%\\x")},
        ValueCase{"Multi", REG_MULTI_SZ, UnitBytes(std::u16string_view(u"a\0bc\0\0", 6))},
        ValueCase{"Binary", REG_BINARY, AllBytes()}, ValueCase{"EmptyBinary", REG_BINARY, {}},
        ValueCase{"Dword", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
        ValueCase{"ShortDword", REG_DWORD, {0x01, 0x02}},
        ValueCase{"Qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 0xff}},
        ValueCase{"UnknownType", 0x1234, {9, 8, 7}}),
    [](const auto& info) { return std::string(info.param.label); });

// Null and the empty text name the same value: it is written with one, read with the other, and
// gone for both after one delete.
TEST_F(RegistryTest, TheDefaultValueHasTheEmptyName) {
  Key key;
  ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, u"CLSID\\{X}\\InprocServer32", key.Put()),
            ERROR_SUCCESS);
  const std::vector<BYTE> path = TextBytes(u"/lib/x.so");
  ASSERT_EQ(WriteStoredValue(key.Get(), nullptr, REG_SZ, path), ERROR_SUCCESS);
  EXPECT_EQ(Query(key.Get(), u"")->bytes, path);
  ASSERT_EQ(RegDeleteValueW(key.Get(), u""), ERROR_SUCCESS);
  EXPECT_FALSE(Query(key.Get(), nullptr).has_value());
  EXPECT_EQ(RegDeleteValueW(key.Get(), nullptr), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, QueryChecksItsArguments) {
  Key key;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Args", key.Put()), ERROR_SUCCESS);
  const DWORD value = 7;
  ASSERT_EQ(SetDword(key.Get(), u"V", value), ERROR_SUCCESS);
  DWORD type = REG_NONE;
  BYTE buffer[4];
  // A buffer without a size is refused, as the call could not know how much fits. With both null,
  // only the type is returned.
  EXPECT_EQ(RegQueryValueExW(key.Get(), u"V", nullptr, &type, buffer, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExW(key.Get(), u"V", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(RegQueryValueExW(key.Get(), u"Missing", nullptr, &type, nullptr, nullptr),
            ERROR_FILE_NOT_FOUND);
  // Four bytes are announced but no data is given, so the write must be refused before it reads
  // through the null pointer.
  EXPECT_EQ(RegSetValueExW(key.Get(), u"V", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, DeleteKeyRefusesAKeyWithSubkeys) {
  Key key;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Parent\\Child", key.Put()), ERROR_SUCCESS);
  // Deleting does not cascade: the child has to go first. The open right after confirms that the
  // refused call removed nothing.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Parent"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Parent\\Child", 0, KEY_READ, key.Put()),
            ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Parent\\Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"software\\parent\\CHILD"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Parent"), ERROR_SUCCESS);
  // An empty path would mean the root key itself, which cannot be deleted.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryTest, DeleteKeyTakesItsValuesAndLeavesOpenHandlesFindingNothing) {
  Key key;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Doomed", key.Put()), ERROR_SUCCESS);
  const DWORD value = 1;
  ASSERT_EQ(SetDword(key.Get(), u"V", value), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Doomed"), ERROR_SUCCESS);
  DWORD size = 0;
  // The handle is still open, but its key is gone, so a query reports not found and not an invalid
  // handle.
  EXPECT_EQ(RegQueryValueExW(key.Get(), u"V", nullptr, nullptr, nullptr, &size),
            ERROR_FILE_NOT_FOUND);
  // Writing through the stale handle must not bring the key back.
  EXPECT_EQ(SetDword(key.Get(), u"V", value), ERROR_FILE_NOT_FOUND);
  Key again;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Doomed", again.Put()), ERROR_SUCCESS);
  // A key made again under the old name starts empty; the deleted value must not come back with
  // it.
  EXPECT_FALSE(Query(again.Get(), u"V").has_value());
}

TEST_F(RegistryTest, EnumeratesSubkeysAndValuesInCreationOrder) {
  Key parent;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Order", parent.Put()), ERROR_SUCCESS);
  // The order b, a, c is not alphabetical, so a store that sorted its names would fail here. Each
  // name serves both as a subkey and as a value.
  for (const char16_t* name : {u"b", u"a", u"c"}) {
    Key child;
    ASSERT_EQ(RegCreateKeyW(parent.Get(), name, child.Put()), ERROR_SUCCESS);
    const DWORD length = static_cast<DWORD>(std::char_traits<char16_t>::length(name));
    ASSERT_EQ(SetDword(parent.Get(), name, length), ERROR_SUCCESS);
  }
  // The order must also hold in the file, not just in memory.
  RereadCurrentUser();
  EXPECT_EQ(SubkeyNames(parent.Get()), (std::vector<std::u16string>{u"b", u"a", u"c"}));
  char16_t name[8];
  EXPECT_EQ(RegEnumKeyW(parent.Get(), 3, name, 8), ERROR_NO_MORE_ITEMS);
  std::vector<std::u16string> valueNames;
  for (DWORD i = 0;; ++i) {
    // Both sizes go in as room and come back as lengths, so they are set anew in each round.
    // Otherwise the second call would see room for only 1 unit, too little for a letter and its
    // null.
    DWORD nameLength = 8;
    DWORD type = REG_NONE;
    BYTE data[4];
    DWORD dataBytes = sizeof data;
    const LONG error =
        RegEnumValueW(parent.Get(), i, name, &nameLength, nullptr, &type, data, &dataBytes);
    // Only the proper end leaves the loop; another error fails the assertion below, so the loop
    // cannot run on.
    if (error == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(error, ERROR_SUCCESS);
    EXPECT_EQ(nameLength, 1u);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(dataBytes, 4u);
    valueNames.push_back(name);
  }
  EXPECT_EQ(valueNames, (std::vector<std::u16string>{u"b", u"a", u"c"}));
}

TEST_F(RegistryTest, EnumerationNeedsRoomForTheNameAndItsNul) {
  Key parent;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Names\\Four", parent.Put()),
            ERROR_SUCCESS);
  // Put closes the handle to Four, and from here the Key holds its parent, whose only subkey is
  // enumerated.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Names", 0, KEY_READ, parent.Put()),
            ERROR_SUCCESS);
  char16_t name[8];
  // "Four" needs 5 units with its null. Room for 4 is refused; room for 5 succeeds and returns the
  // length 4, without the null.
  DWORD length = 4;
  EXPECT_EQ(RegEnumKeyExW(parent.Get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr),
            ERROR_MORE_DATA);
  length = 5;
  FILETIME written{1, 1};
  EXPECT_EQ(RegEnumKeyExW(parent.Get(), 0, name, &length, nullptr, nullptr, nullptr, &written),
            ERROR_SUCCESS);
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(std::u16string(name), u"Four");
  // This older call takes the size by value, and there too it includes the null.
  EXPECT_EQ(RegEnumKeyW(parent.Get(), 0, name, 4), ERROR_MORE_DATA);
}

TEST_F(RegistryTest, RefusesClosedAndForeignHandles) {
  // A bare handle and not a Key, because the test closes it by hand and goes on using the closed
  // value, which a Key would close once more.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Handles", &key), ERROR_SUCCESS);
  EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"V", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
  // Predefined roots are not opened handles, so closing one succeeds. The other tests rely on
  // roots staying usable.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  // The address of a local variable was never given out as a key. It must be recognized as foreign
  // without being used as one.
  EXPECT_EQ(RegOpenKeyExW(reinterpret_cast<HKEY>(&size), u"x", 0, KEY_READ, &key),
            ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, WritesAReadableHiveFileInTheStoreFolder) {
  Key key;
  ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, u"CLSID\\{A}\\InprocServer32", key.Put()),
            ERROR_SUCCESS);
  ASSERT_EQ(WriteStoredValue(key.Get(), u"ThreadingModel", REG_SZ, TextBytes(u"Apartment")),
            ERROR_SUCCESS);
  const std::string text = m_registry.HiveText("HKEY_CLASSES_ROOT");
  // The value line follows its key line at once. Backslashes in the key path stay single, and the
  // text's closing null is written out as \0, so the exact bytes can be restored.
  EXPECT_NE(text.find("[CLSID\\{A}\\InprocServer32]\n\"ThreadingModel\"=sz:\"Apartment\\0\"\n"),
            std::string::npos)
      << text;
  // Writing to one hive must not create or fill another's file.
  EXPECT_EQ(m_registry.HiveText("HKEY_CURRENT_USER"), "");
}

TEST_F(RegistryTest, ReadsAHiveFileWrittenByHand) {
  // In a key line %% stands for a percent sign and %u005c for a backslash inside a name, which
  // would otherwise split the path. The @ line is the default value, and 0000002a is 42. The text
  // has no checksum line and still loads.
  ReplaceHiveFile("HKEY_CURRENT_USER",
                  "# by hand\n[Software\\Hand%%Made]\n@=sz:\"d\\0\"\n\"N\"=dword:0000002a\n"
                  "[Software\\Hand%%Made\\Sub%u005c]\n");
  Key key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\hand%made", 0, KEY_READ, key.Put()),
            ERROR_SUCCESS);
  EXPECT_EQ(ltv::platform::GetRegInt(u"Software\\Hand%Made", u"N", 0, HKEY_CURRENT_USER), 42u);
  EXPECT_EQ(Query(key.Get(), nullptr)->bytes, TextBytes(u"d"));
  EXPECT_EQ(SubkeyNames(key.Get()), std::vector<std::u16string>{u"Sub\\"});
}

TEST_F(RegistryTest, ACorruptHiveFileIsReportedAndNotOverwritten) {
  // The dword has two digits where the readable files here have eight. The syntax error must fail
  // the whole hive, although the key line before it is sound.
  ExpectRefusedAndKept("[Software\\Fine]\n\"V\"=dword:12\n");
}

// A hive file written before files carried their checksum line still loads, and is written
// in the present form on the next change.
TEST_F(RegistryTest, ReadsAHiveFileOfTheFirstForm) {
  ReplaceHiveFile("HKEY_CURRENT_USER",
                  "# LTVClient registry hive: a [key path] line for each key, then its values.\n"
                  "[Software]\n[Software\\Old]\n\"Name\"=sz:\"kept\\0\"\n\"N\"=dword:00000007\n");
  // Reading comes first and needs no conversion; the file takes the present form only with the
  // write further down.
  EXPECT_EQ(ltv::platform::GetRegInt(u"Software\\Old", u"N", 0, HKEY_CURRENT_USER), 7u);
  Key key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Old", 0, KEY_ALL_ACCESS, key.Put()),
            ERROR_SUCCESS);
  EXPECT_EQ(Query(key.Get(), u"Name")->bytes, TextBytes(u"kept"));
  ASSERT_EQ(SetDword(key.Get(), u"N", 8), ERROR_SUCCESS);
  const std::string text = m_registry.HiveText("HKEY_CURRENT_USER");
  // The untouched Name must survive the rewrite, N must show the new 8, and the checksum line must
  // follow as the closing line.
  EXPECT_NE(text.find("\"Name\"=sz:\"kept\\0\"\n\"N\"=dword:00000008\n# end of hive, checksum "),
            std::string::npos)
      << text;
}

// A replacing file with the same size and modification time as the one read before is still a
// new file, and is read again.
TEST_F(RegistryTest, AReplacedHiveFileOfTheSameSizeAndTimeIsReadAgain) {
  const std::string path = m_registry.Directory() + "/HKEY_CURRENT_USER.hive";
  ReplaceHiveFile("HKEY_CURRENT_USER", "[Software\\Same]\n\"N\"=dword:00000001\n");
  EXPECT_EQ(ltv::platform::GetRegInt(u"Software\\Same", u"N", 0, HKEY_CURRENT_USER), 1u);
  const auto modified = std::filesystem::last_write_time(path);
  std::ofstream(path + ".new", std::ios::binary) << "[Software\\Same]\n\"N\"=dword:00000002\n";
  // The old time is put on the new file before the rename, which keeps it. Both texts differ in a
  // single digit, so neither size nor time gives the change away.
  std::filesystem::last_write_time(path + ".new", modified);
  std::filesystem::rename(path + ".new", path);
  // Confirms the premise: were the times different, the test would prove nothing.
  ASSERT_EQ(std::filesystem::last_write_time(path), modified);
  EXPECT_EQ(ltv::platform::GetRegInt(u"Software\\Same", u"N", 0, HKEY_CURRENT_USER), 2u);
  // A second read checks that the store has settled on the new file and does not fall back to the
  // old content.
  EXPECT_EQ(ltv::platform::GetRegInt(u"Software\\Same", u"N", 0, HKEY_CURRENT_USER), 2u);
}

// A file the store wrote, cut at any line boundary (down to nothing) or with one byte changed,
// is refused and left as it is, instead of reading as a smaller hive that the next write keeps.
TEST_F(RegistryTest, AHiveFileCutShortOrDamagedIsRefusedAndNotOverwritten) {
  Key key;
  ASSERT_EQ(CreateKey(u"Software\\Whole\\Deep", key), static_cast<DWORD>(REG_CREATED_NEW_KEY));
  ASSERT_EQ(SetDword(key.Get(), u"A", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key.Get(), u"B", 2), ERROR_SUCCESS);
  const std::string whole = m_registry.HiveText("HKEY_CURRENT_USER");
  std::vector<std::string> damaged;
  // Adds the text up to each line end. The bound leaves out the last newline, since cutting there
  // would give the undamaged file.
  for (std::size_t end = whole.find('\n'); end + 1 < whole.size();
       end = whole.find('\n', end + 1)) {
    damaged.push_back(whole.substr(0, end + 1));
  }
  damaged.push_back("");
  std::string changed = whole;
  // "dword:" takes 6 characters and the digits 8, so offset 13 is the last digit: 00000002 becomes
  // 00000003. The line stays well formed, and only the checksum can reveal the change.
  changed[changed.find("dword:00000002") + 13] = '3';
  damaged.push_back(changed);
  // Guards against a loop that found too few cuts and so tested almost nothing.
  ASSERT_GE(damaged.size(), 6u);
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text);
    ExpectRefusedAndKept(text);
  }
  // With the whole text back the hive must load, which shows that the refusals came from the
  // damage and do not stick.
  ReplaceHiveFile("HKEY_CURRENT_USER", whole);
  EXPECT_EQ(ltv::platform::GetRegInt(u"Software\\Whole\\Deep", u"B", 0, HKEY_CURRENT_USER), 2u);
}

// A writer killed during a write leaves its temporary file; the next write removes it, but
// not a temporary that a live writer still holds locked, nor any other file.
TEST_F(RegistryTest, AWriteRemovesTheTemporaryFilesOfDeadWritersOnly) {
  const std::string folder = m_registry.Directory();
  std::filesystem::create_directories(folder);
  // A leftover is a hive's file name, a dot and exactly six letters or digits. The second belongs
  // to a hive that this test does not write.
  const char* stale[] = {"HKEY_CURRENT_USER.hive.a1B2c3", "HKEY_CLASSES_ROOT.hive.ZZZZZZ"};
  // Each name misses the pattern in one way: five or seven characters at the end, a hyphen, an
  // unknown hive, an underscore for the dot, an unrelated name. Only held00 fits it, and the lock
  // taken below must save that one.
  const char* kept[] = {"HKEY_CURRENT_USER.hive.held00",
                        "HKEY_CURRENT_USER.hive.a1B2c",
                        "HKEY_CURRENT_USER.hive.a1B2c3d",
                        "HKEY_CURRENT_USER.hive.a-B2c3",
                        "OTHER.hive.a1B2c3",
                        "HKEY_CURRENT_USER.hive_a1B2c3",
                        "notes.txt"};
  for (const char* name : stale) std::ofstream(folder + "/" + name) << "[Cut";
  for (const char* name : kept) std::ofstream(folder + "/" + name) << "keep";
  // The lock belongs to this open descriptor, so it also conflicts with a lock the store tries
  // through its own descriptor in the same process. It must stay open until the checks are done.
  const int held = open((folder + "/HKEY_CURRENT_USER.hive.held00").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  // The link's name fits the pattern, but it is not a regular file, so neither it nor notes.txt
  // may be removed.
  std::filesystem::create_symlink(folder + "/notes.txt", folder + "/HKEY_CURRENT_USER.hive.link00");

  Key key;
  // This one write to the current user's hive triggers the cleanup for both hives.
  ASSERT_EQ(CreateKey(u"Software\\After", key), static_cast<DWORD>(REG_CREATED_NEW_KEY));
  for (const char* name : stale) EXPECT_FALSE(std::filesystem::exists(folder + "/" + name)) << name;
  for (const char* name : kept) EXPECT_TRUE(std::filesystem::exists(folder + "/" + name)) << name;
  // Asks about the link itself; exists() would follow it to notes.txt.
  EXPECT_TRUE(std::filesystem::is_symlink(folder + "/HKEY_CURRENT_USER.hive.link00"));
  close(held);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\After"));
}

// Inside a batch the thread reads its own writes; the file changes once, when the batch ends.
TEST_F(RegistryTest, ABatchWritesEachChangedHiveOnceAtItsEnd) {
  Key key;
  ASSERT_EQ(CreateKey(u"Software\\Before", key), static_cast<DWORD>(REG_CREATED_NEW_KEY));
  const std::string before = m_registry.HiveText("HKEY_CURRENT_USER");
  {
    platform::RegistryWriteBatch batch;
    {
      platform::RegistryWriteBatch inner;  // nested: the outer batch writes
      ASSERT_EQ(CreateKey(u"Software\\Batched", key), static_cast<DWORD>(REG_CREATED_NEW_KEY));
      // The inner commit reports success although nothing has reached the disk yet, as the
      // comparison with the earlier text further down confirms.
      EXPECT_EQ(inner.Commit(), ERROR_SUCCESS);
    }
    ASSERT_EQ(SetDword(key.Get(), u"N", 5), ERROR_SUCCESS);
    EXPECT_EQ(platform::GetRegInt(u"Software\\Batched", u"N", 0, HKEY_CURRENT_USER), 5u);
    // Deletions are held back like other changes, so the file still lists Before until the outer
    // commit.
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Before"), ERROR_SUCCESS);
    EXPECT_EQ(m_registry.HiveText("HKEY_CURRENT_USER"), before);
    EXPECT_EQ(batch.Commit(), ERROR_SUCCESS);
  }
  const std::string after = m_registry.HiveText("HKEY_CURRENT_USER");
  EXPECT_NE(after.find("[Software\\Batched]\n\"N\"=dword:00000005\n"), std::string::npos) << after;
  EXPECT_EQ(after.find("Before"), std::string::npos) << after;
  // A hive that the batch did not change is not written at all.
  EXPECT_EQ(m_registry.HiveText("HKEY_CLASSES_ROOT"), "");
  // Inside the batch the value came from memory; now it must come from the written file.
  RereadCurrentUser();
  EXPECT_EQ(platform::GetRegInt(u"Software\\Batched", u"N", 0, HKEY_CURRENT_USER), 5u);
}

TEST_F(RegistryTest, CreatesTheStoreFolderOnTheFirstWrite) {
  const std::string nested = m_registry.Directory() + "/not/yet";
  // Points the store at a folder two levels below one of its own, so that both levels have to be
  // created.
  setenv("LTV_REGISTRY_DIR", nested.c_str(), 1);
  EXPECT_EQ(ltv::platform::RegistryDirectory(), nested);
  Key key;
  // Reading from a store that does not exist is an ordinary missing key, and it must not create
  // the folder as a side effect.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, key.Put()),
            ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(std::filesystem::exists(nested));
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software", key.Put()), ERROR_SUCCESS);
  EXPECT_TRUE(std::filesystem::exists(nested + "/HKEY_CURRENT_USER.hive"));
}

TEST_F(RegistryTest, TheStoreFolderFollowsTheConfigurationFolder) {
  // The three environment variables, null for unset, and the folder they should lead to.
  struct Case {
    const char* registryDir;
    const char* configHome;
    const char* home;
    const char* expected;
  };
  // LTV_REGISTRY_DIR wins when it has text; an empty one counts as unset. Next comes
  // XDG_CONFIG_HOME, but only as an absolute path, and last .config below HOME. The
  // ltvclient/registry part is added in the last two cases but not to the first variable.
  const Case cases[] = {
      {"/a/registry", "/b/config", "/c/home", "/a/registry"},
      {"", "/b/config", "/c/home", "/b/config/ltvclient/registry"},
      {nullptr, nullptr, "/c/home", "/c/home/.config/ltvclient/registry"},
      {nullptr, "relative", "/c/home", "/c/home/.config/ltvclient/registry"},
  };
  const char* names[] = {"LTV_REGISTRY_DIR", "XDG_CONFIG_HOME", "HOME"};
  // Copies, because later setenv calls may invalidate the pointers from getenv. The optional keeps
  // unset apart from set but empty.
  std::optional<std::string> saved[3];
  for (int i = 0; i < 3; ++i) {
    if (const char* value = std::getenv(names[i])) saved[i] = value;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const char* values[] = {c.registryDir, c.configHome, c.home};
    for (int i = 0; i < 3; ++i) {
      if (values[i]) {
        setenv(names[i], values[i], 1);
      } else {
        unsetenv(names[i]);
      }
    }
    // An EXPECT and not an ASSERT: a failure must not return from the test before the variables
    // are restored below.
    EXPECT_EQ(ltv::platform::RegistryDirectory(), c.expected);
  }
  for (int i = 0; i < 3; ++i) {
    if (saved[i]) {
      setenv(names[i], saved[i]->c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

// The default stands in for a missing key, a missing value and a value of another type. It is 99,
// unlike the stored 1234, so the two cannot be confused. A leading backslash and other letter case
// still find the value.
TEST_F(RegistryTest, GetRegIntReadsADwordOrGivesTheDefault) {
  Key key;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\QUOR\\Settings", key.Put()),
            ERROR_SUCCESS);
  const DWORD size = 1234;
  ASSERT_EQ(SetDword(key.Get(), u"Size", size), ERROR_SUCCESS);
  const std::vector<BYTE> text = TextBytes(u"12");
  ASSERT_EQ(WriteStoredValue(key.Get(), u"Text", REG_SZ, text), ERROR_SUCCESS);
  struct Case {
    const char16_t* path;
    const char16_t* value;
    HKEY root;
    DWORD expected;
  };
  const Case cases[] = {
      {u"Software\\QUOR\\Settings", u"Size", HKEY_CURRENT_USER, 1234},
      {u"\\software\\quor\\settings", u"size", HKEY_CURRENT_USER, 1234},
      {u"Software\\QUOR\\Settings", u"Size", HKEY_LOCAL_MACHINE, 99},
      {u"Software\\QUOR\\Settings", u"Missing", HKEY_CURRENT_USER, 99},
      {u"Software\\QUOR\\Settings", u"Text", HKEY_CURRENT_USER, 99},
      {u"Software\\QUOR\\Missing", u"Size", HKEY_CURRENT_USER, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(std::u16string(c.path) + u" " + c.value));
    EXPECT_EQ(platform::GetRegInt(c.path, c.value, 99, c.root), c.expected);
  }
}

// Starts the helper without waiting and gives its process id, or -1. It passes on this process's
// environment, so the helper sees the same LTV_REGISTRY_DIR. The caller has to wait for the
// process.
pid_t StartHelper(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  std::string program = LTV_TEST_HELPER;
  argv.push_back(program.data());
  // The argument array needs writable strings, so the arguments are copied. The copies must not be
  // changed or moved once their pointers are taken.
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// Gives the helper's exit code. A helper that could not start or was ended by a signal gives -1,
// so neither passes for success.
int RunHelper(const std::vector<std::string>& arguments) {
  const pid_t pid = StartHelper(arguments);
  int status = -1;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Another process's write is seen by the very next read here, also when it gives a file of the
// same size as the one this process wrote just before.
TEST_F(RegistryTest, AWriteByAnotherProcessIsSeenByTheNextRead) {
  Key shared;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\LtvTest", shared.Put()), ERROR_SUCCESS);
  for (DWORD round = 1; round <= 8; ++round) {
    SCOPED_TRACE(round);
    // The value runs from 1 to 8 and the helper writes 0, so an old value kept in memory would
    // show in each round. A dword takes eight digits in the file, so the size stays the same.
    ASSERT_EQ(SetDword(shared.Get(), u"a0", round), ERROR_SUCCESS);
    EXPECT_EQ(ltv::platform::GetRegInt(u"Software\\LtvTest", u"a0", 99, HKEY_CURRENT_USER), round);
    ASSERT_EQ(RunHelper({"regwrite", "1", "a"}), 0);
    EXPECT_EQ(ltv::platform::GetRegInt(u"Software\\LtvTest", u"a0", 99, HKEY_CURRENT_USER), 0u);
    // The helper also makes a subkey named like the value, and the handle opened before its write
    // must find it.
    Key child;
    EXPECT_EQ(RegOpenKeyExW(shared.Get(), u"a0", 0, KEY_READ, child.Put()), ERROR_SUCCESS);
  }
}

// Two processes writing at once lose nothing, and a reader never finds a broken file.
TEST_F(RegistryTest, ConcurrentWritersFromTwoProcessesLoseNothing) {
  constexpr DWORD kWrites = 200;
  // The prefixes keep the names of the two writers apart, so they compete for the one hive file
  // but never for the same entry.
  const pid_t first = StartHelper({"regwrite", std::to_string(kWrites), "a"});
  const pid_t second = StartHelper({"regwrite", std::to_string(kWrites), "b"});
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  int statuses[2] = {-1, -1};
  bool done[2] = {false, false};
  int reads = 0;
  // Reads the hive again and again while the writers run, and ends once both have been collected.
  while (!done[0] || !done[1]) {
    const pid_t pids[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
      // WNOHANG returns at once for a running child, so the reading goes on. A collected child is
      // not asked for again, since its status can be fetched only once.
      if (!done[i] && waitpid(pids[i], &statuses[i], WNOHANG) == pids[i]) done[i] = true;
    }
    Key key;
    const LONG error =
        RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\LtvTest", 0, KEY_READ, key.Put());
    // The key may be missing until the first writer has made it. Other errors, such as
    // ERROR_BADDB, would mean that a half-written file was seen.
    ASSERT_TRUE(error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND) << error;
    if (error == ERROR_SUCCESS) SubkeyNames(key.Get());
    ++reads;
  }
  for (const int status : statuses) {
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  Key shared;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\LtvTest", 0, KEY_READ, shared.Put()),
            ERROR_SUCCESS);
  // 200 names from each writer make 400. A writer that saved over the other's change would leave
  // fewer.
  EXPECT_EQ(SubkeyNames(shared.Get()).size(), 2 * kWrites);
  for (const char* prefix : {"a", "b"}) {
    for (DWORD i = 0; i < kWrites; ++i) {
      const std::u16string name = platform::Utf8ToUtf16(prefix + std::to_string(i));
      Key child;
      EXPECT_EQ(RegOpenKeyExW(shared.Get(), name.c_str(), 0, KEY_READ, child.Put()), ERROR_SUCCESS);
      // Each name exists as a subkey and as a value holding its number, so a5 holds 5; the count
      // alone would miss a lost or mixed-up value.
      const auto value = Query(shared.Get(), name.c_str());
      ASSERT_TRUE(value.has_value()) << platform::Utf16ToUtf8(name);
      DWORD stored = 0;
      std::memcpy(&stored, value->bytes.data(), sizeof stored);
      EXPECT_EQ(stored, i);
    }
  }
  EXPECT_GT(reads, 0);
}

}  // namespace
}  // namespace ltv::test
