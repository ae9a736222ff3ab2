// Tests of self-registration through the library's exports, against a temporary registry store.
#include "frame/Registration.h"

#include "LTVClient/Clsids.h"
#include "LTVClient/frame/IClassID.h"
#include "LTVClient/frame/ISingleton.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "platform/com/ComApi.h"
#include "platform/core/String.h"
#include "platform/kernel/Kernel.h"
#include "platform/registry/Registry.h"
#include "support/TempRegistry.h"
#include "support/TestObjects.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ltv::test {
namespace {

using platform::String;

// The text of a REG_SZ value without its terminating NULs.
std::u16string TextOf(const StoredValue& value) {
  // Registry data is sized in bytes and a UTF-16 unit takes two, so 20 bytes become 10 units. The
  // loop then drops however many NULs end the text, since stored data may hold none, one or
  // several.
  std::u16string text(reinterpret_cast<const char16_t*>(value.bytes.data()), value.bytes.size() / 2);
  while (!text.empty() && text.back() == 0) text.pop_back();
  return text;
}

// A null `name` reads the default value of the key. An absent value comes back as the text
// "(missing)", so a comparison fails with a readable message and the empty optional is not
// dereferenced.
std::u16string ReadText(const std::u16string& path, const char16_t* name = nullptr) {
  const std::optional<StoredValue> value = ReadStoredValue(HKEY_CLASSES_ROOT, path.c_str(), name);
  return value ? TextOf(*value) : u"(missing)";
}

// Looks for the key itself, whatever values it holds. The removal tests need this, because
// ReadText only reports on a value.
bool ClassKeyExists(const std::u16string& path) { return KeyExists(HKEY_CLASSES_ROOT, path.c_str()); }

std::u16string GuidText(REFGUID guid) {
  // The 39 units are 32 hexadecimal digits, four hyphens, two braces and the NUL. FormatGuid
  // returns 38 because its count leaves the NUL out.
  OLECHAR text[39];
  EXPECT_EQ(FormatGuid(guid, text), 38);
  return text;
}

using ExportFn = HRESULT (*)();

// Loads the built library and calls its exports, as a host does.
class RegistrationTest : public ::testing::Test {
 protected:
  // The fixture's members exist before SetUp runs, so the temporary store is in place by the time
  // the library is loaded. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    m_library = LoadLibraryW(platform::Utf8ToUtf16(LTV_LIBRARY_PATH).c_str());
    ASSERT_NE(m_library, nullptr);
  }
  // TearDown runs before the members are destroyed, so the library is let go while the temporary
  // store still exists.
  void TearDown() override { FreeLibrary(m_library); }
  // Finds the export by its name at each call. A missing export gives E_FAIL, so the caller's
  // comparison with S_OK fails as well and no null pointer is called.
  HRESULT Call(const char* name) {
    auto fn = reinterpret_cast<ExportFn>(GetProcAddress(m_library, name));
    EXPECT_NE(fn, nullptr) << name;
    return fn ? fn() : E_FAIL;
  }

  // gtest makes a new fixture object for each test, so each test gets a TempRegistry of its own.
  TempRegistry m_registry;
  HMODULE m_library = nullptr;
};

// One class is checked key by key, from its names to its CLSID and back, and then every row of
// ClassRows() is checked more briefly.
TEST_F(RegistrationTest, WritesTheKeysOfEveryClass) {
  ASSERT_EQ(Call("quorDllRegisterServer"), S_OK);
  const std::u16string clsid = GuidText(CLSID_LTVServerConnection);
  // The literal pins the CLSID itself. The later comparisons use `clsid`, so they would follow a
  // changed constant without failing.
  EXPECT_EQ(clsid, u"{B49DEFD0-85C0-46F4-918B-1FB7E02A8C70}");

  const std::u16string progId = u"quorOrbClient.LTVServerConnection";
  EXPECT_EQ(ReadText(progId), progId);
  EXPECT_EQ(ReadText(progId + u"\\CLSID"), clsid);
  // CurVer leads from the name without a version to the one ending in ".1", and both names carry a
  // CLSID subkey of their own.
  EXPECT_EQ(ReadText(progId + u"\\CurVer"), progId + u".1");
  EXPECT_EQ(ReadText(progId + u".1"), progId);
  EXPECT_EQ(ReadText(progId + u".1\\CLSID"), clsid);

  const std::u16string clsidKey = u"CLSID\\" + clsid;
  EXPECT_EQ(ReadText(clsidKey), progId);
  // Under the CLSID, ProgID holds the versioned name and VersionIndependentProgID the plain one.
  // Swapping the two would break lookups that start from the class.
  EXPECT_EQ(ReadText(clsidKey + u"\\ProgID"), progId + u".1");
  EXPECT_EQ(ReadText(clsidKey + u"\\VersionIndependentProgID"), progId);
  EXPECT_EQ(ReadText(clsidKey + u"\\TypeLib"),
            u"{746F6817-89BB-4490-9829-83CA25FD505A}");
  const std::optional<StoredValue> threading = ReadStoredValue(
      HKEY_CLASSES_ROOT, (clsidKey + u"\\InprocServer32").c_str(), u"ThreadingModel");
  // This has to be an ASSERT, because the lines after it dereference the optional.
  ASSERT_TRUE(threading);
  EXPECT_EQ(threading->type, REG_SZ);
  // "Apartment" has nine letters, and with its NUL that is 10 units of two bytes each. The size is
  // checked apart from the text because TextOf strips the NUL and would hide a missing one.
  EXPECT_EQ(threading->bytes.size(), 20u);
  EXPECT_EQ(TextOf(*threading), u"Apartment");
  // Only the file name is looked for, since the folder in front of it depends on where the library
  // was built.
  const std::string server = platform::Utf16ToUtf8(ReadText(clsidKey + u"\\InprocServer32"));
  EXPECT_NE(server.find("libLTVClient.so"), std::string::npos) << server;
  EXPECT_TRUE(ClassKeyExists(clsidKey + u"\\Implemented Categories\\" + GuidText(CATID_Programmable)));

  for (const ClassRow& row : ClassRows()) {
    const std::u16string name = u"quorOrbClient." + std::u16string(row.className);
    SCOPED_TRACE(platform::Utf16ToUtf8(name));
    EXPECT_EQ(ReadText(name + u".1\\CLSID"), GuidText(*row.clsid));
    // Starting from CLSID_NULL keeps a lookup that writes nothing from matching the row. The name
    // passed has no ".1", so this covers the plain name while the line before covers the versioned
    // one.
    CLSID found = CLSID_NULL;
    EXPECT_EQ(CLSIDFromProgID(name.c_str(), &found), S_OK);
    EXPECT_EQ(found, *row.clsid);
  }
}

// The same object is asked before and after registration. It has to answer from the store at the
// time of the call, so an answer remembered from the first failure would break the second one.
TEST_F(RegistrationTest, ClassIdAnswersTheRegisteredProgId) {
  ComPtr<ITestGadget> object = MakeObject<MappedWidget<CLSID_LTVServerConnection>>();
  ComPtr<IClassID> classId;
  ASSERT_EQ(object.As(classId.Put()), S_OK);
  Bstr progId;
  EXPECT_EQ(classId->GetProgID(progId.Put()), REGDB_E_CLASSNOTREG);
  ASSERT_EQ(Call("quorDllRegisterServer"), S_OK);
  ASSERT_EQ(classId->GetProgID(progId.Put()), S_OK);
  EXPECT_EQ(progId.View(), u"quorOrbClient.LTVServerConnection.1");
}

// The store is filled as if the class had been registered under another name. Registering must
// then remove that name with and without its ".1" and put the new name under the CLSID.
TEST_F(RegistrationTest, RegisteringReplacesAnEarlierProgIdOfTheSameClsid) {
  const std::u16string clsid = GuidText(CLSID_LTVConnectionCache);
  // The elements of a braced list in a range-for must share one type, which is why the two
  // literals are wrapped in std::u16string.
  for (const std::u16string& path : {u"CLSID\\" + clsid + u"\\ProgID", std::u16string(u"old.LTVConnectionCache"),
                                     std::u16string(u"old.LTVConnectionCache.1")}) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, path.c_str(), &key), ERROR_SUCCESS);
    EXPECT_EQ(WriteStoredValue(key, nullptr, REG_SZ, TextBytes(u"old.LTVConnectionCache.1")),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  ASSERT_EQ(Call("quorDllRegisterServer"), S_OK);
  EXPECT_FALSE(ClassKeyExists(u"old.LTVConnectionCache"));
  EXPECT_FALSE(ClassKeyExists(u"old.LTVConnectionCache.1"));
  EXPECT_EQ(ReadText(u"CLSID\\" + clsid + u"\\ProgID"),
            u"quorOrbClient.LTVConnectionCache.1");
}

// Unregistering has to succeed on an empty store too. After two registrations a single call must
// still remove both names and the CLSID key of every row.
TEST_F(RegistrationTest, UnregisteringRemovesEveryKey) {
  EXPECT_EQ(Call("quorDllUnregisterServer"), S_OK);  // nothing registered yet
  ASSERT_EQ(Call("quorDllRegisterServer"), S_OK);
  ASSERT_EQ(Call("quorDllRegisterServer"), S_OK);  // twice gives the same keys
  ASSERT_EQ(Call("quorDllUnregisterServer"), S_OK);
  for (const ClassRow& row : ClassRows()) {
    const std::u16string name = u"quorOrbClient." + std::u16string(row.className);
    SCOPED_TRACE(platform::Utf16ToUtf8(name));
    EXPECT_FALSE(ClassKeyExists(name));
    EXPECT_FALSE(ClassKeyExists(name + u".1"));
    EXPECT_FALSE(ClassKeyExists(u"CLSID\\" + GuidText(*row.clsid)));
  }
}

// Hive files written in the store folder while `action` runs, by hive file name: each write
// creates a temporary file of its own ("<hive file>.XXXXXX") and renames it over the hive.
std::map<std::string, int> HiveWrites(const std::string& folder,
                                      const std::function<void()>& action) {
  // inotify can only watch a folder that exists, and the store may not have written anything yet.
  std::filesystem::create_directories(folder);
  // IN_NONBLOCK is what ends the read loop below: once the queue is empty, read returns -1 where
  // it would otherwise wait for further events.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  EXPECT_GE(watch, 0);
  // Only creations are watched. The rename onto the hive raises a move event, so it does not count
  // as a second write.
  EXPECT_GE(inotify_add_watch(watch, folder.c_str(), IN_CREATE), 0);
  // The watch is already set, so the kernel queues the events of the action until they are read
  // afterwards.
  action();
  std::map<std::string, int> counts;
  // The buffer is read through inotify_event pointers and therefore needs the alignment of that
  // type.
  alignas(inotify_event) char buffer[65536];
  for (ssize_t size; (size = read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + size;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      const std::string name = event->len ? event->name : "";
      // The suffix is a dot and six characters. "HKEY_CLASSES_ROOT.hive.a1B2c3" has 29 characters,
      // its dot stands at 29 - 7 = 22, and the first 22 characters are the hive file name. Other
      // files in the folder are passed over.
      if (name.size() > 7 && name[name.size() - 7] == '.')
        ++counts[name.substr(0, name.size() - 7)];
      // Records vary in length: `len` counts the bytes of the name with its padding, and the next
      // record begins right after them.
      at += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  return counts;
}

// The maps are compared whole, so a second write of the classes hive fails the test, and so does a
// write of another hive.
TEST_F(RegistrationTest, RegisteringAndUnregisteringWriteTheHiveOnce) {
  const std::map<std::string, int> once = {{"HKEY_CLASSES_ROOT.hive", 1}};
  EXPECT_EQ(
      HiveWrites(m_registry.Directory(), [&] { ASSERT_EQ(Call("quorDllRegisterServer"), S_OK); }),
      once);
  EXPECT_EQ(
      HiveWrites(m_registry.Directory(), [&] { ASSERT_EQ(Call("quorDllUnregisterServer"), S_OK); }),
      once);
  // Shows that the single write of the second step did carry the removal.
  EXPECT_FALSE(ClassKeyExists(u"CLSID\\" + GuidText(CLSID_LTVServerConnection)));
}

// The exports with the standard names answer S_OK and leave the store as it was, so a tool that
// calls them registers nothing.
TEST_F(RegistrationTest, StandardRegistrationExportsDoNothing) {
  EXPECT_EQ(Call("DllRegisterServer"), S_OK);
  EXPECT_EQ(Call("DllUnregisterServer"), S_OK);
  EXPECT_FALSE(ClassKeyExists(u"quorOrbClient.LTVServerConnection"));
}

// The class object is asked for by CLSID alone, so COM has to find the library through the keys
// just written. The factory it returns must also offer ISingleton.
TEST_F(RegistrationTest, ActivationReachesTheLibraryThroughTheStore) {
  ASSERT_EQ(Call("quorDllRegisterServer"), S_OK);
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(CLSID_LTVServerConnectionFactory, CLSCTX_INPROC_SERVER, nullptr,
                             IID_IClassFactory, factory.PutVoid()),
            S_OK);
  ComPtr<ISingleton> singleton;
  EXPECT_EQ(factory.As(singleton.Put()), S_OK);
  ComPtr<IUnknown> unknown;
  // An interface id stands in the place of a class id. Both are GUIDs, and as no class is
  // registered under this one, activation has to say so.
  EXPECT_EQ(CoCreateInstance(IID_ITestWidget, nullptr, CLSCTX_ALL, IID_IUnknown, unknown.PutVoid()),
            REGDB_E_CLASSNOTREG);
}

struct MapCase {
  const char16_t* path;
  const char16_t* expected;
  BOOL rewritten;
};

TEST(MapRegistryPathForInstallation, InsertsTheInstallationKeyOnce) {
  // The key expected in the paths below is "AB", the first two fields joined. The third field,
  // "C", does not appear in it.
  setenv("LTV_SXS_INSTALLATION", "A;B;C", 1);
  // The prefix matches in any case and after a leading backslash, and the path keeps its own
  // spelling. A path that already has the key is left alone, so mapping twice does not insert it
  // twice. "SOFTWARE\QUO" shows that part of a key name is no match.
  const MapCase cases[] = {
      {u"SOFTWARE\\QUOR\\Settings", u"SOFTWARE\\QUOR\\AB\\Settings", TRUE},
      {u"software\\quor\\Settings", u"software\\quor\\AB\\Settings", TRUE},
      {u"\\SOFTWARE\\QUOR\\Plinth", u"\\SOFTWARE\\QUOR\\AB\\Plinth", TRUE},
      {u"SOFTWARE\\QUOR\\AB\\Settings", u"SOFTWARE\\QUOR\\AB\\Settings", FALSE},
      {u"Software\\Quor\\ab\\Settings", u"Software\\Quor\\ab\\Settings", FALSE},
      {u"CLSID\\{B49DEFD0-85C0-46F4-918B-1FB7E02A8C70}", u"CLSID\\{B49DEFD0-85C0-46F4-918B-1FB7E02A8C70}", FALSE},
      {u"quorOrbClient.LTVServerConnection", u"quorOrbClient.LTVServerConnection", FALSE},
      {u"SOFTWARE\\QUO", u"SOFTWARE\\QUO", FALSE},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.path));
    OLECHAR buffer[kRegistryPathChars];
    EXPECT_EQ(MapRegistryPathForInstallation(c.path, buffer), c.rewritten);
    // The buffer is filled for FALSE as well, then with the unchanged path, so a caller can use it
    // whatever the result.
    EXPECT_EQ(std::u16string(buffer), c.expected);
  }
  OLECHAR buffer[kRegistryPathChars];
  EXPECT_EQ(MapRegistryPathForInstallation(nullptr, buffer), FALSE);
  EXPECT_EQ(buffer[0], 0);

  // A long path is cut at 255 characters.
  const std::u16string longPath = u"SOFTWARE\\QUOR\\" + std::u16string(300, u'x');
  // The prefix has 14 characters, which makes 314 with the 300 that follow and 317 with "AB\"
  // inserted. The result is still TRUE although the end is lost.
  EXPECT_EQ(MapRegistryPathForInstallation(longPath.c_str(), buffer), TRUE);
  EXPECT_EQ(platform::WideLength(buffer), 255u);

  // Without an installation key the text stays, still reported as rewritten.
  unsetenv("LTV_SXS_INSTALLATION");
  // TRUE tells that the path lies below the QUOR key, not that its text changed. The bare key in
  // the last check has nothing below it and gives FALSE.
  EXPECT_EQ(MapRegistryPathForInstallation(u"SOFTWARE\\QUOR\\Settings", buffer), TRUE);
  EXPECT_EQ(std::u16string(buffer), u"SOFTWARE\\QUOR\\Settings");
  EXPECT_EQ(MapRegistryPathForInstallation(u"SOFTWARE\\QUOR", buffer), FALSE);
}

TEST(FormatGuid, WritesTheUpperCaseBracedForm) {
  OLECHAR text[39];
  // The fields start with small digits to show that leading zeros are kept. The last eight bytes
  // are split two and six, as "EF01-23456789ABCD".
  const GUID guid = {0x0a0b0c0d, 0x0e0f, 0xabcd, {0xef, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd}};
  EXPECT_EQ(FormatGuid(guid, text), 38);
  EXPECT_EQ(std::u16string(text), u"{0A0B0C0D-0E0F-ABCD-EF01-23456789ABCD}");
}

}  // namespace
}  // namespace ltv::test
