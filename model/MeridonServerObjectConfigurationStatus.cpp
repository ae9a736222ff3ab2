// MeridonServerObjectConfigurationStatus: getters and the library's setters.
#include "model/MeridonServerObjectConfigurationStatus.h"

#include "model/ValueFields.h"

namespace ltv {

HRESULT MeridonServerObjectConfigurationStatus::get_AuxValue1(LONG* outValue) {
  return detail::GetValueField(m_auxValue1, outValue);
}
HRESULT MeridonServerObjectConfigurationStatus::get_AuxValue2(LONG* outValue) {
  return detail::GetValueField(m_auxValue2, outValue);
}
HRESULT MeridonServerObjectConfigurationStatus::get_Status(LONG* outStatus) {
  return detail::GetValueField(m_status, outStatus);
}
HRESULT MeridonServerObjectConfigurationStatus::put_AuxValue1(LONG value) {
  m_auxValue1 = value;
  return S_OK;
}
HRESULT MeridonServerObjectConfigurationStatus::put_AuxValue2(LONG value) {
  m_auxValue2 = value;
  return S_OK;
}
HRESULT MeridonServerObjectConfigurationStatus::put_Status(LONG status) {
  m_status = status;
  return S_OK;
}

}  // namespace ltv
