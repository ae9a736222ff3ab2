// MeridonServerMachineStatistics: the accessors.
#include "model/MeridonServerMachineStatistics.h"

#include "model/ModelHelpers.h"
#include "model/ValueFields.h"

namespace ltv {

// Stores and returns a machine's statistics: four texts, one flag and seven numbers, kept in two
// arrays and a single field. The number in an accessor's name is one more than its array index, so
// Text1 uses m_texts[0] and Value7 uses m_values[6]. A getter and its setter must use the same
// index, or a value would come back under another name. Nothing is computed, and no setter affects
// another slot.
HRESULT MeridonServerMachineStatistics::get_Text1(BSTR* outText) {
  return detail::GetTextField(m_texts[0], outText);
}
HRESULT MeridonServerMachineStatistics::put_Text1(BSTR text) {
  // The text helper's HRESULT is the setter's result, unlike the flag and number setters, which
  // return S_OK.
  return detail::SetPlainText(m_texts[0], text);
}
HRESULT MeridonServerMachineStatistics::get_Text2(BSTR* outText) {
  return detail::GetTextField(m_texts[1], outText);
}
HRESULT MeridonServerMachineStatistics::put_Text2(BSTR text) {
  return detail::SetPlainText(m_texts[1], text);
}
HRESULT MeridonServerMachineStatistics::get_Text3(BSTR* outText) {
  return detail::GetTextField(m_texts[2], outText);
}
HRESULT MeridonServerMachineStatistics::put_Text3(BSTR text) {
  return detail::SetPlainText(m_texts[2], text);
}
HRESULT MeridonServerMachineStatistics::get_Text4(BSTR* outText) {
  return detail::GetTextField(m_texts[3], outText);
}
HRESULT MeridonServerMachineStatistics::put_Text4(BSTR text) {
  return detail::SetPlainText(m_texts[3], text);
}
HRESULT MeridonServerMachineStatistics::get_Flag(VARIANT_BOOL* outFlag) {
  return detail::GetValueField(m_flag, outFlag);
}
HRESULT MeridonServerMachineStatistics::put_Flag(VARIANT_BOOL flag) {
  // The flag is kept as given and not normalised: a caller that passes 1 reads back 1, not
  // VARIANT_TRUE, which is -1.
  m_flag = flag;
  return S_OK;
}
HRESULT MeridonServerMachineStatistics::get_Value1(LONG* outValue) {
  return detail::GetValueField(m_values[0], outValue);
}
HRESULT MeridonServerMachineStatistics::put_Value1(LONG value) {
  // No range is enforced, so negative numbers are stored as well.
  m_values[0] = value;
  return S_OK;
}
HRESULT MeridonServerMachineStatistics::get_Value2(LONG* outValue) {
  return detail::GetValueField(m_values[1], outValue);
}
HRESULT MeridonServerMachineStatistics::put_Value2(LONG value) {
  m_values[1] = value;
  return S_OK;
}
HRESULT MeridonServerMachineStatistics::get_Value3(LONG* outValue) {
  return detail::GetValueField(m_values[2], outValue);
}
HRESULT MeridonServerMachineStatistics::put_Value3(LONG value) {
  m_values[2] = value;
  return S_OK;
}
HRESULT MeridonServerMachineStatistics::get_Value4(LONG* outValue) {
  return detail::GetValueField(m_values[3], outValue);
}
HRESULT MeridonServerMachineStatistics::put_Value4(LONG value) {
  m_values[3] = value;
  return S_OK;
}
HRESULT MeridonServerMachineStatistics::get_Value5(LONG* outValue) {
  return detail::GetValueField(m_values[4], outValue);
}
HRESULT MeridonServerMachineStatistics::put_Value5(LONG value) {
  m_values[4] = value;
  return S_OK;
}
HRESULT MeridonServerMachineStatistics::get_Value6(LONG* outValue) {
  return detail::GetValueField(m_values[5], outValue);
}
HRESULT MeridonServerMachineStatistics::put_Value6(LONG value) {
  m_values[5] = value;
  return S_OK;
}
HRESULT MeridonServerMachineStatistics::get_Value7(LONG* outValue) {
  return detail::GetValueField(m_values[6], outValue);
}
HRESULT MeridonServerMachineStatistics::put_Value7(LONG value) {
  // Index 6 is the last of the seven slots; an eighth number would need a larger array in the
  // header.
  m_values[6] = value;
  return S_OK;
}

}  // namespace ltv
