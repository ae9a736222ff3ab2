// SafeArray: a locked view on the SAFEARRAY a VARIANT holds.
#pragma once

#include "platform/com/ComTypes.h"

namespace ltv {

// Locks the array of `source` (directly or by reference) for the view's lifetime; a VARIANT
// without an array gives count 0 and no data. The view never owns or clears the array, and
// the SAFEARRAY calls' failures are not reported.
class SafeArray {
 public:
  explicit SafeArray(const VARIANT& source);
  virtual ~SafeArray();
  SafeArray(const SafeArray&) = delete;
  SafeArray& operator=(const SafeArray&) = delete;

  // The element count of the first dimension.
  ULONG GetCount() const;
  // The element data, or NULL when there is no array or access fails; pair with UnaccessData.
  void* AccessData();
  void UnaccessData();

 private:
  SAFEARRAY* Array() const;

  VARIANT m_view;
  VARTYPE m_sourceType;
  void* m_fallbackData = nullptr;
  ULONG m_fallbackCount = 0;
};

}  // namespace ltv
