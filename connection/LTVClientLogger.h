// LTVClientLogger: the per-thread client message log.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVClientLogger.h"
#include "connection/ClientLogSettings.h"
#include "frame/ComObject.h"

namespace ltv {

// One per thread through the singleton class factory; accepts trace messages and writes none.
class LTVClientLogger final : public ComObject<LTVClientLogger, ILTVClientLogger> {
 public:
  static constexpr const CLSID& kClsid = CLSID_LTVClientLogger;

  explicit LTVClientLogger(IUnknown* outer = nullptr);

  HRESULT Log(BSTR message) override;

  // The level its settings read (once) through the redirected registry path.
  DWORD LogLevel() { return m_settings.GetLogLevel(); }

 private:
  ~LTVClientLogger() override = default;

  ClientLogSettings m_settings;
};

}  // namespace ltv
