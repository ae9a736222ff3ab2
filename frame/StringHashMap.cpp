// StringHashMap: hashing, sorted chains and growth through the prime table.
#include "frame/StringHashMap.h"

#include <cmath>
#include <iterator>
#include <new>

namespace ltv {

namespace {

// Each roughly twice the one before.
constexpr UINT kPrimes[] = {3,        7,         11,        23,        47,        97,
                            193,      383,       769,       1531,      3067,      6143,
                            12281,    24571,     49157,     98299,     196613,    393209,
                            786433,   1572869,   3145721,   6291449,   12582917,  25165813,
                            50331653, 100663291, 201326611, 402653189, 805306357, 1610612741};
// Rehash grows only while `m_primeIndex + 1` is below this count, so the last prime is the largest
// table the map can reach.
constexpr UINT kPrimeCount = static_cast<UINT>(std::size(kPrimes));

}  // namespace

// One link of a bucket's chain. Chains are kept in ascending order of `hash`, which lets FindEntry
// stop early; the stored hash also lets Rehash move an entry without reading its key.
struct StringHashMap::Entry {
  platform::String key;
  Value value;
  Entry* next;
  std::uint32_t hash;
};

// The entry count at which the table grows: 11 buckets at a load factor of 0.75 give 8.25, cut to
// 8.
static UINT ThresholdFor(UINT bucketCount, double loadFactor) {
  const double threshold = std::trunc(bucketCount * loadFactor);
  // Written as a negation so that NaN ends here too, not only zero and negative products.
  if (!(threshold > 0)) return 0;
  // A double beyond the range of UINT has no defined conversion, so the threshold is capped first.
  if (threshold >= 4294967295.0) return 4294967295u;
  return static_cast<UINT>(threshold);
}

StringHashMap::StringHashMap(int capacity, bool autoGrow, double loadFactor)
    : m_autoGrow(autoGrow), m_loadFactor(loadFactor) {
  // Capacity 10 at load factor 0.75 gives 13.33, cut to 13; the first prime not below it is 23,
  // and the threshold becomes 17. A load factor of 0 would divide by zero, so the capacity itself
  // is the target.
  const double target =
      loadFactor == 0 ? static_cast<double>(capacity) : std::trunc(capacity / loadFactor);
  // Stands when no prime reaches the target: the largest table is used.
  m_primeIndex = kPrimeCount - 1;
  for (UINT i = 0; i < kPrimeCount; ++i) {
    if (static_cast<double>(kPrimes[i]) >= target) {
      m_primeIndex = i;
      break;
    }
  }
  m_bucketCount = kPrimes[m_primeIndex];
  m_growThreshold = ThresholdFor(m_bucketCount, m_loadFactor);
  // The trailing parentheses set every bucket to NULL, which is what marks an empty chain.
  m_buckets = new Entry*[m_bucketCount]();
}

StringHashMap::~StringHashMap() {
  RemoveAll();
  delete[] m_buckets;
}

std::uint32_t StringHashMap::Hash(const OLECHAR* key) {
  std::uint32_t h = 0;
  if (key) {
    for (; *key; ++key) h = h * 37u + static_cast<std::uint32_t>(*key);
  }
  return h;
}

// Searches one chain for the key. On a miss `outEntry` is the first entry with a larger hash, or
// NULL, and `outPredecessor` the entry before it, or NULL at the head: exactly the gap where SetAt
// links a new entry without breaking the order.
bool StringHashMap::FindEntry(const OLECHAR* key, std::uint32_t hash, UINT bucket, Entry*& outEntry,
                              Entry*& outPredecessor) const {
  const std::u16string_view wanted(key ? key : u"");
  outPredecessor = nullptr;
  Entry* entry = m_buckets[bucket];
  while (entry && entry->hash < hash) {
    outPredecessor = entry;
    entry = entry->next;
  }
  // Different keys can share a hash: "AZ" gives 65 * 37 + 90 = 2495 and "B5" gives 66 * 37 + 53 =
  // 2495. Only the text comparison tells them apart.
  while (entry && entry->hash == hash) {
    if (std::u16string_view(entry->key) == wanted) {
      outEntry = entry;
      return true;
    }
    outPredecessor = entry;
    entry = entry->next;
  }
  outEntry = entry;
  return false;
}

bool StringHashMap::Lookup(const OLECHAR* key, Value& outValue) const {
  const std::uint32_t hash = Hash(key);
  Entry* entry = nullptr;
  Entry* predecessor = nullptr;
  if (!FindEntry(key, hash, hash % m_bucketCount, entry, predecessor)) return false;
  outValue = entry->value;
  return true;
}

int StringHashMap::SetAt(const OLECHAR* key, Value value, HRESULT* outResult) {
  if (outResult) *outResult = S_OK;
  const std::uint32_t hash = Hash(key);
  const UINT bucket = hash % m_bucketCount;
  Entry* found = nullptr;
  Entry* predecessor = nullptr;
  if (FindEntry(key, hash, bucket, found, predecessor)) {
    // Only the pointer is overwritten; whatever the old value pointed to stays the owner's to
    // free.
    found->value = value;
    return 1;
  }
  Entry* entry = nullptr;
  try {
    entry = new Entry{platform::String(key), value, nullptr, hash};
  } catch (const std::bad_alloc&) {
    if (outResult) *outResult = E_OUTOFMEMORY;
    return 0;
  }
  // The count is raised only after this succeeds, so the growth test sees the entries without the
  // new one: at threshold 8 the ninth entry makes the table grow.
  const HRESULT hr = LinkEntry(bucket, predecessor, found, entry);
  if (FAILED(hr)) {
    // LinkEntry has already unlinked the entry on failure, so no chain still points to it.
    delete entry;
    if (outResult) *outResult = hr;
    return 0;
  }
  ++m_entryCount;
  return 0;
}

HRESULT StringHashMap::LinkEntry(UINT bucket, Entry* predecessor, Entry* next, Entry* entry) {
  entry->next = next;
  (predecessor ? predecessor->next : m_buckets[bucket]) = entry;
  if (m_autoGrow && m_entryCount >= m_growThreshold) {
    const HRESULT hr = Rehash();
    if (FAILED(hr)) {
      // The table could not grow: the new entry is taken out again, so the map is unchanged.
      (predecessor ? predecessor->next : m_buckets[bucket]) = next;
      return hr;
    }
  }
  return S_OK;
}

HRESULT StringHashMap::Rehash() {
  // Past the last prime the table keeps its size and the chains grow instead.
  if (m_primeIndex + 1 >= kPrimeCount) return S_OK;
  const bool autoGrow = m_autoGrow;
  m_autoGrow = false;
  const UINT bucketCount = kPrimes[m_primeIndex + 1];
  // Allocated before any chain is touched, so a failure leaves the old table whole and LinkEntry
  // can undo its insertion with the same predecessor.
  Entry** buckets = new (std::nothrow) Entry*[bucketCount]();
  if (!buckets) {
    m_autoGrow = autoGrow;
    return E_OUTOFMEMORY;
  }
  for (UINT i = 0; i < m_bucketCount; ++i) {
    Entry* entry = m_buckets[i];
    while (entry) {
      // Read before `entry->next` is overwritten, or the rest of the old chain would be lost.
      Entry* following = entry->next;
      // Before the entries of the same hash already in the new chain.
      Entry** link = &buckets[entry->hash % bucketCount];
      while (*link && (*link)->hash < entry->hash) link = &(*link)->next;
      entry->next = *link;
      *link = entry;
      entry = following;
    }
  }
  delete[] m_buckets;
  m_buckets = buckets;
  ++m_primeIndex;
  m_bucketCount = bucketCount;
  m_growThreshold = ThresholdFor(m_bucketCount, m_loadFactor);
  m_autoGrow = true;
  return S_OK;
}

// Frees the entries but not what their values point to. The bucket table stays allocated and
// usable; the destructor deletes it afterwards.
void StringHashMap::RemoveAll() {
  for (UINT i = 0; i < m_bucketCount; ++i) {
    Entry* entry = m_buckets[i];
    m_buckets[i] = nullptr;
    while (entry) {
      Entry* following = entry->next;
      delete entry;
      entry = following;
    }
  }
  m_entryCount = 0;
}

// Finds the first non-empty bucket at or after `bucket`; an index past the table gives the end
// position.
StringHashMap::Position StringHashMap::FirstFrom(UINT bucket) const {
  for (; bucket < m_bucketCount; ++bucket) {
    if (m_buckets[bucket]) return Position{static_cast<LONG>(bucket), m_buckets[bucket]};
  }
  return Position{};
}

StringHashMap::Position StringHashMap::GetStartPosition() const { return FirstFrom(0); }

bool StringHashMap::GetNextAssoc(Position& position, platform::String& outKey,
                                 Value& outValue) const {
  if (position.AtEnd()) return false;
  const Entry* entry = static_cast<const Entry*>(position.entry);
  outKey = entry->key;
  outValue = entry->value;
  // The position holds a raw entry pointer and a bucket index, so RemoveAll or a growing SetAt
  // between two calls makes it stale.
  position = entry->next ? Position{position.bucket, entry->next}
                         : FirstFrom(static_cast<UINT>(position.bucket) + 1);
  return true;
}

}  // namespace ltv
