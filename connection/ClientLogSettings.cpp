// ClientLogSettings: the level read through the side-by-side registry path, and the silent sink.
#include "connection/ClientLogSettings.h"

#include "frame/Registration.h"
#include "platform/registry/Registry.h"

namespace ltv {

void ClientLogSettings::Initialize(std::u16string_view registryKey, std::u16string_view valueName,
                                   std::u16string_view baseName, std::u16string_view extension) {
  m_registryKey.assign(registryKey);
  m_valueName.assign(valueName);
  m_baseName.assign(baseName);
  m_extension.assign(extension);
}

DWORD ClientLogSettings::GetLogLevel() {
  if (m_levelRead) return m_level;
  // Asked once per settings object, also when the registry fails.
  m_levelRead = true;
  OLECHAR mapped[kRegistryPathChars];
  MapRegistryPathForInstallation(m_registryKey.c_str(), mapped);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, mapped, 0, KEY_READ, &key) != ERROR_SUCCESS) return m_level;
  DWORD type = REG_NONE;
  DWORD value = 0;
  DWORD size = sizeof(value);
  const LONG result = RegQueryValueExW(key, m_valueName.c_str(), nullptr, &type,
                                       reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  if (result == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value) && value < 3) {
    m_level = value;
  }
  return m_level;
}

void ClientLogSettings::Log(std::u16string_view) {}

}  // namespace ltv
