// The example host: registers the library, creates every class it registered by CLSID through
// the platform's activation, prints what each creation returned, and unregisters again.
// It is built as a host is: the installed headers only, linked with the platform library.
#include <LTVClient/LTVClient.h>

#include <cstdio>
#include <string>
#include <vector>

using ltv::platform::String;

namespace {

using RegisterFn = HRESULT (*)();

struct RegisteredClass {
  String progId;
  CLSID clsid;
};

// The version-independent ProgIDs of the library, in the order registration wrote them.
std::vector<RegisteredClass> ListClasses(const String& prefix) {
  std::vector<RegisteredClass> classes;
  for (DWORD index = 0;; ++index) {
    OLECHAR name[260];
    if (RegEnumKeyW(HKEY_CLASSES_ROOT, index, name, 260) != ERROR_SUCCESS) break;
    const String progId(name);
    if (progId.rfind(prefix, 0) != 0 || progId.find(u'.', prefix.size()) != String::npos) continue;
    CLSID clsid;
    if (SUCCEEDED(CLSIDFromProgID(progId.c_str(), &clsid))) classes.push_back({progId, clsid});
  }
  return classes;
}

// Reads the installed server type catalog through MeridonDefaultServerTypes.
void ListServerTypes() {
  IMeridonDefaultServerTypes* catalog = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_MeridonDefaultServerTypes, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IMeridonDefaultServerTypes, reinterpret_cast<void**>(&catalog));
  if (FAILED(hr)) {
    std::printf("server type catalog: 0x%08X\n", static_cast<unsigned>(hr));
    return;
  }
  IEnumServerObjectType* types = nullptr;
  hr = catalog->GetServerObjectTypes(&types);
  std::printf("server type catalog ($LTV_INSTALL_DIR/Bin/ServerTypes.dat): 0x%08X\n",
              static_cast<unsigned>(hr));
  if (types) {
    IServerObjectType* type = nullptr;
    while (types->Next(&type) == S_OK && type) {
      BSTR name = nullptr;
      type->get_Name(&name);
      std::printf("  %s\n", ltv::platform::Utf16ToUtf8(name ? name : u"").c_str());
      SysFreeString(name);
      type->Release();
      type = nullptr;
    }
    types->Release();
  }
  catalog->Release();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string libraryPath = argc > 1 ? argv[1] : LTV_LIBRARY_PATH;
  HMODULE library = LoadLibraryW(ltv::platform::Utf8ToUtf16(libraryPath).c_str());
  if (!library) {
    std::fprintf(stderr, "cannot load %s\n", libraryPath.c_str());
    return 1;
  }
  auto registerServer = reinterpret_cast<RegisterFn>(GetProcAddress(library, "quorDllRegisterServer"));
  auto unregisterServer =
      reinterpret_cast<RegisterFn>(GetProcAddress(library, "quorDllUnregisterServer"));
  if (!registerServer || !unregisterServer) {
    std::fprintf(stderr, "%s lacks the registration exports\n", libraryPath.c_str());
    return 1;
  }
  std::printf("registry store: %s\n", ltv::platform::RegistryDirectory().c_str());
  HRESULT hr = registerServer();
  std::printf("quorDllRegisterServer: 0x%08X\n", static_cast<unsigned>(hr));
  if (FAILED(hr)) return 1;

  CoInitialize(nullptr);
  // Prompts (credentials, proxy, certificates) go to the controlling terminal when there is one.
  ltv::platform::InstallDialogDriver(ltv::platform::TerminalDialogDriver::OpenControllingTerminal());
  int created = 0;
  const std::vector<RegisteredClass> classes = ListClasses(u"quorOrbClient.");
  for (const RegisteredClass& entry : classes) {
    IUnknown* object = nullptr;
    hr = CoCreateInstance(entry.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                          reinterpret_cast<void**>(&object));
    const char* meaning = SUCCEEDED(hr)                         ? "created"
                          : hr == CLASS_E_CLASSNOTAVAILABLE     ? "not built yet"
                                                                : "failed";
    std::printf("%-52s 0x%08X %s\n", entry.progId.ToUtf8().c_str(), static_cast<unsigned>(hr),
                meaning);
    if (object) {
      ++created;
      object->Release();
    }
  }
  std::printf("%zu classes registered, %d created\n", classes.size(), created);
  ListServerTypes();
  CoFreeUnusedLibraries();
  CoUninitialize();

  hr = unregisterServer();
  std::printf("quorDllUnregisterServer: 0x%08X\n", static_cast<unsigned>(hr));
  FreeLibrary(library);
  return FAILED(hr) ? 1 : 0;
}
