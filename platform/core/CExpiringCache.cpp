// CExpiringCache: a small list of VARIANT copies, oldest first.
#include "platform/core/CExpiringCache.h"

#include <chrono>

#include "platform/com/ComApi.h"

namespace ltv::platform {

// Owns its VARIANT from construction to destruction. Copying is barred because two entries with
// the same bits would both release one resource.
struct CExpiringCache::Entry {
  Entry() { VariantInit(&value); }
  ~Entry() { VariantClear(&value); }
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;

  String key;
  VARIANT value;
  LONGLONG added = 0;
};

static LONGLONG SteadySeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

CExpiringCache::CExpiringCache() : CExpiringCache(&SteadySeconds, kDefaultCapacity) {}

// An empty clock falls back to SteadySeconds. A capacity of 0 becomes 1, so that AddItem does not
// evict the entry it just added.
CExpiringCache::CExpiringCache(Clock clock, std::size_t capacity)
    : m_clock(clock ? std::move(clock) : Clock(&SteadySeconds)),
      m_capacity(capacity == 0 ? 1 : capacity) {}

// Defined here because destroying the list needs the complete Entry, which the header only
// declares.
CExpiringCache::~CExpiringCache() = default;

HRESULT CExpiringCache::AddItem(const VARIANT& value, const char16_t* key) try {
  if (!key) return E_INVALIDARG;
  // Built in a private list before locking; splice then moves the node without allocating, so a
  // failed copy or allocation leaves the cache unchanged.
  std::list<Entry> fresh;
  Entry& entry = fresh.emplace_back();
  const HRESULT hr = VariantCopy(&entry.value, &value);
  if (FAILED(hr)) return hr;
  entry.key = key;
  entry.added = m_clock();
  std::lock_guard guard(m_lock);
  m_entries.remove_if([&](const Entry& e) { return e.key == entry.key; });
  m_entries.splice(m_entries.end(), fresh);
  while (m_entries.size() > m_capacity) m_entries.pop_front();
  return S_OK;
} catch (...) {
  return E_OUTOFMEMORY;
}

HRESULT CExpiringCache::GetItem(const char16_t* key, bool* outFound, LONG maxAgeSeconds,
                                VARIANT* outValue) {
  if (!outFound || !outValue) return E_POINTER;
  *outFound = false;
  // Overwrites without clearing, so the caller must pass a variant that owns nothing.
  VariantInit(outValue);
  if (!key) return E_INVALIDARG;
  const LONGLONG now = m_clock();
  std::lock_guard guard(m_lock);
  for (const Entry& entry : m_entries) {
    if (entry.key != key) continue;
    // With a limit of 10, an entry added at 100 is found at 110 but not at 111. Expired entries
    // stay in the list.
    if (maxAgeSeconds >= 0 && now - entry.added > maxAgeSeconds) return S_OK;
    const HRESULT hr = VariantCopy(outValue, &entry.value);
    if (FAILED(hr)) return hr;
    *outFound = true;
    return S_OK;
  }
  return S_OK;
}

std::size_t CExpiringCache::Count() const {
  std::lock_guard guard(m_lock);
  return m_entries.size();
}

}  // namespace ltv::platform
