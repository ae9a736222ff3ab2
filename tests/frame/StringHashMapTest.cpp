// Tests of StringHashMap: its hash, the prime table, growth, equal hashes and iteration.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "frame/StringHashMap.h"
#include "platform/core/String.h"

namespace ltv {
namespace {

using platform::String;

// Makes a distinct pointer value out of a small number; the tests compare these values and never
// dereference them.
void* Tag(std::uintptr_t n) { return reinterpret_cast<void*>(n); }

// Each step multiplies the running hash by 37 and adds the next character: 97 * 37 + 98 = 3687,
// then 3687 * 37 + 99 = 136518. A null key hashes like an empty one.
TEST(StringHashMap, HashesByThirtySeven) {
  EXPECT_EQ(StringHashMap::Hash(u"abc"), 136518u);
  EXPECT_EQ(StringHashMap::Hash(u""), 0u);
  EXPECT_EQ(StringHashMap::Hash(nullptr), 0u);
}

struct SizeCase {
  int capacity;
  double loadFactor;
  UINT buckets;
  UINT threshold;
};

// The threshold is buckets times load factor with the fraction cut off: 383 * 0.5 = 191.5 gives
// 191. At 0.5, a capacity of 100 needs at least 200 buckets. A load factor of 0 sizes by the
// capacity alone and leaves the threshold at 0.
TEST(StringHashMap, PicksTheFirstLargeEnoughPrime) {
  const SizeCase cases[] = {
      {0, 0.667, 3, 2}, {100, 0.5, 383, 191}, {10, 0, 11, 0}, {3, 0, 3, 0}, {4, 1.0, 7, 7}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.capacity << " at " << c.loadFactor);
    StringHashMap map(c.capacity, true, c.loadFactor);
    EXPECT_EQ(map.BucketCount(), c.buckets);
    EXPECT_EQ(map.GrowThreshold(), c.threshold);
  }
}

// The map grows when the count passes the threshold, not when it reaches it: 3 buckets hold 2
// keys, 7 hold 4, 11 hold 7 and 23 hold 15, so keys 3, 5, 8 and 16 trigger growth.
TEST(StringHashMap, GrowsThroughThePrimesAndKeepsEveryKey) {
  StringHashMap map(0, true, 0.667);
  // The bucket count after the n-th new key.
  const std::vector<UINT> expected = {3, 3, 7, 7, 11, 11, 11, 23, 23, 23, 23, 23, 23, 23, 23, 47};
  std::vector<String> keys;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i + 1);
    keys.push_back(String::Format(u"type%d", static_cast<int>(i)));
    HRESULT hr = E_FAIL;
    // SetAt returns 0 for a new key and 1 for a replaced one.
    EXPECT_EQ(map.SetAt(keys.back().c_str(), Tag(i + 1), &hr), 0);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(map.BucketCount(), expected[i]);
    EXPECT_EQ(map.Count(), i + 1);
    // Looking up all earlier keys after each insertion ties a key lost while rehashing to the
    // growth step that lost it.
    for (std::size_t k = 0; k < keys.size(); ++k) {
      void* value = nullptr;
      ASSERT_TRUE(map.Lookup(keys[k].c_str(), value)) << k;
      EXPECT_EQ(value, Tag(k + 1));
    }
  }
}

TEST(StringHashMap, WithoutAutoGrowKeepsItsBuckets) {
  StringHashMap map(0, false, 0.667);
  for (int i = 0; i < 20; ++i) map.SetAt(String::Format(u"k%d", i).c_str(), Tag(1), nullptr);
  EXPECT_EQ(map.BucketCount(), 3u);
  EXPECT_EQ(map.Count(), 20u);
}

TEST(StringHashMap, SetAtReplacesAPresentKey) {
  StringHashMap map(0, true, 0.667);
  map.SetAt(u"abc", Tag(1), nullptr);
  HRESULT hr = E_FAIL;
  EXPECT_EQ(map.SetAt(u"abc", Tag(2), &hr), 1);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(map.Count(), 1u);
  void* value = nullptr;
  ASSERT_TRUE(map.Lookup(u"abc", value));
  EXPECT_EQ(value, Tag(2));
  EXPECT_FALSE(map.Lookup(u"ABC", value));
}

// Both keys hash to 3687, so they also share a bucket, and only comparing the key text can tell
// them apart.
TEST(StringHashMap, KeepsKeysOfEqualHash) {
  // 'a' * 37 + 'b' == '`' * 37 + U+0087.
  const OLECHAR other[] = {u'`', u'\u0087', 0};
  ASSERT_EQ(StringHashMap::Hash(u"ab"), StringHashMap::Hash(other));
  StringHashMap map(0, true, 0.667);
  map.SetAt(u"ab", Tag(1), nullptr);
  map.SetAt(other, Tag(2), nullptr);
  EXPECT_EQ(map.Count(), 2u);
  void* value = nullptr;
  ASSERT_TRUE(map.Lookup(u"ab", value));
  EXPECT_EQ(value, Tag(1));
  ASSERT_TRUE(map.Lookup(other, value));
  EXPECT_EQ(value, Tag(2));
}

TEST(StringHashMap, IteratesByBucketThenHash) {
  StringHashMap map(0, true, 0.667);
  std::vector<String> keys;
  for (int i = 0; i < 40; ++i) {
    keys.push_back(String::Format(u"service/%d", i * 7));
    map.SetAt(keys.back().c_str(), Tag(1), nullptr);
  }
  std::vector<String> seen;
  UINT lastBucket = 0;
  std::uint32_t lastHash = 0;
  auto position = map.GetStartPosition();
  String key;
  void* value = nullptr;
  while (map.GetNextAssoc(position, key, value)) {
    const std::uint32_t hash = StringHashMap::Hash(key.c_str());
    const UINT bucket = hash % map.BucketCount();
    ASSERT_GE(bucket, lastBucket);
    // Hashes ascend only within one bucket, so the comparison starts afresh when the bucket
    // changes.
    if (bucket == lastBucket && !seen.empty()) {
      ASSERT_GE(hash, lastHash);
    }
    lastBucket = bucket;
    lastHash = hash;
    seen.push_back(key);
  }
  // A finished position stays finished: asking again returns false.
  EXPECT_FALSE(map.GetNextAssoc(position, key, value));
  // Iteration order differs from insertion order, so both lists are sorted; equality then shows
  // that no key was skipped or repeated.
  std::sort(seen.begin(), seen.end());
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(seen, keys);
}

TEST(StringHashMap, RemoveAllKeepsTheBucketCount) {
  StringHashMap map(0, true, 0.667);
  for (int i = 0; i < 5; ++i) map.SetAt(String::Format(u"k%d", i).c_str(), Tag(1), nullptr);
  // Five keys exceed the threshold of 4 for 7 buckets, hence 11.
  ASSERT_EQ(map.BucketCount(), 11u);
  map.RemoveAll();
  EXPECT_EQ(map.Count(), 0u);
  EXPECT_EQ(map.BucketCount(), 11u);
  EXPECT_TRUE(map.GetStartPosition().AtEnd());
  void* value = nullptr;
  EXPECT_FALSE(map.Lookup(u"k1", value));
  map.SetAt(u"k1", Tag(5), nullptr);
  ASSERT_TRUE(map.Lookup(u"k1", value));
  EXPECT_EQ(value, Tag(5));
}

}  // namespace
}  // namespace ltv
