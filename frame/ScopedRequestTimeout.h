// ScopedRequestTimeout: raises a requester's time-out for one scope and puts it back.
#pragma once

#include "frame/ComPtr.h"
#include "platform/com/ComTypes.h"
#include "platform/http/IRequestTimeout.h"

namespace ltv {

// Sets the time-out of `requester` to `seconds` for the guard's lifetime and restores the value
// it read (60 when the read failed). A requester without IRequestTimeout is left alone. Never
// fails, never throws.
class ScopedRequestTimeout {
 public:
  static constexpr LONG kDefaultSeconds = 60;

  ScopedRequestTimeout(IUnknown* requester, LONG seconds) noexcept;
  ~ScopedRequestTimeout();
  ScopedRequestTimeout(const ScopedRequestTimeout&) = delete;
  ScopedRequestTimeout& operator=(const ScopedRequestTimeout&) = delete;

 private:
  ComPtr<IRequestTimeout> m_requestTimeout;
  LONG m_saved = kDefaultSeconds;
  bool m_changed = false;
};

}  // namespace ltv
