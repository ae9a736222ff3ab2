// Reading and writing text values through the Reg* calls.
#include "platform/registry/RegistryHelpers.h"

#include <cstring>
#include <vector>

namespace ltv::platform {

// Both functions hold the key in a UniqueKey, which closes it on every return path, and pass a
// failing Reg* call's code straight back. Reading clears the output first and fills it last, so a
// failed read leaves it empty.
LONG ReadRegistryText(HKEY root, const std::u16string& path, LPCWSTR valueName,
                      std::u16string& outText) {
  outText.clear();
  UniqueKey key;
  if (const LONG error = RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE, key.Put());
      error != ERROR_SUCCESS) {
    return error;
  }
  DWORD type = REG_NONE;
  std::vector<BYTE> data(256);
  auto size = static_cast<DWORD>(data.size());
  LONG error = RegQueryValueExW(key.Get(), valueName, nullptr, &type, data.data(), &size);
  // Another process may grow the value between two reads.
  while (error == ERROR_MORE_DATA) {
    // The failed call put the needed byte count in size: a 300-byte value misses the first
    // 256-byte buffer and fits the next.
    data.resize(size);
    error = RegQueryValueExW(key.Get(), valueName, nullptr, &type, data.data(), &size);
  }
  if (error != ERROR_SUCCESS) return error;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_FILE_NOT_FOUND;
  // The division drops an odd last byte: 7 bytes give 3 units.
  std::u16string units(size / sizeof(char16_t), u'\0');
  if (!units.empty()) std::memcpy(units.data(), data.data(), units.size() * sizeof(char16_t));
  outText = units.substr(0, units.find(u'\0'));
  return ERROR_SUCCESS;
}

LONG WriteRegistryText(HKEY root, const std::u16string& path, LPCWSTR valueName,
                       const std::u16string& text) {
  UniqueKey key;
  if (const LONG error = RegCreateKeyW(root, path.c_str(), key.Put()); error != ERROR_SUCCESS) {
    return error;
  }
  // The size is in bytes and counts the NUL, so two units take 6.
  return RegSetValueExW(key.Get(), valueName, 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

}  // namespace ltv::platform
