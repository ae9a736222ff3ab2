// ScopedRequestTimeout: reading, raising and restoring the time-out.
#include "frame/ScopedRequestTimeout.h"

namespace ltv {

ScopedRequestTimeout::ScopedRequestTimeout(IUnknown* requester, LONG seconds) noexcept {
  m_requestTimeout = TryAs<IRequestTimeout>(requester);
  if (!m_requestTimeout) return;
  // A failed read keeps the connection's default: the requester may have written anything.
  LONG current = kDefaultSeconds;
  if (SUCCEEDED(m_requestTimeout->get_Timeout(&current))) m_saved = current;
  // Putting back what get_Timeout read would pin the properties' time-out of this moment.
  ComPtr<IRequestTimeoutOverride> own = TryAs<IRequestTimeoutOverride>(requester);
  LONG held = 0;
  if (own && SUCCEEDED(own->get_TimeoutOverride(&held)) && held == 0) {
    m_clearOnRestore = std::move(own);
  }
  if (m_saved != seconds) {
    m_requestTimeout->put_Timeout(seconds);
    m_changed = true;
  }
}

ScopedRequestTimeout::~ScopedRequestTimeout() {
  if (!m_requestTimeout || !m_changed) return;
  if (m_clearOnRestore) {
    m_clearOnRestore->ClearTimeoutOverride();
  } else {
    m_requestTimeout->put_Timeout(m_saved);
  }
}

}  // namespace ltv
