// Activation: the process's registered class objects, the platform's component table, then
// in-process servers named in the registry store.
#include "platform/com/ComApi.h"
#include "platform/com/Holders.h"

#include "platform/com/ComponentTable.h"
#include "platform/com/GuidHash.h"
#include "platform/core/String.h"
#include "platform/registry/RegistryHelpers.h"
#include "platform/registry/StoreMemo.h"

#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include <dlfcn.h>

namespace {

struct RegisteredClass {
  DWORD cookie;
  CLSID clsid;
  IUnknown* object;  // the reference taken at registration
};

// An in-process server loaded for activation; one dlopen per path.
struct LoadedLibrary {
  std::string path;
  void* handle;
  HRESULT (*getClassObject)(REFCLSID, REFIID, LPVOID*);  // its DllGetClassObject
};

}  // namespace

using DllGetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
using DllCanUnloadNowFunction = HRESULT (*)();

static thread_local ULONG t_initializeCount = 0;

static std::mutex& ClassMutex() {
  static std::mutex s_mutex;
  return s_mutex;
}

static std::vector<RegisteredClass>& RegisteredClasses() {
  static std::vector<RegisteredClass> s_classes;
  return s_classes;
}

// The registration that activation uses for each registered CLSID: the earliest one still
// registered. Kept with RegisteredClasses() under ClassMutex().
static std::unordered_map<CLSID, RegisteredClass, ltv::platform::GuidHash>& ActiveClasses() {
  static std::unordered_map<CLSID, RegisteredClass, ltv::platform::GuidHash> s_active;
  return s_active;
}

// Hands the CLSID of a registration that is being revoked to the next registration of it.
static void ForgetRegistration(const RegisteredClass& going) {
  auto& active = ActiveClasses();
  const auto found = active.find(going.clsid);
  if (found == active.end() || found->second.cookie != going.cookie) return;
  for (const RegisteredClass& entry : RegisteredClasses()) {
    if (entry.clsid == going.clsid && entry.cookie != going.cookie) {
      found->second = entry;
      return;
    }
  }
  active.erase(found);
}

// The platform's component table by CLSID, built on first use.
static const ltv::platform::ComponentEntry* FindPlatformComponent(REFCLSID clsid) {
  // Never destroyed, so activation still works while other statics are destroyed at exit.
  static const auto* s_table = [] {
    auto* table = new std::unordered_map<CLSID, const ltv::platform::ComponentEntry*,
                                         ltv::platform::GuidHash>;
    for (const ltv::platform::ComponentEntry& entry : ltv::platform::PlatformComponents()) {
      table->try_emplace(*entry.clsid, &entry);  // the first row of a CLSID serves it
    }
    return table;
  }();
  const auto found = s_table->find(clsid);
  return found == s_table->end() ? nullptr : found->second;
}

// Held while a library's exports run, so none is unloaded under a caller; recursive because a
// server may activate other classes from DllGetClassObject.
static std::recursive_mutex& LibraryMutex() {
  static std::recursive_mutex s_mutex;
  return s_mutex;
}

static std::vector<LoadedLibrary>& LoadedLibraries() {
  static std::vector<LoadedLibrary> s_libraries;
  return s_libraries;
}

static std::u16string GuidText(REFGUID guid) {
  char16_t text[40] = {};
  StringFromGUID2(guid, text, static_cast<INT>(std::size(text)));
  return text;
}

// The in-process server path the store names for a class, as ReadRegistryText reads the default
// value of its "CLSID\{...}\InprocServer32" key; empty when there is none.
static bool ReadServerPath(const ltv::platform::RegistryKey& root, REFCLSID clsid,
                           std::u16string& outPath) {
  const ltv::platform::RegistryKey* key = ltv::platform::FindKey(
      root, ltv::platform::KeyPath{u"CLSID", GuidText(clsid), u"InprocServer32"});
  const ltv::platform::RegistryValue* value = key ? key->FindValue(u"") : nullptr;
  if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) return true;
  std::u16string units(value->data.size() / sizeof(char16_t), u'\0');
  if (!units.empty()) {
    std::memcpy(units.data(), value->data.data(), units.size() * sizeof(char16_t));
  }
  outPath = units.substr(0, units.find(u'\0'));
  return true;
}

// Server paths by CLSID, looked up once per tree of the store; every activation still asks the
// store whether its file changed.
static ltv::platform::StoreMemo<std::u16string>& ServerPaths() {
  // Never destroyed, like the platform's table above.
  static auto* s_paths =
      new ltv::platform::StoreMemo<std::u16string>(ltv::platform::Hive::ClassesRoot);
  return *s_paths;
}

// The registered class object for the CLSID with a reference for the caller, or NULL.
static IUnknown* FindRegisteredClass(REFCLSID clsid) {
  std::lock_guard lock(ClassMutex());
  const auto& active = ActiveClasses();
  const auto found = active.find(clsid);
  if (found == active.end()) return nullptr;
  found->second.object->AddRef();
  return found->second.object;
}

static HRESULT GetLibraryClassObject(REFCLSID clsid, REFIID iid, LPVOID* outObject) {
  std::u16string serverPath;
  const auto read = [&clsid](const ltv::platform::RegistryKey& root, std::u16string& outPath) {
    return ReadServerPath(root, clsid, outPath);
  };
  if (ServerPaths().Get(clsid, read, serverPath) != ERROR_SUCCESS || serverPath.empty()) {
    return REGDB_E_CLASSNOTREG;
  }
  const std::string path = ltv::platform::Utf16ToUtf8(serverPath);
  std::lock_guard lock(LibraryMutex());
  std::vector<LoadedLibrary>& libraries = LoadedLibraries();
  for (const LoadedLibrary& library : libraries) {
    if (library.path == path) return library.getClassObject(clsid, iid, outObject);
  }
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return CO_E_DLLNOTFOUND;
  const auto getClassObject =
      reinterpret_cast<DllGetClassObjectFunction>(dlsym(handle, "DllGetClassObject"));
  if (!getClassObject) {
    dlclose(handle);
    return CO_E_ERRORINDLL;
  }
  try {
    libraries.push_back(LoadedLibrary{path, handle, getClassObject});
  } catch (...) {
    dlclose(handle);
    throw;
  }
  return getClassObject(clsid, iid, outObject);
}

extern "C" {

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, 0); }

// Every thread may use every object; the count only tells a repeated call apart.
HRESULT CoInitializeEx(LPVOID, DWORD) { return t_initializeCount++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  if (t_initializeCount > 0) --t_initializeCount;
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD, DWORD,
                              DWORD* outCookie) try {
  if (!outCookie) return E_POINTER;
  *outCookie = 0;
  if (!classObject) return E_INVALIDARG;
  static DWORD s_lastCookie = 0;
  std::lock_guard lock(ClassMutex());
  std::vector<RegisteredClass>& classes = RegisteredClasses();
  const RegisteredClass entry{s_lastCookie + 1, clsid, classObject};
  classes.push_back(entry);
  try {
    ActiveClasses().try_emplace(clsid, entry);
  } catch (...) {
    classes.pop_back();
    throw;
  }
  ++s_lastCookie;
  classObject->AddRef();
  *outCookie = s_lastCookie;
  return S_OK;
} catch (...) {
  return ltv::platform::holders::CaughtHresult();
}

HRESULT CoRevokeClassObject(DWORD cookie) {
  return ltv::platform::holders::RevokeRegistration(ClassMutex(), RegisteredClasses(), cookie,
                                                    &RegisteredClass::object, ForgetRegistration);
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD, LPVOID, REFIID iid, LPVOID* outObject) try {
  if (!outObject) return E_POINTER;
  *outObject = nullptr;
  if (IUnknown* registered = FindRegisteredClass(clsid)) {
    const HRESULT hr = registered->QueryInterface(iid, outObject);
    registered->Release();
    return hr;
  }
  if (const ltv::platform::ComponentEntry* entry = FindPlatformComponent(clsid)) {
    return entry->getFactory()->QueryInterface(iid, outObject);
  }
  return GetLibraryClassObject(clsid, iid, outObject);
} catch (...) {
  return ltv::platform::holders::CaughtHresult();
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                         LPVOID* outObject) {
  if (!outObject) return E_POINTER;
  *outObject = nullptr;
  IClassFactory* factory = nullptr;
  const HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory,
                                      reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  const HRESULT created = factory->CreateInstance(outer, iid, outObject);
  factory->Release();
  return created;
}

void CoFreeUnusedLibraries() {
  std::lock_guard lock(LibraryMutex());
  std::vector<LoadedLibrary>& libraries = LoadedLibraries();
  for (auto it = libraries.begin(); it != libraries.end();) {
    const auto canUnloadNow =
        reinterpret_cast<DllCanUnloadNowFunction>(dlsym(it->handle, "DllCanUnloadNow"));
    // A server without DllCanUnloadNow stays loaded.
    if (canUnloadNow && canUnloadNow() == S_OK) {
      dlclose(it->handle);
      it = libraries.erase(it);
    } else {
      ++it;
    }
  }
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* outProgId) try {
  if (!outProgId) return E_POINTER;
  *outProgId = nullptr;
  std::u16string progId;
  const std::u16string key = u"CLSID\\" + GuidText(clsid) + u"\\ProgID";
  if (ltv::platform::ReadRegistryText(HKEY_CLASSES_ROOT, key, nullptr, progId) != ERROR_SUCCESS ||
      progId.empty()) {
    return REGDB_E_CLASSNOTREG;
  }
  const std::size_t bytes = (progId.size() + 1) * sizeof(char16_t);
  auto copy = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(copy, progId.c_str(), bytes);
  *outProgId = copy;
  return S_OK;
} catch (...) {
  return ltv::platform::holders::CaughtHresult();
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* outClsid) try {
  if (!outClsid) return E_POINTER;
  *outClsid = CLSID_NULL;
  if (!progId) return E_INVALIDARG;
  const std::u16string name(progId);
  // A ProgID names one key directly below the root.
  if (name.empty() || name.find(u'\\') != std::u16string::npos) return CO_E_CLASSSTRING;
  ltv::platform::UniqueKey key;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, name.c_str(), 0, KEY_READ, key.Put()) != ERROR_SUCCESS) {
    return CO_E_CLASSSTRING;
  }
  std::u16string text;
  if (ltv::platform::ReadRegistryText(key.Get(), u"CLSID", nullptr, text) != ERROR_SUCCESS) {
    return REGDB_E_CLASSNOTREG;
  }
  CLSID clsid = CLSID_NULL;
  if (FAILED(CLSIDFromString(text.c_str(), &clsid))) return CO_E_CLASSSTRING;
  *outClsid = clsid;
  return S_OK;
} catch (...) {
  return ltv::platform::holders::CaughtHresult();
}

}  // extern "C"

HRESULT BqCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                         void** outObject) {
  return CoCreateInstance(clsid, outer, context, iid, outObject);
}
