// HashTable: the fixed-size chained hash table for String and thread-id keys.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "frame/Unknown.h"
#include "platform/com/ComTypes.h"
#include "platform/core/String.h"

namespace ltv {

namespace detail {

// How a key type is hashed and compared.
template <class K>
struct HashTableKey;

// Strings: the core library's string hash; compared exactly, code unit by code unit.
template <>
struct HashTableKey<platform::String> {
  static std::uint32_t Hash(const platform::String& key) { return platform::HashProc(key.c_str()); }
};

// Thread ids: the low four bits vary little between threads and are dropped.
template <>
struct HashTableKey<DWORD> {
  static std::uint32_t Hash(DWORD key) { return key >> 4; }
};

}  // namespace detail

// A table of keys (String or thread id) to small values (bool, 32-bit or pointer) with a bucket
// count fixed at construction. Each bucket's chain is sorted by ascending hash, so iteration
// visits buckets in order and, inside one, entries by hash. Memory comes from the library's
// allocation operator: running out throws CNewException.
template <class K, class V>
class HashTable {
  static_assert(std::is_same_v<K, platform::String> || std::is_same_v<K, DWORD>,
                "keys are Strings or thread ids");

  struct Entry {
    K key;
    V value;
    Entry* next;
    std::uint32_t hash;

    static void* operator new(std::size_t size) { return Unknown::operator new(size); }
    static void operator delete(void* block) noexcept { Unknown::operator delete(block); }
  };

 public:
  static constexpr UINT kDefaultBucketCount = 17;

  // Where an iteration stands: a bucket and an entry of it; {-1, NULL} past the end.
  struct Position {
    LONG bucket = -1;
    const void* entry = nullptr;
    bool AtEnd() const { return entry == nullptr; }
  };

  // An empty table; a bucket count of 0 is taken as 1.
  explicit HashTable(UINT bucketCount = kDefaultBucketCount)
      : m_bucketCount(bucketCount ? bucketCount : 1) {
    const std::size_t bytes = sizeof(Entry*) * m_bucketCount;
    m_buckets = static_cast<Entry**>(Unknown::operator new(bytes));
    std::memset(static_cast<void*>(m_buckets), 0, bytes);
  }
  ~HashTable() {
    RemoveAll();
    Unknown::operator delete(m_buckets);
  }
  HashTable(const HashTable&) = delete;
  HashTable& operator=(const HashTable&) = delete;

  UINT BucketCount() const { return m_bucketCount; }
  UINT Count() const { return m_entryCount; }

  // True and the value when the key is present; false (value untouched) otherwise.
  bool Lookup(const K& key, V& outValue) const {
    const std::uint32_t hash = detail::HashTableKey<K>::Hash(key);
    Entry* predecessor = nullptr;
    Entry* entry = Find(key, hash, predecessor);
    if (!entry) return false;
    outValue = entry->value;
    return true;
  }

  // Replaces the value of a present key (1) or adds a new entry (0).
  int SetAt(const K& key, V value) {
    const std::uint32_t hash = detail::HashTableKey<K>::Hash(key);
    Entry* predecessor = nullptr;
    if (Entry* entry = Find(key, hash, predecessor)) {
      entry->value = value;
      return 1;
    }
    Entry*& head = m_buckets[hash % m_bucketCount];
    Entry* entry = new Entry{key, value, nullptr, hash};
    // After the last entry whose hash is not higher; a head of equal hash is displaced.
    if (!predecessor || (predecessor == head && predecessor->hash == hash)) {
      entry->next = head;
      head = entry;
    } else {
      entry->next = predecessor->next;
      predecessor->next = entry;
    }
    ++m_entryCount;
    return 0;
  }

  // Removes the key's entry (1); 0 when it is absent.
  int RemoveKey(const K& key) {
    const std::uint32_t hash = detail::HashTableKey<K>::Hash(key);
    Entry* predecessor = nullptr;
    Entry* entry = Find(key, hash, predecessor);
    if (!entry) return 0;
    (predecessor ? predecessor->next : m_buckets[hash % m_bucketCount]) = entry->next;
    delete entry;
    --m_entryCount;
    return 1;
  }

  void RemoveAll() {
    for (UINT i = 0; i < m_bucketCount; ++i) {
      Entry* entry = std::exchange(m_buckets[i], nullptr);
      while (entry) delete std::exchange(entry, entry->next);
    }
    m_entryCount = 0;
  }

  // The first entry of the lowest non-empty bucket; the end position for an empty table.
  Position GetStartPosition() const { return FirstFrom(0); }

  // Reads the entry at `position` and advances it; nothing happens at the end position.
  void GetNextAssoc(Position& position, K& outKey, V& outValue) const {
    if (position.AtEnd()) return;
    const Entry* entry = static_cast<const Entry*>(position.entry);
    outKey = entry->key;
    outValue = entry->value;
    if (entry->next) {
      position.entry = entry->next;
    } else {
      position = FirstFrom(static_cast<UINT>(position.bucket) + 1);
    }
  }

 private:
  // The key's entry, or NULL; `outPredecessor` is the last entry passed on the way.
  Entry* Find(const K& key, std::uint32_t hash, Entry*& outPredecessor) const {
    outPredecessor = nullptr;
    for (Entry* entry = m_buckets[hash % m_bucketCount]; entry; entry = entry->next) {
      if (entry->hash > hash) break;
      if (entry->hash == hash && entry->key == key) return entry;
      outPredecessor = entry;
    }
    return nullptr;
  }

  Position FirstFrom(UINT bucket) const {
    for (; bucket < m_bucketCount; ++bucket) {
      if (m_buckets[bucket]) return Position{static_cast<LONG>(bucket), m_buckets[bucket]};
    }
    return Position{};
  }

  UINT m_bucketCount;
  UINT m_entryCount = 0;
  Entry** m_buckets;
};

}  // namespace ltv
