// MeridonIndexingStatus: the accessors.
#include "model/MeridonIndexingStatus.h"

#include "model/ModelHelpers.h"
#include "model/ValueFields.h"
#include "model/ValueLists.h"

namespace ltv {

// Each accessor works on one member of the object: text reads go through GetTextField and text
// writes through SetPlainText, whose result goes back to the caller, while number and flag reads
// go through GetValueField and their setters assign directly. No setter reads or changes another
// field, so callers may set the properties in any order. A running state, an item count and a next
// start time that contradict each other are therefore stored as given.
HRESULT MeridonIndexingStatus::get_NextFullIndexingStartTime(BSTR* outNextFullIndexingStartTime) {
  return detail::GetTextField(m_nextFullIndexingStartTime, outNextFullIndexingStartTime);
}
HRESULT MeridonIndexingStatus::put_NextFullIndexingStartTime(BSTR nextFullIndexingStartTime) {
  return detail::SetPlainText(m_nextFullIndexingStartTime, nextFullIndexingStartTime);
}
HRESULT MeridonIndexingStatus::get_NextIncrementalIndexingStartTime(
    BSTR* outNextIncrementalIndexingStartTime) {
  return detail::GetTextField(m_nextIncrementalIndexingStartTime,
                              outNextIncrementalIndexingStartTime);
}
HRESULT MeridonIndexingStatus::put_NextIncrementalIndexingStartTime(
    BSTR nextIncrementalIndexingStartTime) {
  return detail::SetPlainText(m_nextIncrementalIndexingStartTime, nextIncrementalIndexingStartTime);
}
HRESULT MeridonIndexingStatus::get_ItemsIndexed(LONG* outItemsIndexed) {
  return detail::GetValueField(m_itemsIndexed, outItemsIndexed);
}
// Takes any LONG, negatives included, so S_OK says nothing about whether the count is plausible.
HRESULT MeridonIndexingStatus::put_ItemsIndexed(LONG itemsIndexed) {
  m_itemsIndexed = itemsIndexed;
  return S_OK;
}
HRESULT MeridonIndexingStatus::get_TimeUsed(LONG* outTimeUsed) {
  return detail::GetValueField(m_timeUsed, outTimeUsed);
}
HRESULT MeridonIndexingStatus::put_TimeUsed(LONG timeUsed) {
  m_timeUsed = timeUsed;
  return S_OK;
}
HRESULT MeridonIndexingStatus::get_IsRunning(VARIANT_BOOL* outIsRunning) {
  return detail::GetValueField(m_isRunning, outIsRunning);
}
// The flag is kept exactly as passed. VARIANT_TRUE is -1, so a caller that passes 1 has 1 stored;
// test the value against VARIANT_FALSE rather than for equality with VARIANT_TRUE.
HRESULT MeridonIndexingStatus::put_IsRunning(VARIANT_BOOL isRunning) {
  m_isRunning = isRunning;
  return S_OK;
}
HRESULT MeridonIndexingStatus::get_IndexingType(LONG* outIndexingType) {
  return detail::GetValueField(m_indexingType, outIndexingType);
}
HRESULT MeridonIndexingStatus::put_IndexingType(LONG indexingType) {
  m_indexingType = indexingType;
  return S_OK;
}
HRESULT MeridonIndexingStatus::get_NextIndexingType(LONG* outNextIndexingType) {
  return detail::GetValueField(m_nextIndexingType, outNextIndexingType);
}
HRESULT MeridonIndexingStatus::put_NextIndexingType(LONG nextIndexingType) {
  m_nextIndexingType = nextIndexingType;
  return S_OK;
}

}  // namespace ltv
