// A second process for the tests. Commands:
//   regwrite <count> <prefix>   creates HKEY_CURRENT_USER\Software\LtvTest\<prefix><i> for each
//                               i below count, and a DWORD value <prefix><i> = i in
//                               HKEY_CURRENT_USER\Software\LtvTest (the store of LTV_REGISTRY_DIR)
//   register <library>          loads the library and calls its quorDllRegisterServer
//   inproc <clsid> <library>    names <library> the in-process server of <clsid> ("{...}") in
//                               HKEY_CLASSES_ROOT
#include "platform/core/String.h"
#include "platform/kernel/Kernel.h"
#include "platform/registry/Registry.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Runs one command per process and reports through the exit status: 0 on success, 1 when Fail has
// printed a failing step and its code, 2 when the command or its argument count does not match.
// main only picks the command; the function behind it converts its narrow arguments from UTF-8 to
// UTF-16 for the wide-character calls. The functions share no state, so whatever one run leaves
// for another lies in the registry.
static int Fail(const char* what, LONG error) {
  std::fprintf(stderr, "ltv_test_helper: %s failed with %d\n", what, static_cast<int>(error));
  return 1;
}

static int WriteRegistry(DWORD count, const std::string& prefix) {
  HKEY shared = nullptr;
  if (const LONG error = RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\LtvTest", &shared);
      error != ERROR_SUCCESS) {
    return Fail("RegCreateKeyW", error);
  }
  int status = 0;
  // A failure ends the loop through status, and keys and values already written stay. With count 3
  // and prefix "k" the names are k0, k1 and k2, holding 0, 1 and 2.
  for (DWORD i = 0; i < count && status == 0; ++i) {
    const std::u16string name = ltv::platform::Utf8ToUtf16(prefix + std::to_string(i));
    HKEY key = nullptr;
    if (const LONG error = RegCreateKeyW(shared, name.c_str(), &key); error != ERROR_SUCCESS) {
      status = Fail("RegCreateKeyW", error);
      break;
    }
    RegCloseKey(key);
    // The value goes into the shared key, beside the subkey of the same name and not inside it.
    if (const LONG error = RegSetValueExW(shared, name.c_str(), 0, REG_DWORD,
                                          reinterpret_cast<const BYTE*>(&i), sizeof i);
        error != ERROR_SUCCESS) {
      status = Fail("RegSetValueExW", error);
    }
  }
  RegCloseKey(shared);
  return status;
}

static int Register(const std::string& libraryPath) {
  const HMODULE library = LoadLibraryW(ltv::platform::Utf8ToUtf16(libraryPath).c_str());
  if (!library) return Fail("LoadLibraryW", 0);
  using RegisterFn = HRESULT (*)();
  const auto registerServer =
      reinterpret_cast<RegisterFn>(GetProcAddress(library, "quorDllRegisterServer"));
  // A library without the export counts as E_FAIL. The call has to come before FreeLibrary, since
  // the function pointer leads into the loaded library.
  const HRESULT hr = registerServer ? registerServer() : E_FAIL;
  FreeLibrary(library);
  return FAILED(hr) ? Fail("quorDllRegisterServer", hr) : 0;
}

static int NameServer(const std::string& clsid, const std::string& libraryPath) {
  const std::u16string path = u"CLSID\\" + ltv::platform::Utf8ToUtf16(clsid) + u"\\InprocServer32";
  HKEY key = nullptr;
  if (const LONG error = RegCreateKeyW(HKEY_CLASSES_ROOT, path.c_str(), &key);
      error != ERROR_SUCCESS) {
    return Fail("RegCreateKeyW", error);
  }
  const std::u16string library = ltv::platform::Utf8ToUtf16(libraryPath);
  // The null name sets the key's default value, where COM looks for the server's path. The size is
  // in bytes and includes the terminator: a path of 4 characters gives (4 + 1) * 2 = 10.
  const LONG error =
      RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(library.c_str()),
                     static_cast<DWORD>((library.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
  return error == ERROR_SUCCESS ? 0 : Fail("RegSetValueExW", error);
}

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "regwrite" && argc == 4) {
    // Text that does not start with a number converts to 0, which creates only the shared key and
    // exits with 0.
    return WriteRegistry(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)), argv[3]);
  }
  if (command == "register" && argc == 3) return Register(argv[2]);
  if (command == "inproc" && argc == 4) return NameServer(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: ltv_test_helper regwrite <count> <prefix> | register <library> | "
               "inproc <clsid> <library>\n");
  return 2;
}
