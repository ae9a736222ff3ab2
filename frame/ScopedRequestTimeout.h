// ScopedRequestTimeout: raises a requester's time-out for one scope and puts it back.
#pragma once

#include "frame/ComPtr.h"
#include "platform/com/ComTypes.h"
#include "platform/http/IRequestTimeout.h"
#include "platform/http/IRequestTimeoutOverride.h"

namespace ltv {

// Sets the time-out of `requester` to `seconds` for the guard's lifetime and restores the value
// it read (60 when the read failed). A requester that held no time-out of its own (it followed
// HTTPTIMEOUT of its properties) is left holding none, so it follows them again. A requester
// without IRequestTimeout is left alone. Never fails, never throws.
class ScopedRequestTimeout {
 public:
  static constexpr LONG kDefaultSeconds = 60;

  ScopedRequestTimeout(IUnknown* requester, LONG seconds) noexcept;
  ~ScopedRequestTimeout();
  ScopedRequestTimeout(const ScopedRequestTimeout&) = delete;
  ScopedRequestTimeout& operator=(const ScopedRequestTimeout&) = delete;

 private:
  ComPtr<IRequestTimeout> m_requestTimeout;
  // Set when the requester held no time-out of its own: the restore clears the one put.
  ComPtr<IRequestTimeoutOverride> m_clearOnRestore;
  LONG m_saved = kDefaultSeconds;
  bool m_changed = false;
};

}  // namespace ltv
