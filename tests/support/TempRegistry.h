// A fresh, empty registry store for one test: LTV_REGISTRY_DIR points at a new temporary
// folder while the object lives; the folder is removed afterwards.
#pragma once

#include "platform/registry/Registry.h"
#include "support/TempEnvironmentFolder.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ltv::test {

// Holds the temporary store; declare it as a fixture member (or a local) before any Reg* call.
class TempRegistry {
 public:
  TempRegistry();
  TempRegistry(const TempRegistry&) = delete;
  TempRegistry& operator=(const TempRegistry&) = delete;

  // The folder that holds the hive files.
  const std::string& Directory() const { return m_folder.Path(); }
  // The hive file's text ("HKEY_CURRENT_USER" and the like), empty when it does not exist.
  std::string HiveText(const std::string& hiveName) const;

 private:
  TempEnvironmentFolder m_folder;
};

// A value as the store holds it.
struct StoredValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> bytes;
};

// The value `valueName` of key\subKey (subKey may be NULL), or nothing when either is missing.
std::optional<StoredValue> ReadStoredValue(HKEY key, const char16_t* subKey,
                                           const char16_t* valueName);
// Whether key\subKey exists.
bool KeyExists(HKEY key, const char16_t* subKey);
// Stores the bytes as they are; returns the Reg* error code.
LONG WriteStoredValue(HKEY key, const char16_t* valueName, DWORD type,
                      const std::vector<BYTE>& bytes);
// The UTF-16 units as bytes, exactly; TextBytes adds the terminating NUL.
std::vector<BYTE> UnitBytes(std::u16string_view units);
std::vector<BYTE> TextBytes(std::u16string_view text);

}  // namespace ltv::test
