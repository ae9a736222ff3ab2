// JobErrorDescription: the accessors.
#include "model/JobErrorDescription.h"

#include "model/ModelHelpers.h"
#include "model/ValueFields.h"
#include "model/ValueLists.h"

namespace ltv {

// Keeps a failed task as three texts, a number and an extent, each served by its own accessor pair
// through shared field helpers. No field depends on another, so the setters may run in any order.
// JobErrorDescriptions creates one object per task element, sets its level and then whatever else
// the page supplies.
HRESULT JobErrorDescription::get_Level(BSTR* outLevel) {
  return detail::GetTextField(m_level, outLevel);
}
HRESULT JobErrorDescription::put_Level(BSTR level) { return detail::SetPlainText(m_level, level); }
HRESULT JobErrorDescription::get_AuxValue(DOUBLE* outAuxValue) {
  return detail::GetValueField(m_auxValue, outAuxValue);
}
HRESULT JobErrorDescription::put_AuxValue(DOUBLE auxValue) {
  m_auxValue = auxValue;
  return S_OK;
}
HRESULT JobErrorDescription::get_SubmitTime(BSTR* outSubmitTime) {
  return detail::GetTextField(m_submitTime, outSubmitTime);
}
// The time stays text; nothing here parses it or checks its format.
HRESULT JobErrorDescription::put_SubmitTime(BSTR submitTime) {
  return detail::SetPlainText(m_submitTime, submitTime);
}
HRESULT JobErrorDescription::get_Message(BSTR* outMessage) {
  return detail::GetTextField(m_message, outMessage);
}
HRESULT JobErrorDescription::put_Message(BSTR message) {
  return detail::SetPlainText(m_message, message);
}
HRESULT JobErrorDescription::get_Extent(IExtent** outExtent) {
  return detail::GetObjectField(m_extent, outExtent);
}
HRESULT JobErrorDescription::putref_Extent(IExtent* extent) {
  return detail::SetObjectField(m_extent, extent);
}

}  // namespace ltv
