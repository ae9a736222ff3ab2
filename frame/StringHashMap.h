// StringHashMap: the growable String-keyed map with a prime bucket table and a load factor.
#pragma once

#include <cstdint>

#include "platform/com/ComTypes.h"
#include "platform/core/String.h"

namespace ltv {

// A map from Strings (compared exactly) to pointer-sized values the owner manages itself. The
// bucket table takes its sizes from a fixed list of primes and, with auto-grow on, moves to the
// next one when the entries reach the load factor. Nothing throws once the map is built: an
// allocation that fails comes back as E_OUTOFMEMORY.
class StringHashMap {
 public:
  using Value = void*;

  // Where an iteration stands: a bucket and an entry of it; {-1, NULL} past the end.
  struct Position {
    LONG bucket = -1;
    const void* entry = nullptr;
    bool AtEnd() const { return entry == nullptr; }
  };

  // The smallest prime table for `capacity` entries at `loadFactor` (0: capacity buckets).
  // Throws std::bad_alloc when the bucket table cannot be allocated.
  StringHashMap(int capacity, bool autoGrow, double loadFactor);
  ~StringHashMap();
  StringHashMap(const StringHashMap&) = delete;
  StringHashMap& operator=(const StringHashMap&) = delete;

  // The map's hash of a key: h * 37 + c over the code units, wrapping at 32 bits.
  static std::uint32_t Hash(const OLECHAR* key);

  UINT BucketCount() const { return m_bucketCount; }
  UINT Count() const { return m_entryCount; }
  UINT GrowThreshold() const { return m_growThreshold; }

  bool Lookup(const OLECHAR* key, Value& outValue) const;
  // 1 when the key was present and its value replaced; 0 when a new entry was added or adding
  // failed. `outResult` (may be NULL) receives S_OK or E_OUTOFMEMORY; on failure the map is
  // as it was before the call.
  int SetAt(const OLECHAR* key, Value value, HRESULT* outResult);
  // Removes every entry; the bucket count stays.
  void RemoveAll();

  Position GetStartPosition() const;
  // False at the end position; otherwise reads the entry at `position`, advances it and
  // returns true.
  bool GetNextAssoc(Position& position, platform::String& outKey, Value& outValue) const;

 private:
  struct Entry;

  bool FindEntry(const OLECHAR* key, std::uint32_t hash, UINT bucket, Entry*& outEntry,
                 Entry*& outPredecessor) const;
  HRESULT LinkEntry(UINT bucket, Entry* predecessor, Entry* next, Entry* entry);
  HRESULT Rehash();
  Position FirstFrom(UINT bucket) const;

  UINT m_primeIndex = 0;
  UINT m_bucketCount = 0;
  UINT m_entryCount = 0;
  Entry** m_buckets = nullptr;
  bool m_autoGrow;
  UINT m_growThreshold = 0;
  double m_loadFactor;
};

}  // namespace ltv
