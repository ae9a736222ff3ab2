// MeridonServiceStatistics: the instance statistics of a service.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonServiceStatistics.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"

namespace ltv {

// A plain holder of the instance statistics of a service; it stores and hands out what it is given.
class MeridonServiceStatistics final
    : public ComObject<MeridonServiceStatistics, IMeridonServiceStatistics> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonServiceStatistics;

  // `outer` goes straight to ComObject; explicit keeps a bare IUnknown pointer from turning into
  // an object by conversion.
  explicit MeridonServiceStatistics(IUnknown* outer = nullptr) : ComObject(outer) {}

  // The flag does not gate the figures: their getters never look at it, so a figure reads the same
  // whichever way the flag is set.
  HRESULT get_IsStatisticsAvailable(VARIANT_BOOL* outIsStatisticsAvailable) override;
  HRESULT put_IsStatisticsAvailable(VARIANT_BOOL isStatisticsAvailable) override;
  HRESULT get_Busy(LONG* outBusy) override;
  HRESULT put_Busy(LONG busy) override;
  HRESULT get_Free(LONG* outFree) override;
  HRESULT put_Free(LONG free) override;
  HRESULT get_Initializing(LONG* outInitializing) override;
  HRESULT put_Initializing(LONG initializing) override;
  HRESULT get_NotCreated(LONG* outNotCreated) override;
  HRESULT put_NotCreated(LONG notCreated) override;
  HRESULT get_Max(LONG* outMax) override;
  HRESULT put_Max(LONG max) override;
  HRESULT get_Transactions(LONG* outTransactions) override;
  HRESULT put_Transactions(LONG transactions) override;
  HRESULT get_TotalBusyTime(LONG* outTotalBusyTime) override;
  HRESULT put_TotalBusyTime(LONG totalBusyTime) override;

 private:
  // Private, so outside code can neither delete the object nor place it on the stack; destruction
  // has to come through the base class's virtual destructor.
  ~MeridonServiceStatistics() override = default;

  // A new object reads as having no statistics, with its figures at 0, until the setters run.
  VARIANT_BOOL m_isStatisticsAvailable = VARIANT_FALSE;
  LONG m_busy = 0;
  LONG m_free = 0;
  LONG m_initializing = 0;
  LONG m_notCreated = 0;
  LONG m_max = 0;
  LONG m_transactions = 0;
  LONG m_totalBusyTime = 0;
};

}  // namespace ltv
