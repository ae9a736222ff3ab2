// MeridonServerLogSettings: the accessors.
#include "model/MeridonServerLogSettings.h"

#include "model/ModelHelpers.h"
#include "model/ValueFields.h"
#include "model/ValueLists.h"

namespace ltv {

// Stores a site's log settings and hands them back unchanged. Each number setter writes its field
// and returns S_OK without a range check, so a negative or zero value is kept as given. The
// directory goes through the shared text helpers, and no setter touches another field.
HRESULT MeridonServerLogSettings::get_LogLevel(LONG* outLogLevel) {
  return detail::GetValueField(m_logLevel, outLogLevel);
}
HRESULT MeridonServerLogSettings::put_LogLevel(LONG logLevel) {
  m_logLevel = logLevel;
  return S_OK;
}
HRESULT MeridonServerLogSettings::get_LogDir(BSTR* outLogDir) {
  return detail::GetTextField(m_logDir, outLogDir);
}
HRESULT MeridonServerLogSettings::put_LogDir(BSTR logDir) {
  // Unlike the number setters, this one reports the helper's result instead of a fixed S_OK.
  return detail::SetPlainText(m_logDir, logDir);
}
HRESULT MeridonServerLogSettings::get_MaxFileSize(LONG* outMaxFileSize) {
  return detail::GetValueField(m_maxFileSize, outMaxFileSize);
}
HRESULT MeridonServerLogSettings::put_MaxFileSize(LONG maxFileSize) {
  m_maxFileSize = maxFileSize;
  return S_OK;
}
HRESULT MeridonServerLogSettings::get_MaxLogFileAge(LONG* outMaxLogFileAge) {
  return detail::GetValueField(m_maxLogFileAge, outMaxLogFileAge);
}
HRESULT MeridonServerLogSettings::put_MaxLogFileAge(LONG maxLogFileAge) {
  m_maxLogFileAge = maxLogFileAge;
  return S_OK;
}
HRESULT MeridonServerLogSettings::get_AuxValue(LONG* outAuxValue) {
  return detail::GetValueField(m_auxValue, outAuxValue);
}
HRESULT MeridonServerLogSettings::put_AuxValue(LONG auxValue) {
  m_auxValue = auxValue;
  return S_OK;
}

}  // namespace ltv
