// The temporary registry store of a test.
#include "support/TempRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ltv::test {

// Points the registry store at a temporary folder through the LTV_REGISTRY_DIR variable and gives
// tests helpers to read and write values through the Reg* functions. HiveText looks past those
// functions at the hive file itself.
TempRegistry::TempRegistry() : m_folder("LTV_REGISTRY_DIR", "ltv-registry") {}

std::string TempRegistry::HiveText(const std::string& hiveName) const {
  std::ifstream file(m_folder.Path() + "/" + hiveName + ".hive", std::ios::binary);
  std::ostringstream text;
  if (file) text << file.rdbuf();
  return text.str();
}

std::optional<StoredValue> ReadStoredValue(HKEY key, const char16_t* subKey,
                                           const char16_t* valueName) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(key, subKey, 0, KEY_READ, &opened) != ERROR_SUCCESS) return std::nullopt;
  StoredValue value;
  DWORD size = 0;
  // Without a buffer the call only reports the size; the second call fetches the bytes.
  LONG error = RegQueryValueExW(opened, valueName, nullptr, &value.type, nullptr, &size);
  if (error == ERROR_SUCCESS) {
    value.bytes.resize(size);
    error = RegQueryValueExW(opened, valueName, nullptr, &value.type, value.bytes.data(), &size);
    // Cuts the buffer to the size the second call reported.
    value.bytes.resize(size);
  }
  // Closed before the error is looked at, so neither way out leaks the key.
  RegCloseKey(opened);
  if (error != ERROR_SUCCESS) return std::nullopt;
  return value;
}

bool KeyExists(HKEY key, const char16_t* subKey) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(key, subKey, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  RegCloseKey(opened);
  return true;
}

LONG WriteStoredValue(HKEY key, const char16_t* valueName, DWORD type,
                      const std::vector<BYTE>& bytes) {
  return RegSetValueExW(key, valueName, 0, type, bytes.data(), static_cast<DWORD>(bytes.size()));
}

std::vector<BYTE> UnitBytes(std::u16string_view units) {
  std::vector<BYTE> bytes(units.size() * sizeof(char16_t));
  // An empty view may have a null pointer, which memcpy must not get.
  if (!bytes.empty()) std::memcpy(bytes.data(), units.data(), bytes.size());
  return bytes;
}

std::vector<BYTE> TextBytes(std::u16string_view text) {
  std::vector<BYTE> bytes = UnitBytes(text);
  // One zero unit is added: u"AB" is 4 bytes from UnitBytes and 6 here.
  bytes.resize(bytes.size() + sizeof(char16_t), 0);
  return bytes;
}

}  // namespace ltv::test
