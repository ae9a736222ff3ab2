// IMeridonServerLogSettings: a site's log settings.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Getters give E_POINTER for a NULL out-pointer and hand out new copies of texts; text
// setters copy the text. NULL stores the empty text; values are not checked.
inline constexpr IID IID_IMeridonServerLogSettings = {
    0x87D9AD03, 0x0A81, 0x40AA, {0x80, 0x29, 0xCF, 0xDE, 0xB9, 0xF3, 0x71, 0xB3}};
struct IMeridonServerLogSettings : IUnknown {
  using BaseInterface = IUnknown;
  // 0 OFF, 1 SEVERE, 2 WARNING, 3 INFO, 4 FINE, 5 VERBOSE, 6 DEBUG; a new object holds 3.
  virtual HRESULT get_LogLevel(LONG* outLogLevel) = 0;
  virtual HRESULT put_LogLevel(LONG logLevel) = 0;
  virtual HRESULT get_LogDir(BSTR* outLogDir) = 0;
  virtual HRESULT put_LogDir(BSTR logDir) = 0;
  // A new object holds 10.
  virtual HRESULT get_MaxFileSize(LONG* outMaxFileSize) = 0;
  virtual HRESULT put_MaxFileSize(LONG maxFileSize) = 0;
  // A new object holds 90.
  virtual HRESULT get_MaxLogFileAge(LONG* outMaxLogFileAge) = 0;
  virtual HRESULT put_MaxLogFileAge(LONG maxLogFileAge) = 0;
  // Kept for the caller; a new object holds 1000.
  virtual HRESULT get_AuxValue(LONG* outAuxValue) = 0;
  virtual HRESULT put_AuxValue(LONG auxValue) = 0;
};
template <>
constexpr const IID& IidOf<IMeridonServerLogSettings>() {
  return IID_IMeridonServerLogSettings;
}
