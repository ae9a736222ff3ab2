// LTVClientLogger: hands messages to its log settings.
#include "connection/LTVClientLogger.h"

#include "platform/com/ComApi.h"

namespace ltv {

// Prepares the log settings once at construction; Log then hands each message to them and answers
// S_OK whatever becomes of it.
LTVClientLogger::LTVClientLogger(IUnknown* outer) : ComObject(outer) {
  m_settings.Initialize(kInternetSettingsKey, kMessageSupportLogLevelValue,
                        kMessageSupportLogBaseName, kMessageSupportLogExtension);
}

HRESULT LTVClientLogger::Log(BSTR message) {
  // The length comes from the BSTR itself, and a null message becomes an empty view.
  m_settings.Log(message ? std::u16string_view(message, SysStringLen(message))
                         : std::u16string_view());
  return S_OK;
}

}  // namespace ltv
