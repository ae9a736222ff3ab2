// CExpiringCache: VARIANT values by text key that expire with age.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

#include "platform/com/ComTypes.h"
#include "platform/core/String.h"

namespace ltv::platform {

// A cache of VARIANT copies under exact text keys. Adding under a key that is held replaces the
// entry (and restarts its age); beyond the capacity the oldest entry goes. Time comes from the
// clock given at construction (seconds), so tests can move it.
class LTV_PLATFORM_API CExpiringCache {
 public:
  using Clock = std::function<LONGLONG()>;
  static constexpr std::size_t kDefaultCapacity = 1024;

  // A cache on the monotonic system clock.
  CExpiringCache();
  CExpiringCache(Clock clock, std::size_t capacity);
  ~CExpiringCache();
  CExpiringCache(const CExpiringCache&) = delete;
  CExpiringCache& operator=(const CExpiringCache&) = delete;

  // Stores a copy of `value` under `key`; E_INVALIDARG for a NULL key.
  HRESULT AddItem(const VARIANT& value, const char16_t* key);
  // A copy of the value under `key` when it was added at most `maxAgeSeconds` ago (-1: any
  // age); *outFound says whether one was found, and *outValue is VT_EMPTY when not.
  HRESULT GetItem(const char16_t* key, bool* outFound, LONG maxAgeSeconds, VARIANT* outValue);
  std::size_t Count() const;

 private:
  struct Entry;
  Clock m_clock;
  std::size_t m_capacity;
  mutable std::mutex m_lock;
  std::list<Entry> m_entries;  // oldest first
};

}  // namespace ltv::platform
