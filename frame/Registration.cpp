// Self-registration: the ProgID and CLSID keys of every class of the object map.
#include "frame/Registration.h"

#include "frame/ComPtr.h"
#include "frame/ComponentModule.h"
#include "platform/com/ComApi.h"
#include "platform/core/String.h"
#include "platform/kernel/Kernel.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"

#include <algorithm>

namespace ltv {

using platform::String;

namespace {

// Used when a key is created; opening an existing key in CreateOrOpen asks for KEY_ALL_ACCESS
// instead.
constexpr REGSAM kCreateAccess = KEY_READ | KEY_WRITE;  // 0x2001F
constexpr LCID kCategoryLocale = 1033;
// Last part of the versioned ProgID, as in Lib.Map.1. Removal builds the name from the same
// constant, so after a change the keys written with the former number are no longer found.
constexpr LONG kProgIdVersion = 1;
constexpr DWORD kModulePathChars = 260;
constexpr DWORD kSubkeyNameChars = 260;

// Closes a registry key when the scope ends.
class KeyHolder {
 public:
  KeyHolder() = default;
  ~KeyHolder() { Close(); }
  KeyHolder(const KeyHolder&) = delete;
  KeyHolder& operator=(const KeyHolder&) = delete;
  // Closes a key already held before exposing the slot, so reusing a holder does not leak the
  // earlier handle.
  HKEY* Put() {
    Close();
    return &m_key;
  }
  HKEY Get() const { return m_key; }
  void Close() {
    if (m_key) RegCloseKey(m_key);
    // Clearing the handle makes a second Close, including the destructor's, do nothing.
    m_key = nullptr;
  }

 private:
  HKEY m_key = nullptr;
};

// Sets a REG_SZ value with the byte length of its text including the terminating NUL.
bool SetText(HKEY key, const OLECHAR* name, const OLECHAR* text) {
  // The registry counts bytes, not characters: "Free" gives (4 + 1) * 2 = 10.
  const DWORD bytes = static_cast<DWORD>((platform::WideLength(text) + 1) * sizeof(OLECHAR));
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes) ==
         ERROR_SUCCESS;
}

// Creates root\path and sets its default value.
bool CreateKeyWithDefault(HKEY root, const OLECHAR* path, const OLECHAR* value, KeyHolder& key) {
  // A null value name addresses the key's default value. The key stays open in the caller's
  // holder, so subkeys can be added beneath it.
  return CreateRegistryKey(root, path, key.Put()) == ERROR_SUCCESS &&
         SetText(key.Get(), nullptr, value);
}

bool CreateSubkeyWithDefault(HKEY parent, const OLECHAR* name, const OLECHAR* value) {
  KeyHolder subkey;
  return CreateKeyWithDefault(parent, name, value, subkey);
}

// Zero and any value other than 1 or 2 fall back to Apartment.
const OLECHAR* ThreadingModelText(DWORD model) {
  switch (model) {
    case 1:
      return u"Free";
    case 2:
      return u"Both";
    default:
      return u"Apartment";
  }
}

// Creates the component category manager and hands it to `call`; the creation's failure otherwise.
template <class Call>
HRESULT WithCategoryManager(Call&& call) {
  ComPtr<ICatRegister> manager;
  const HRESULT hr = BqCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_ALL,
                                      IID_ICatRegister, manager.PutVoid());
  if (FAILED(hr)) return hr;
  // The manager is released when this function returns, so the callback must not keep the raw
  // pointer.
  return call(manager.Get());
}

String ClsidKeyPath(const OLECHAR* clsidText) { return String::Format(u"CLSID\\%s", clsidText); }

}  // namespace

// Returns 38 on success: 32 hex digits, 4 dashes and 2 braces, with the 39th place for the NUL.
// Returns 0 with outText untouched when the length differs, and callers treat that as failure.
int FormatGuid(REFGUID guid, OLECHAR (&outText)[39]) {
  const String text = String::Format(
      u"{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2,
      guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
      guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  if (text.size() != 38) return 0;
  std::copy(text.begin(), text.end(), outText);
  outText[38] = 0;
  return 38;
}

// Inserts the current installation's key directly after the fixed prefix. A null path gives an
// empty buffer; a path outside the prefix, or one that already carries the key, is copied as it
// stands. These cases answer FALSE, which also switches off the per-user fallback in CreateOrOpen.
BOOL MapRegistryPathForInstallation(const OLECHAR* path,
                                    OLECHAR (&outBuffer)[kRegistryPathChars]) {
  outBuffer[0] = 0;
  if (!path) return FALSE;
  // Paths with and without a leading backslash are both accepted; the choice here keeps the prefix
  // length right for either.
  const OLECHAR* prefix = path[0] == u'\\' ? u"\\SOFTWARE\\QUOR" : u"SOFTWARE\\QUOR";
  const std::size_t prefixLength = platform::WideLength(prefix);
  const std::size_t pathLength = platform::WideLength(path);
  auto copyUnchanged = [&]() {
    platform::WideCopy(outBuffer, kRegistryPathChars, path);
    return FALSE;
  };
  if (pathLength < prefixLength || platform::WideCompareNoCaseN(path, prefix, prefixLength) != 0) {
    return copyUnchanged();
  }
  QUORSxS::Installation installation;
  QUORSxS::GetCurrentInstallation(installation);
  const String installationKey = installation.first + installation.second;
  String mapped(path, prefixLength);
  if (!installationKey.empty()) {
    mapped += u'\\';
    mapped += installationKey;
  }
  // Compares just enough of the path to see whether the key is already there. The 13-character
  // prefix with a 6-character key gives 13 + 6 + 1 = 20, the full length of prefix, backslash and
  // key. Without this check a second mapping would insert the key twice.
  const std::size_t compareLength = prefixLength + installationKey.size() + 1;
  const String head(path, std::min(pathLength, compareLength));
  const String mappedHead(mapped, 0, std::min(mapped.size(), compareLength));
  if (platform::WideCompareNoCase(head.c_str(), mappedHead.c_str()) == 0) {
    return copyUnchanged();
  }
  mapped.append(path + prefixLength);
  platform::WideCopy(outBuffer, kRegistryPathChars, mapped.c_str());
  return TRUE;
}

// Shared by create and open so that both map the path and fall back in the same way; returns the
// Win32 code of the last attempt.
static LONG CreateOrOpen(HKEY root, const OLECHAR* path, HKEY* outKey, bool create) {
  OLECHAR mapped[kRegistryPathChars];
  const BOOL rewritten = MapRegistryPathForInstallation(path, mapped);
  auto attempt = [&](HKEY hive) {
    return create ? RegCreateKeyExW(hive, mapped, 0, const_cast<LPWSTR>(u""),
                                    REG_OPTION_NON_VOLATILE, kCreateAccess, nullptr, outKey,
                                    nullptr)
                  : RegOpenKeyExW(hive, mapped, 0, KEY_ALL_ACCESS, outKey);
  };
  LONG result = attempt(root);
  // Only a rewritten path under HKEY_LOCAL_MACHINE is retried per user, for example when the
  // process may not write to the machine hive. Other roots and unmapped paths report their first
  // failure.
  if (result != ERROR_SUCCESS && root == HKEY_LOCAL_MACHINE && rewritten) {
    result = attempt(HKEY_CURRENT_USER);
  }
  return result;
}

LONG CreateRegistryKey(HKEY root, const OLECHAR* path, HKEY* outKey) {
  return CreateOrOpen(root, path, outKey, true);
}

LONG OpenRegistryKey(HKEY root, const OLECHAR* path, HKEY* outKey) {
  return CreateOrOpen(root, path, outKey, false);
}

// Deletes depth first, because RegDeleteKeyW refuses a key that still has subkeys. The inner scope
// closes this key's handle before the key itself is deleted.
BOOL DeleteRegistryKeyTree(HKEY root, const OLECHAR* path) {
  {
    KeyHolder key;
    if (OpenRegistryKey(root, path, key.Put()) != ERROR_SUCCESS) return FALSE;
    for (;;) {
      OLECHAR name[kSubkeyNameChars];
      DWORD nameLength = kSubkeyNameChars;
      // Index 0 is asked for each time, since every successful deletion moves the next subkey into
      // that place; counting upward would skip some.
      if (RegEnumKeyExW(key.Get(), 0, name, &nameLength, nullptr, nullptr, nullptr, nullptr) !=
          ERROR_SUCCESS) {
        break;
      }
      // A subkey that cannot be deleted would come back at index 0 forever, so the loop ends. The
      // delete below then fails on the remaining child.
      if (!DeleteRegistryKeyTree(key.Get(), name)) break;
    }
  }
  OLECHAR mapped[kRegistryPathChars];
  const BOOL rewritten = MapRegistryPathForInstallation(path, mapped);
  LONG result = RegDeleteKeyW(root, mapped);
  // Mirrors the fallback of CreateOrOpen, so a key that was created per user can be removed as
  // well.
  if (result != ERROR_SUCCESS && root == HKEY_LOCAL_MACHINE && rewritten) {
    result = RegDeleteKeyW(HKEY_CURRENT_USER, mapped);
  }
  return result == ERROR_SUCCESS ? TRUE : FALSE;
}

BOOL DeleteClsidKey(REFCLSID clsid) {
  OLECHAR clsidText[39];
  // Stopping here keeps an unformatted name from ever reaching the tree deletion under CLSID.
  if (!FormatGuid(clsid, clsidText)) return FALSE;
  KeyHolder clsidRoot;
  if (OpenRegistryKey(HKEY_CLASSES_ROOT, u"CLSID", clsidRoot.Put()) != ERROR_SUCCESS) {
    return FALSE;
  }
  return DeleteRegistryKeyTree(clsidRoot.Get(), clsidText);
}

// Removes the CLSID key, then for example Old.Map and Old.Map.1. The first failure ends the
// sequence, so later keys stay in place.
BOOL RemoveProgIDKeys(const OLECHAR* oldPrefix, const OLECHAR* classPart, REFCLSID clsid) {
  if (!DeleteClsidKey(clsid)) return FALSE;
  const String progId = String::Format(u"%s.%s", oldPrefix, classPart);
  if (!DeleteRegistryKeyTree(HKEY_CLASSES_ROOT, progId.c_str())) return FALSE;
  const String versioned = String::Format(u"%s.%s.%ld", oldPrefix, classPart, kProgIdVersion);
  return DeleteRegistryKeyTree(HKEY_CLASSES_ROOT, versioned.c_str());
}

// Takes the library part from the ProgID registered for the CLSID, not from name, so keys left
// under another library name go too: with name New.Map and registered Old.Map.1, it removes
// Old.Map and Old.Map.1. The name may also come without a library part. A class with no registered
// ProgID counts as done and answers TRUE.
BOOL UnregisterClassKeys(const OLECHAR* name, REFCLSID clsid) {
  const String fullName(name);
  const std::size_t dot = fullName.find(u'.');
  const String classPart = dot == String::npos ? fullName : String(fullName.substr(dot + 1));
  LPOLESTR registered = nullptr;
  if (FAILED(ProgIDFromCLSID(clsid, &registered)) || !registered) return TRUE;
  const String progId(registered);
  // ProgIDFromCLSID allocates the string for the caller, so it is freed as soon as the copy is
  // made.
  CoTaskMemFree(registered);
  const std::size_t registeredDot = progId.find(u'.');
  if (registeredDot == String::npos) return TRUE;
  const String oldPrefix(progId.substr(0, registeredDot));
  return RemoveProgIDKeys(oldPrefix.c_str(), classPart.c_str(), clsid);
}

BOOL RegisterInprocServer(const OLECHAR* progId, REFCLSID clsid, DWORD threadingModel) {
  // Clears an earlier registration first. The result is ignored, so leftovers that cannot be
  // removed do not stop the new keys from being written.
  UnregisterClassKeys(progId, clsid);
  OLECHAR clsidText[39];
  if (!FormatGuid(clsid, clsidText)) return FALSE;
  KeyHolder clsidKey;
  if (!CreateKeyWithDefault(HKEY_CLASSES_ROOT, ClsidKeyPath(clsidText).c_str(), progId,
                            clsidKey)) {
    return FALSE;
  }
  OLECHAR modulePath[kModulePathChars] = {};
  if (GetModuleFileNameW(ComponentModule::ModuleHandle(), modulePath, kModulePathChars) == 0) {
    return FALSE;
  }
  KeyHolder serverKey;
  if (!CreateKeyWithDefault(clsidKey.Get(), u"InprocServer32", modulePath, serverKey)) {
    return FALSE;
  }
  return SetText(serverKey.Get(), u"ThreadingModel", ThreadingModelText(threadingModel)) ? TRUE
                                                                                          : FALSE;
}

// Writes the CLSID key with its server first, then the two ProgID keys, then the links from the
// CLSID back to them. A failure returns at once without undoing what was written before it.
BOOL RegisterClassKeys(const OLECHAR* libraryName, const OLECHAR* className, REFGUID libid,
                       REFCLSID clsid, DWORD threadingModel) {
  const String progId = String::Format(u"%s.%s", libraryName, className);
  const String versioned = String::Format(u"%s.%s.%ld", libraryName, className, kProgIdVersion);
  if (!RegisterInprocServer(progId.c_str(), clsid, threadingModel)) return FALSE;
  OLECHAR clsidText[39];
  OLECHAR libidText[39];
  if (!FormatGuid(clsid, clsidText) || !FormatGuid(libid, libidText)) return FALSE;
  {
    KeyHolder key;
    // For Lib.Map this writes the class's CLSID and a CurVer of Lib.Map.1, which leads from the
    // version-independent name to the versioned one.
    if (!CreateKeyWithDefault(HKEY_CLASSES_ROOT, progId.c_str(), progId.c_str(), key) ||
        !CreateSubkeyWithDefault(key.Get(), u"CLSID", clsidText) ||
        !CreateSubkeyWithDefault(key.Get(), u"CurVer", versioned.c_str())) {
      return FALSE;
    }
  }
  {
    KeyHolder key;
    if (!CreateKeyWithDefault(HKEY_CLASSES_ROOT, versioned.c_str(), progId.c_str(), key) ||
        !CreateSubkeyWithDefault(key.Get(), u"CLSID", clsidText)) {
      return FALSE;
    }
  }
  {
    KeyHolder key;
    // RegisterInprocServer has already made this key; creating it again just opens it, and the
    // three links are added beside InprocServer32.
    if (CreateRegistryKey(HKEY_CLASSES_ROOT, ClsidKeyPath(clsidText).c_str(), key.Put()) !=
            ERROR_SUCCESS ||
        !CreateSubkeyWithDefault(key.Get(), u"VersionIndependentProgID", progId.c_str()) ||
        !CreateSubkeyWithDefault(key.Get(), u"ProgID", versioned.c_str()) ||
        !CreateSubkeyWithDefault(key.Get(), u"TypeLib", libidText)) {
      return FALSE;
    }
  }
  return SUCCEEDED(RegisterImplementedCategory(clsid, CATID_Programmable)) ? TRUE : FALSE;
}

BOOL RegisterExtendedErrors(REFCLSID clsid, REFGUID errorLookup) {
  OLECHAR clsidText[39];
  OLECHAR lookupText[39];
  if (!FormatGuid(clsid, clsidText) || !FormatGuid(errorLookup, lookupText)) return FALSE;
  KeyHolder errorsKey;
  const String path = String::Format(u"CLSID\\%s\\ExtendedErrors", clsidText);
  if (CreateRegistryKey(HKEY_CLASSES_ROOT, path.c_str(), errorsKey.Put()) != ERROR_SUCCESS) {
    return FALSE;
  }
  LPOLESTR progId = nullptr;
  // This text stands in when the lookup class has no registered ProgID; the subkey is still named
  // by the lookup GUID.
  String value(u"Error Lookup Service");
  if (SUCCEEDED(ProgIDFromCLSID(errorLookup, &progId)) && progId) {
    value = progId;
    CoTaskMemFree(progId);
  }
  return CreateSubkeyWithDefault(errorsKey.Get(), lookupText, value.c_str()) ? TRUE : FALSE;
}

HRESULT RegisterComponentCategory(const OLECHAR* description, REFCATID catid) {
  CATEGORYINFO info{};
  info.catid = catid;
  info.lcid = kCategoryLocale;
  // The description field holds 128 characters including the NUL.
  platform::WideCopy(info.szDescription, 128, description);
  return WithCategoryManager(
      [&](ICatRegister* manager) { return manager->RegisterCategories(1, &info); });
}

HRESULT RegisterImplementedCategory(REFCLSID clsid, REFCATID catid) {
  CATID category = catid;
  return WithCategoryManager([&](ICatRegister* manager) {
    return manager->RegisterClassImplCategories(clsid, 1, &category);
  });
}

// Handles entries in map order up to the terminator or the first failure. Ordinary entries get
// their class keys, then categories, then extended errors; category-only entries register just a
// category, with className as its description.
HRESULT RegisterObjectMap(std::span<const ObjectMapEntry> map, REFGUID libid,
                          const OLECHAR* libraryName) {
  // Each hive is written once, when every entry is in.
  platform::RegistryWriteBatch batch;
  HRESULT hr = S_OK;
  for (const ObjectMapEntry& entry : map) {
    if (!entry.className || FAILED(hr)) break;
    if (entry.categoryOnly) {
      hr = entry.implementedCategories[0]
               ? RegisterComponentCategory(entry.className, *entry.implementedCategories[0])
               : E_FAIL;
      continue;
    }
    if (!RegisterClassKeys(libraryName, entry.className, libid, *entry.clsid,
                           entry.threadingModel)) {
      hr = SELFREG_E_CLASS;
      // The failure is noticed by the check at the top of the next round, which ends the loop but
      // still lets the batch commit.
      continue;
    }
    for (const CATID* category : entry.implementedCategories) {
      if (category && FAILED(RegisterImplementedCategory(*entry.clsid, *category))) {
        hr = E_FAIL;
        // Leaves only the category loop; the SUCCEEDED test after it then skips the extended
        // errors of this entry.
        break;
      }
    }
    if (SUCCEEDED(hr) && entry.extendedErrors &&
        !RegisterExtendedErrors(*entry.clsid, *entry.extendedErrors)) {
      hr = E_FAIL;
    }
  }
  // Commit is evaluated first, so it runs even after a failed entry. Its own failure replaces only
  // a success; an earlier error code is kept.
  return batch.Commit() != ERROR_SUCCESS && SUCCEEDED(hr) ? SELFREG_E_CLASS : hr;
}

HRESULT RegisterObjectMap(REFGUID libid, const OLECHAR* libraryName) {
  return RegisterObjectMap(ComponentModule::Library().Entries(), libid, libraryName);
}

HRESULT UnregisterObjectMap(std::span<const ObjectMapEntry> map) {
  platform::RegistryWriteBatch batch;
  HRESULT hr = S_OK;
  for (const ObjectMapEntry& entry : map) {
    if (!entry.className || FAILED(hr)) break;
    if (entry.categoryOnly) {
      hr = entry.implementedCategories[0]
               ? WithCategoryManager([&](ICatRegister* manager) {
                   CATID category = *entry.implementedCategories[0];
                   return manager->UnRegisterCategories(1, &category);
                 })
               : E_FAIL;
      continue;
    }
    // Categories go before the class keys, because the standard category manager records them
    // beneath the CLSID key that UnregisterClassKeys deletes.
    for (const CATID* category : entry.implementedCategories) {
      if (!category) continue;
      CATID catid = *category;
      if (FAILED(WithCategoryManager([&](ICatRegister* manager) {
            return manager->UnRegisterClassImplCategories(*entry.clsid, 1, &catid);
          }))) {
        hr = E_FAIL;
        break;
      }
    }
    // The class name is passed without a library part; a class that was never registered passes
    // this step as success.
    if (SUCCEEDED(hr) && !UnregisterClassKeys(entry.className, *entry.clsid)) {
      hr = SELFREG_E_CLASS;
    }
  }
  return batch.Commit() != ERROR_SUCCESS && SUCCEEDED(hr) ? SELFREG_E_CLASS : hr;
}

HRESULT UnregisterObjectMap() { return UnregisterObjectMap(ComponentModule::Library().Entries()); }

}  // namespace ltv
