// MeridonServerLogSettings: a Meridon site's log settings.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonServerLogSettings.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"

namespace ltv {

// A plain holder of a Meridon site's log settings; it stores and hands out what it is given.
class MeridonServerLogSettings final
    : public ComObject<MeridonServerLogSettings, IMeridonServerLogSettings> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonServerLogSettings;

  explicit MeridonServerLogSettings(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT get_LogLevel(LONG* outLogLevel) override;
  HRESULT put_LogLevel(LONG logLevel) override;
  HRESULT get_LogDir(BSTR* outLogDir) override;
  HRESULT put_LogDir(BSTR logDir) override;
  HRESULT get_MaxFileSize(LONG* outMaxFileSize) override;
  HRESULT put_MaxFileSize(LONG maxFileSize) override;
  HRESULT get_MaxLogFileAge(LONG* outMaxLogFileAge) override;
  HRESULT put_MaxLogFileAge(LONG maxLogFileAge) override;
  HRESULT get_AuxValue(LONG* outAuxValue) override;
  HRESULT put_AuxValue(LONG auxValue) override;

 private:
  ~MeridonServerLogSettings() override = default;

  LONG m_logLevel = 3;
  Bstr m_logDir{u""};
  LONG m_maxFileSize = 10;
  LONG m_maxLogFileAge = 90;
  LONG m_auxValue = 1000;
};

}  // namespace ltv
