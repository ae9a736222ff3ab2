// ClientLogSettings: the trace level of one object and the sink that accepts its trace lines.
#pragma once

#include <string_view>

#include "platform/core/String.h"

namespace ltv {

// The registry key, value and names every owner initialises its settings with.
inline constexpr const char16_t* kInternetSettingsKey =
    u"Software\\QUOR\\Plinth\\Internet Settings";
inline constexpr const char16_t* kMessageSupportLogLevelValue = u"MessageSupportLogLevel";
inline constexpr const char16_t* kMessageSupportLogBaseName = u"QUOR_MsgSupportLog";
inline constexpr const char16_t* kMessageSupportLogExtension = u"txt";
// The level at which owners build their detailed trace texts.
inline constexpr DWORD kDetailedTraceLevel = 2;

// Owners build detailed trace texts only at level 2; every line handed here is accepted and
// dropped, so tracing never changes what a caller sees and never exposes a secret.
class ClientLogSettings {
 public:
  ClientLogSettings() = default;

  // Stores the key (under HKEY_CURRENT_USER), the value name and the log file's names.
  void Initialize(std::u16string_view registryKey, std::u16string_view valueName,
                  std::u16string_view baseName, std::u16string_view extension);
  // The level (0 to 2), read from the registry on the first call only, through the
  // side-by-side redirection; a missing key or value, a value that is not a DWORD and a value
  // above 2 leave it 0.
  DWORD GetLogLevel();
  bool Detailed() { return GetLogLevel() >= kDetailedTraceLevel; }

  // One trace line; written nowhere.
  void Log(std::u16string_view message);
  void WriteLine(std::u16string_view message) { Log(message); }
  // Formats printf-style (the core library's wide formatter), then as Log.
  template <class... Args>
  void LogFormat(const char16_t* format, const Args&... args) {
    Log(platform::FormatWide(format, args...));
  }

 private:
  bool m_levelRead = false;
  DWORD m_level = 0;
  platform::String m_registryKey;
  platform::String m_valueName;
  platform::String m_baseName;
  platform::String m_extension;
};

}  // namespace ltv
