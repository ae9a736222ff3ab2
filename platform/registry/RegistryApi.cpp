// The Reg* calls over the registry store, and the core library's GetRegInt.
#include "platform/registry/Registry.h"

#include "platform/registry/RegistryStore.h"

#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

using ltv::platform::FindKey;
using ltv::platform::Hive;
using ltv::platform::KeyPath;
using ltv::platform::ModifyHive;
using ltv::platform::ReadHive;
using ltv::platform::RegistryKey;
using ltv::platform::RegistryValue;
using ltv::platform::SplitKeyPath;

// An opened key: its hive and its path. The key itself may vanish while the handle lives;
// calls on it then find nothing.
struct HKEY__ {
  Hive hive;
  // Names from the hive's root down, spelled as the caller gave them; lookups ignore case, so the
  // spelling need not match the stored key. Empty for a hive root.
  KeyPath path;
};

namespace {

// The result of resolving a handle, or an error.
struct KeyLocation {
  // A placeholder: Locate assigns both fields on success and leaves them alone on failure.
  Hive hive = Hive::CurrentUser;
  KeyPath path;
};

}  // namespace

// Guards LiveHandles and the reading of a handle's fields. As a function-local static it is built
// on first use, so a Reg* call made during static initialization finds it ready.
static std::mutex& HandleMutex() {
  static std::mutex s_mutex;
  return s_mutex;
}

// The handles given out and not yet closed, so a stale or foreign handle is refused.
static std::unordered_set<HKEY__*>& LiveHandles() {
  static std::unordered_set<HKEY__*> s_handles;
  return s_handles;
}

static constexpr std::uintptr_t kFirstPredefinedKey = 0x80000000u;
// Indexed by the handle's distance from kFirstPredefinedKey, so the order must follow the HKEY_*
// values: HKEY_LOCAL_MACHINE, 0x80000002, gives index 2.
static constexpr Hive kPredefinedHives[] = {Hive::ClassesRoot, Hive::CurrentUser,
                                            Hive::LocalMachine};

// Compares the numeric value alone. Predefined keys are not pointers and must be sorted out here
// before anything dereferences or deletes a handle.
static bool IsPredefined(HKEY key) {
  const auto value = reinterpret_cast<std::uintptr_t>(key);
  return value >= kFirstPredefinedKey && value < kFirstPredefinedKey + std::size(kPredefinedHives);
}

static LONG Locate(HKEY key, KeyLocation& out) {
  if (IsPredefined(key)) {
    out = KeyLocation{kPredefinedHives[reinterpret_cast<std::uintptr_t>(key) - kFirstPredefinedKey],
                      {}};
    return ERROR_SUCCESS;
  }
  // The lock spans both the lookup and the copy. RegCloseKey erases under the same mutex before it
  // deletes, so a handle found here cannot be freed until its path is copied. Testing the set
  // first also means an unknown pointer is never dereferenced.
  std::lock_guard lock(HandleMutex());
  if (!key || !LiveHandles().count(key)) return ERROR_INVALID_HANDLE;
  out = KeyLocation{key->hive, key->path};
  return ERROR_SUCCESS;
}

static LONG Locate(HKEY key, LPCWSTR subKey, KeyLocation& out) {
  if (const LONG error = Locate(key, out); error != ERROR_SUCCESS) return error;
  // Empty parts are dropped, so "A\\B\" with a doubled separator still adds just A and B. A null
  // or empty subKey adds nothing and leaves the handle's own key.
  for (std::u16string& name : SplitKeyPath(subKey)) out.path.push_back(std::move(name));
  return ERROR_SUCCESS;
}

static HKEY NewHandle(KeyLocation location) {
  auto handle = new HKEY__{location.hive, std::move(location.path)};
  // The insertion may throw; the handle is not yet known to anyone, so it is freed here before the
  // exception goes on to the Reg* call's handler.
  try {
    std::lock_guard lock(HandleMutex());
    LiveHandles().insert(handle);
  } catch (...) {
    delete handle;
    throw;
  }
  return handle;
}

// No exception leaves a Reg* call; the handler of each function-try-block asks this.
static LONG ErrorFromCaughtException() {
  // Rethrows the exception being handled in order to sort it by type, so this may be called only
  // from inside a catch block; elsewhere the bare throw would end the process.
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return ERROR_OUTOFMEMORY;
  } catch (...) {
    return ERROR_BADDB;
  }
}

// Runs `use` on the key at `location` as the store holds it now.
template <class Use>
static LONG WithKey(const KeyLocation& location, Use use) {
  // Keeps the tree alive while `use` runs. Pointers into the tree must not be kept after that;
  // callers copy out what they need.
  std::shared_ptr<const RegistryKey> root;
  if (const LONG error = ReadHive(location.hive, root); error != ERROR_SUCCESS) return error;
  const RegistryKey* key = FindKey(*root, location.path);
  if (!key) return ERROR_FILE_NOT_FOUND;
  return use(*key);
}

template <class Use>
static LONG WithKey(HKEY key, Use use) {
  KeyLocation target;
  if (const LONG error = Locate(key, target); error != ERROR_SUCCESS) return error;
  return WithKey(target, use);
}

// One write transaction on the key the handle names.
template <class Change>
static LONG ModifyKey(HKEY key, Change change) {
  KeyLocation target;
  if (const LONG error = Locate(key, target); error != ERROR_SUCCESS) return error;
  // The path is looked up inside the transaction, on the very tree being changed. A key found by
  // an earlier read would belong to a different state of the hive.
  return ModifyHive(target.hive, [&](RegistryKey& root) {
    RegistryKey* found = FindKey(root, target.path);
    return found ? change(*found) : ERROR_FILE_NOT_FOUND;
  });
}

static LONG CopyName(const std::u16string& name, LPWSTR outName, DWORD* inOutLength) {
  if (!outName || !inOutLength) return ERROR_INVALID_PARAMETER;
  // On input the length counts char16_t units including the NUL, on output it leaves the NUL out.
  // "Core" needs a capacity of 5 and reports 4; with a capacity of 4 the call fails and the length
  // stays unchanged.
  if (name.size() >= *inOutLength) return ERROR_MORE_DATA;
  std::memcpy(outName, name.c_str(), (name.size() + 1) * sizeof(char16_t));
  *inOutLength = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

static LONG CopyData(const RegistryValue& value, DWORD* outType, BYTE* outData,
                     DWORD* inOutDataBytes) {
  // The type is reported even when the data does not fit, so a caller can learn type and size from
  // one failed call.
  if (outType) *outType = value.type;
  const auto size = static_cast<DWORD>(value.data.size());
  if (!inOutDataBytes) return outData ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  // Nothing is copied in part: a 4-byte value offered a 2-byte buffer sets the count to 4 and
  // leaves the buffer untouched.
  if (outData && *inOutDataBytes < size) {
    *inOutDataBytes = size;
    return ERROR_MORE_DATA;
  }
  if (outData && size) std::memcpy(outData, value.data.data(), size);
  *inOutDataBytes = size;
  return ERROR_SUCCESS;
}

extern "C" {

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, SECURITY_ATTRIBUTES*,
                     PHKEY outKey, DWORD* outDisposition) try {
  if (!outKey) return ERROR_INVALID_PARAMETER;
  *outKey = nullptr;
  KeyLocation base;
  if (const LONG error = Locate(key, base); error != ERROR_SUCCESS) return error;
  // `base` is kept beside `target` because its length marks where the names to create begin.
  KeyLocation target = base;
  for (std::u16string& name : SplitKeyPath(subKey)) target.path.push_back(std::move(name));
  bool created = false;
  // A read comes first so that opening an existing key costs no write transaction. The key may
  // still appear before the transaction starts, which is why the loop below searches each level
  // again and sets `created` only when it adds one.
  LONG error = WithKey(target, [](const RegistryKey&) { return ERROR_SUCCESS; });
  if (error == ERROR_FILE_NOT_FOUND) {
    error = ModifyHive(target.hive, [&](RegistryKey& root) {
      RegistryKey* parent = FindKey(root, base.path);
      // The handle's own key is not brought back if it was deleted: creating C through a handle to
      // a vanished A\B fails rather than rebuilding A\B.
      if (!parent) return ERROR_FILE_NOT_FOUND;
      // With a base of one name and a target of three, this visits indexes 1 and 2, adding
      // whichever levels are missing.
      for (std::size_t i = base.path.size(); i < target.path.size(); ++i) {
        RegistryKey* child = parent->FindSubkey(target.path[i]);
        if (!child) {
          parent->subkeys.push_back(RegistryKey{target.path[i], {}, {}, {}, {}});
          // Taken after push_back, which may move the siblings and invalidate earlier pointers to
          // them. `parent` lies in another vector and stays valid.
          child = &parent->subkeys.back();
          created = true;
        }
        parent = child;
      }
      return ERROR_SUCCESS;
    });
  }
  if (error != ERROR_SUCCESS) return error;
  *outKey = NewHandle(std::move(target));
  if (outDisposition) *outDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
} catch (...) {
  return ErrorFromCaughtException();
}

LONG RegCreateKeyW(HKEY key, LPCWSTR subKey, PHKEY outKey) {
  return RegCreateKeyExW(key, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                         outKey, nullptr);
}

// The options and the access mask are ignored, and the handle records no rights.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY outKey) try {
  if (!outKey) return ERROR_INVALID_PARAMETER;
  *outKey = nullptr;
  KeyLocation target;
  if (const LONG error = Locate(key, subKey, target); error != ERROR_SUCCESS) return error;
  if (const LONG error = WithKey(target, [](const RegistryKey&) { return ERROR_SUCCESS; });
      error != ERROR_SUCCESS) {
    return error;
  }
  *outKey = NewHandle(std::move(target));
  return ERROR_SUCCESS;
} catch (...) {
  return ErrorFromCaughtException();
}

LONG RegCloseKey(HKEY key) {
  if (IsPredefined(key)) return ERROR_SUCCESS;
  {
    std::lock_guard lock(HandleMutex());
    // The erase decides ownership: when two threads close the same handle, one erases it and goes
    // on to delete, the other gets ERROR_INVALID_HANDLE.
    if (!key || LiveHandles().erase(key) == 0) return ERROR_INVALID_HANDLE;
  }
  delete key;
  return ERROR_SUCCESS;
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data,
                    DWORD dataBytes) try {
  // Null data with a zero size is allowed and stores an empty value.
  if (!data && dataBytes) return ERROR_INVALID_PARAMETER;
  // A null name and an empty name both mean the key's unnamed value, which the hive file writes as
  // '@'.
  const std::u16string name = valueName ? valueName : u"";
  return ModifyKey(key, [&](RegistryKey& found) {
    // An existing value is overwritten in place, so it keeps its enumeration index and the
    // spelling of its name.
    RegistryValue* value = found.FindValue(name);
    if (!value) {
      found.values.push_back(RegistryValue{name, type, {}});
      value = &found.values.back();
    }
    value->type = type;
    value->data.assign(data, data + dataBytes);
    // AppendKey reuses a key's text lines while they are not empty, so the key must be told of
    // every edit to its values.
    found.ValuesChanged();
    return ERROR_SUCCESS;
  });
} catch (...) {
  return ErrorFromCaughtException();
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD*, DWORD* outType, BYTE* outData,
                      DWORD* inOutDataBytes) try {
  return WithKey(key, [&](const RegistryKey& found) {
    const RegistryValue* value = found.FindValue(valueName ? valueName : u"");
    if (!value) return ERROR_FILE_NOT_FOUND;
    return CopyData(*value, outType, outData, inOutDataBytes);
  });
} catch (...) {
  return ErrorFromCaughtException();
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR outName, DWORD* inOutNameLength, DWORD*,
                   LPWSTR outClass, DWORD* inOutClassLength, FILETIME* outLastWrite) try {
  return WithKey(key, [&](const RegistryKey& found) {
    // The index is a position in the tree as it stands at this call. Deleting subkey 0 moves
    // subkey 1 into its place, so a loop that deletes as it goes must ask for index 0 again.
    if (index >= found.subkeys.size()) return ERROR_NO_MORE_ITEMS;
    if (const LONG error = CopyName(found.subkeys[index].name, outName, inOutNameLength);
        error != ERROR_SUCCESS) {
      return error;
    }
    // Keys carry no class text and no write time here.
    if (outClass && inOutClassLength && *inOutClassLength) *outClass = u'\0';
    if (inOutClassLength) *inOutClassLength = 0;
    if (outLastWrite) *outLastWrite = FILETIME{0, 0};
    return ERROR_SUCCESS;
  });
} catch (...) {
  return ErrorFromCaughtException();
}

LONG RegEnumKeyW(HKEY key, DWORD index, LPWSTR outName, DWORD nameLength) {
  // `nameLength` is a by-value copy, so the length written back does not reach the caller.
  return RegEnumKeyExW(key, index, outName, &nameLength, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR outName, DWORD* inOutNameLength, DWORD*,
                   DWORD* outType, BYTE* outData, DWORD* inOutDataBytes) try {
  return WithKey(key, [&](const RegistryKey& found) {
    if (index >= found.values.size()) return ERROR_NO_MORE_ITEMS;
    const RegistryValue& value = found.values[index];
    // The name is copied before the data. If the data then proves too large, the name length has
    // already been overwritten, say from 64 to 4 for "Path", and must be set back to the buffer's
    // capacity before a retry.
    if (const LONG error = CopyName(value.name, outName, inOutNameLength); error != ERROR_SUCCESS) {
      return error;
    }
    return CopyData(value, outType, outData, inOutDataBytes);
  });
} catch (...) {
  return ErrorFromCaughtException();
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) try {
  // Null is refused, but an empty string names the handle's own key and deletes that.
  if (!subKey) return ERROR_INVALID_PARAMETER;
  KeyLocation target;
  if (const LONG error = Locate(key, subKey, target); error != ERROR_SUCCESS) return error;
  if (target.path.empty()) return ERROR_ACCESS_DENIED;  // a hive root stays
  return ModifyHive(target.hive, [&](RegistryKey& root) {
    // The parent is needed because its vector owns the key. The path is not empty here, so
    // dropping its last name is valid.
    const KeyPath parentPath(target.path.begin(), target.path.end() - 1);
    RegistryKey* parent = FindKey(root, parentPath);
    RegistryKey* found = parent ? parent->FindSubkey(target.path.back()) : nullptr;
    if (!found) return ERROR_FILE_NOT_FOUND;
    if (!found->subkeys.empty()) return ERROR_ACCESS_DENIED;
    // The pointer's distance from the start of the vector gives the index to erase. `found` is
    // invalid afterwards, and later siblings move down by one.
    parent->subkeys.erase(parent->subkeys.begin() + (found - parent->subkeys.data()));
    return ERROR_SUCCESS;
  });
} catch (...) {
  return ErrorFromCaughtException();
}

LONG RegDeleteValueW(HKEY key, LPCWSTR valueName) try {
  const std::u16string name = valueName ? valueName : u"";
  return ModifyKey(key, [&](RegistryKey& found) {
    RegistryValue* value = found.FindValue(name);
    if (!value) return ERROR_FILE_NOT_FOUND;
    found.values.erase(found.values.begin() + (value - found.values.data()));
    found.ValuesChanged();
    return ERROR_SUCCESS;
  });
} catch (...) {
  return ErrorFromCaughtException();
}

// Every write is already on disk when it returns.
LONG RegFlushKey(HKEY key) try {
  // Just the handle is checked; a key that has since been deleted still gives ERROR_SUCCESS.
  KeyLocation target;
  return Locate(key, target);
} catch (...) {
  return ErrorFromCaughtException();
}

}  // extern "C"

namespace ltv::platform {

DWORD GetRegInt(LPCWSTR keyPath, LPCWSTR valueName, DWORD defaultValue, HKEY root) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return defaultValue;
  }
  DWORD type = REG_NONE;
  DWORD value = 0;
  // Goes in as the buffer's capacity and comes back as the value's size; data longer than 4 bytes
  // fails the query and yields the default.
  DWORD size = sizeof value;
  const LONG error =
      RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  // Both tests matter: the REG_SZ text "1" with its NUL also fills 4 bytes, and a REG_DWORD may
  // have been stored with fewer than 4.
  return error == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value ? value : defaultValue;
}

}  // namespace ltv::platform
