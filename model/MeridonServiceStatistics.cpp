// MeridonServiceStatistics: the accessors.
#include "model/MeridonServiceStatistics.h"

#include "model/ModelHelpers.h"
#include "model/ValueFields.h"
#include "model/ValueLists.h"

namespace ltv {

// Moves one flag and a set of LONG figures in and out of plain fields. The getters go through
// GetValueField, which answers E_POINTER for a NULL out-pointer and otherwise copies the field;
// the setters overwrite their own field and return S_OK. No setter touches another field, so the
// figures agree with each other only as far as the caller makes them.
HRESULT MeridonServiceStatistics::get_IsStatisticsAvailable(
    VARIANT_BOOL* outIsStatisticsAvailable) {
  return detail::GetValueField(m_isStatisticsAvailable, outIsStatisticsAvailable);
}
HRESULT MeridonServiceStatistics::put_IsStatisticsAvailable(VARIANT_BOOL isStatisticsAvailable) {
  // Stored as given, not normalised: a caller that puts 1 reads back 1, not VARIANT_TRUE (-1).
  m_isStatisticsAvailable = isStatisticsAvailable;
  return S_OK;
}
HRESULT MeridonServiceStatistics::get_Busy(LONG* outBusy) {
  return detail::GetValueField(m_busy, outBusy);
}
HRESULT MeridonServiceStatistics::put_Busy(LONG busy) {
  // There is no range check: put_Busy(-1) succeeds, and get_Busy then gives -1.
  m_busy = busy;
  return S_OK;
}
HRESULT MeridonServiceStatistics::get_Free(LONG* outFree) {
  return detail::GetValueField(m_free, outFree);
}
HRESULT MeridonServiceStatistics::put_Free(LONG free) {
  m_free = free;
  return S_OK;
}
HRESULT MeridonServiceStatistics::get_Initializing(LONG* outInitializing) {
  return detail::GetValueField(m_initializing, outInitializing);
}
HRESULT MeridonServiceStatistics::put_Initializing(LONG initializing) {
  m_initializing = initializing;
  return S_OK;
}
HRESULT MeridonServiceStatistics::get_NotCreated(LONG* outNotCreated) {
  return detail::GetValueField(m_notCreated, outNotCreated);
}
HRESULT MeridonServiceStatistics::put_NotCreated(LONG notCreated) {
  m_notCreated = notCreated;
  return S_OK;
}
HRESULT MeridonServiceStatistics::get_Max(LONG* outMax) {
  return detail::GetValueField(m_max, outMax);
}
HRESULT MeridonServiceStatistics::put_Max(LONG max) {
  // Not compared with the other figures: with m_busy at 5, putting 3 here succeeds and m_busy
  // stays 5.
  m_max = max;
  return S_OK;
}
HRESULT MeridonServiceStatistics::get_Transactions(LONG* outTransactions) {
  return detail::GetValueField(m_transactions, outTransactions);
}
HRESULT MeridonServiceStatistics::put_Transactions(LONG transactions) {
  m_transactions = transactions;
  return S_OK;
}
HRESULT MeridonServiceStatistics::get_TotalBusyTime(LONG* outTotalBusyTime) {
  return detail::GetValueField(m_totalBusyTime, outTotalBusyTime);
}
HRESULT MeridonServiceStatistics::put_TotalBusyTime(LONG totalBusyTime) {
  // Replaces the total, does not add to it: putting 40 and then 10 leaves 10.
  m_totalBusyTime = totalBusyTime;
  return S_OK;
}

}  // namespace ltv
