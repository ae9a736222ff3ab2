// Small helpers over the Reg* calls for the platform's own users of the registry store.
#pragma once

#include "platform/registry/Registry.h"

#include <string>

namespace ltv::platform {

// Owns an opened key and closes it.
class UniqueKey {
 public:
  UniqueKey() = default;
  ~UniqueKey() { Reset(); }
  UniqueKey(const UniqueKey&) = delete;
  UniqueKey& operator=(const UniqueKey&) = delete;
  HKEY Get() const { return m_key; }
  // The address for an out-parameter; closes what was held.
  HKEY* Put() {
    Reset();
    return &m_key;
  }
  void Reset() {
    if (m_key) RegCloseKey(m_key);
    m_key = nullptr;
  }

 private:
  HKEY m_key = nullptr;
};

// The text of a REG_SZ or REG_EXPAND_SZ value under root\path, up to its first NUL.
// ERROR_FILE_NOT_FOUND when the key or value is missing or holds another type.
LONG ReadRegistryText(HKEY root, const std::u16string& path, LPCWSTR valueName,
                      std::u16string& outText);
// Creates root\path as needed and stores the text, with its NUL, as a REG_SZ value.
LONG WriteRegistryText(HKEY root, const std::u16string& path, LPCWSTR valueName,
                       const std::u16string& text);

}  // namespace ltv::platform
