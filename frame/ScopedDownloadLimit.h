// ScopedDownloadLimit: caps a requester's downloads for one scope and puts the old cap back.
#pragma once

#include "frame/ComPtr.h"
#include "platform/com/ComTypes.h"
#include "platform/http/IDownloadLimit.h"

namespace ltv {

// The cap the site's and the portal's small documents (metadata, settings, schemes) keep to.
inline constexpr LONG kSmallDocumentDownloadLimit = 16 * 1024 * 1024;

// Sets the download limit of `requester` to `bytes` for the guard's lifetime and restores the
// value it read. A requester without IDownloadLimit is left alone. Never fails, never throws.
class ScopedDownloadLimit {
 public:
  ScopedDownloadLimit(IUnknown* requester, LONG bytes) noexcept {
    m_limit = TryAs<IDownloadLimit>(requester);
    if (!m_limit) return;
    if (FAILED(m_limit->get_DownloadLimit(&m_saved))) m_saved = 0;
    m_changed = SUCCEEDED(m_limit->put_DownloadLimit(bytes));
  }
  ~ScopedDownloadLimit() {
    if (m_changed) m_limit->put_DownloadLimit(m_saved);
  }
  ScopedDownloadLimit(const ScopedDownloadLimit&) = delete;
  ScopedDownloadLimit& operator=(const ScopedDownloadLimit&) = delete;

 private:
  ComPtr<IDownloadLimit> m_limit;
  LONG m_saved = 0;
  bool m_changed = false;
};

}  // namespace ltv
