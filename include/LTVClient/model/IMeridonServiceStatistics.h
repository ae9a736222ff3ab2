// IMeridonServiceStatistics: the instance statistics of a service.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Getters give E_POINTER for a NULL out-pointer; a new object holds false and zeros.
inline constexpr IID IID_IMeridonServiceStatistics = {
    0x2B767789, 0x4AD2, 0x4390, {0xB3, 0x57, 0x8F, 0x0C, 0x32, 0x12, 0x3C, 0x6F}};
// Each getter is paired with its setter, and the declaration order fixes the vtable: after the
// three IUnknown slots the pairs fill slots 3 to 18. A method inserted or moved here shifts the
// later ones for callers already built, so additions belong in a new interface with its own IID.
struct IMeridonServiceStatistics : IUnknown {
  using BaseInterface = IUnknown;
  // VARIANT_TRUE is -1, not 1, so test the result against VARIANT_FALSE rather than comparing it
  // with 1.
  virtual HRESULT get_IsStatisticsAvailable(VARIANT_BOOL* outIsStatisticsAvailable) = 0;
  virtual HRESULT put_IsStatisticsAvailable(VARIANT_BOOL isStatisticsAvailable) = 0;
  virtual HRESULT get_Busy(LONG* outBusy) = 0;
  virtual HRESULT put_Busy(LONG busy) = 0;
  virtual HRESULT get_Free(LONG* outFree) = 0;
  virtual HRESULT put_Free(LONG free) = 0;
  virtual HRESULT get_Initializing(LONG* outInitializing) = 0;
  virtual HRESULT put_Initializing(LONG initializing) = 0;
  virtual HRESULT get_NotCreated(LONG* outNotCreated) = 0;
  virtual HRESULT put_NotCreated(LONG notCreated) = 0;
  virtual HRESULT get_Max(LONG* outMax) = 0;
  virtual HRESULT put_Max(LONG max) = 0;
  virtual HRESULT get_Transactions(LONG* outTransactions) = 0;
  virtual HRESULT put_Transactions(LONG transactions) = 0;
  virtual HRESULT get_TotalBusyTime(LONG* outTotalBusyTime) = 0;
  virtual HRESULT put_TotalBusyTime(LONG totalBusyTime) = 0;
};
template <>
constexpr const IID& IidOf<IMeridonServiceStatistics>() {
  return IID_IMeridonServiceStatistics;
}
