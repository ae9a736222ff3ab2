// The registry store: hives kept as files under one folder, reached through the Reg* calls.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

#include <string>

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

struct SECURITY_ATTRIBUTES;
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

// Every call returns a Win32 error code (ERROR_SUCCESS on success). Key names are matched
// without regard to letter case and keep the case they were created with. Each write is
// locked, written to a temporary file and renamed over the hive file, so concurrent processes
// never lose each other's writes and never see a half-written file.
extern "C" {

LTV_PLATFORM_API LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass,
                                      DWORD options, REGSAM access,
                                      SECURITY_ATTRIBUTES* security, PHKEY outKey,
                                      DWORD* outDisposition);
LTV_PLATFORM_API LONG RegCreateKeyW(HKEY key, LPCWSTR subKey, PHKEY outKey);
LTV_PLATFORM_API LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access,
                                    PHKEY outKey);
LTV_PLATFORM_API LONG RegCloseKey(HKEY key);
LTV_PLATFORM_API LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type,
                                     const BYTE* data, DWORD dataBytes);
// A NULL data pointer asks only for the type and the size.
LTV_PLATFORM_API LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD* reserved,
                                       DWORD* outType, BYTE* outData, DWORD* inOutDataBytes);
LTV_PLATFORM_API LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR outName, DWORD* inOutNameLength,
                                    DWORD* reserved, LPWSTR outClass, DWORD* inOutClassLength,
                                    FILETIME* outLastWrite);
LTV_PLATFORM_API LONG RegEnumKeyW(HKEY key, DWORD index, LPWSTR outName, DWORD nameLength);
LTV_PLATFORM_API LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR outName, DWORD* inOutNameLength,
                                    DWORD* reserved, DWORD* outType, BYTE* outData,
                                    DWORD* inOutDataBytes);
// Fails with ERROR_ACCESS_DENIED when the key has subkeys, as on Windows.
LTV_PLATFORM_API LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
LTV_PLATFORM_API LONG RegDeleteValueW(HKEY key, LPCWSTR valueName);
LTV_PLATFORM_API LONG RegFlushKey(HKEY key);

}  // extern "C"

namespace ltv::platform {

// The folder that holds the hive files: $LTV_REGISTRY_DIR, else the user's configuration
// folder ($XDG_CONFIG_HOME or ~/.config) followed by "ltvclient/registry".
LTV_PLATFORM_API std::string RegistryDirectory();

// Makes the registry writes of this thread, while the batch lives, one transaction per hive:
// the store stays locked meanwhile (other threads and processes wait), the thread's own reads
// see its changes, and each hive that changed is written once, atomically, when the batch ends.
// Batches nest; the outermost one writes.
class LTV_PLATFORM_API RegistryWriteBatch {
 public:
  RegistryWriteBatch();
  ~RegistryWriteBatch();
  RegistryWriteBatch(const RegistryWriteBatch&) = delete;
  RegistryWriteBatch& operator=(const RegistryWriteBatch&) = delete;
  // Ends the batch: ERROR_SUCCESS, or the error of a hive that could not be written (its
  // changes are then lost, the file stays as it was). Later calls give the same answer.
  LONG Commit();

 private:
  bool m_open = true;
  LONG m_result = ERROR_SUCCESS;
};

// The core library's integer setting: the DWORD value, or the default when it is missing.
LTV_PLATFORM_API DWORD GetRegInt(LPCWSTR keyPath, LPCWSTR valueName, DWORD defaultValue,
                                 HKEY root);

}  // namespace ltv::platform
