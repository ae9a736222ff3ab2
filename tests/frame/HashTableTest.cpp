// Tests of HashTable: String and thread-id keys, equal hashes, removal and iteration order.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "frame/HashTable.h"
#include "platform/core/String.h"

namespace ltv {
namespace {

using platform::String;

// Exercises a chained hash table with string and integer keys, checking return codes, lookups,
// removal and the order of iteration. Tests fill a table and read it back with Lookup or with this
// helper, which starts at GetStartPosition and lets GetNextAssoc deliver a pair and advance the
// position until AtEnd. Order can be predicted for thread ids, whose hash is the id shifted right
// by four, so those tests compare exact sequences; the string test sorts first.
template <class K, class V>
std::vector<K> KeysInOrder(const HashTable<K, V>& table) {
  std::vector<K> keys;
  auto position = table.GetStartPosition();
  while (!position.AtEnd()) {
    K key{};
    V value{};
    table.GetNextAssoc(position, key, value);
    keys.push_back(key);
  }
  return keys;
}

TEST(HashTable, SetAtAddsOrReplaces) {
  HashTable<String, LONG> table(17);
  // SetAt answers 0 when it adds a key and 1 when it replaces the value of an existing one, in
  // which case the count stays the same.
  EXPECT_EQ(table.SetAt(u"alpha", 1), 0);
  EXPECT_EQ(table.SetAt(u"beta", 2), 0);
  EXPECT_EQ(table.Count(), 2u);
  EXPECT_EQ(table.SetAt(u"alpha", 3), 1);
  EXPECT_EQ(table.Count(), 2u);
  LONG value = 0;
  ASSERT_TRUE(table.Lookup(u"alpha", value));
  EXPECT_EQ(value, 3);
  ASSERT_TRUE(table.Lookup(u"beta", value));
  EXPECT_EQ(value, 2);
}

TEST(HashTable, KeysDifferingInCaseAreDifferent) {
  HashTable<String, bool> table(17);
  table.SetAt(u"Key", true);
  table.SetAt(u"key", false);
  EXPECT_EQ(table.Count(), 2u);
  bool value = false;
  ASSERT_TRUE(table.Lookup(u"Key", value));
  EXPECT_TRUE(value);
  ASSERT_TRUE(table.Lookup(u"key", value));
  EXPECT_FALSE(value);
  // Set to true so that a miss that cleared the value would show.
  value = true;
  EXPECT_FALSE(table.Lookup(u"KEY", value));
  EXPECT_TRUE(value) << "a missed lookup leaves the value alone";
}

// Shifted right by four, 16, 17 and 18 all give hash 1, so only a comparison of the keys
// themselves can separate them.
TEST(HashTable, ThreadIdsOfOneHashAreToldApart) {
  HashTable<DWORD, void*> table(17);
  int a = 0;
  int b = 0;
  table.SetAt(16, &a);
  table.SetAt(17, &b);
  void* value = nullptr;
  ASSERT_TRUE(table.Lookup(16, value));
  EXPECT_EQ(value, &a);
  ASSERT_TRUE(table.Lookup(17, value));
  EXPECT_EQ(value, &b);
  EXPECT_FALSE(table.Lookup(18, value));

  EXPECT_EQ(table.RemoveKey(16), 1);
  // The second removal finds nothing and answers 0; the neighbour with the same hash must remain
  // reachable.
  EXPECT_EQ(table.RemoveKey(16), 0);
  EXPECT_FALSE(table.Lookup(16, value));
  ASSERT_TRUE(table.Lookup(17, value));
  EXPECT_EQ(value, &b);
  EXPECT_EQ(table.Count(), 1u);
}

TEST(HashTable, IteratesBucketsInOrderAndChainsByHash) {
  HashTable<DWORD, LONG> table(17);
  // Hashes (id >> 4): 18 and 1 share bucket 1, 5 is bucket 5, 0 is bucket 0.
  for (DWORD id : {0x120u, 0x50u, 0x10u, 0x05u}) table.SetAt(id, static_cast<LONG>(id));
  // Bucket 0 comes first with 0x05. In bucket 1, 0x10 with hash 1 precedes 0x120 with hash 18,
  // although 0x120 was added first. Bucket 5 closes with 0x50.
  EXPECT_EQ(KeysInOrder(table), (std::vector<DWORD>{0x05, 0x10, 0x120, 0x50}));
}

TEST(HashTable, NewKeyOfTheHeadsHashBecomesTheHead) {
  HashTable<DWORD, LONG> table(17);
  for (DWORD id : {16u, 17u, 18u}) table.SetAt(id, 0);
  EXPECT_EQ(KeysInOrder(table), (std::vector<DWORD>{17, 16, 18}));
}

TEST(HashTable, IteratesEveryStringKeyOnce) {
  HashTable<String, LONG> table(17);
  std::vector<String> keys;
  for (int i = 0; i < 60; ++i) {
    keys.push_back(String::Format(u"key%d", i));
    table.SetAt(keys.back(), i);
  }
  std::vector<String> seen = KeysInOrder(table);
  // The order of string keys depends on their hashes, so both lists are sorted. A key skipped or
  // visited twice would still make them differ.
  std::sort(seen.begin(), seen.end());
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(seen, keys);
}

TEST(HashTable, EmptyTableIterationChangesNothing) {
  HashTable<String, LONG> table(17);
  auto position = table.GetStartPosition();
  EXPECT_TRUE(position.AtEnd());
  // An empty table starts at the end position, marked by bucket -1.
  EXPECT_EQ(position.bucket, -1);
  String key = u"untouched";
  LONG value = 7;
  // Called past the end, it must leave both outputs and the position as they are.
  table.GetNextAssoc(position, key, value);
  EXPECT_EQ(key, u"untouched");
  EXPECT_EQ(value, 7);
  EXPECT_TRUE(position.AtEnd());
}

TEST(HashTable, RemoveAllEmptiesAndStaysUsable) {
  HashTable<String, LONG> table(17);
  for (int i = 0; i < 30; ++i) table.SetAt(String::Format(u"k%d", i), i);
  table.RemoveAll();
  EXPECT_EQ(table.Count(), 0u);
  EXPECT_TRUE(table.GetStartPosition().AtEnd());
  LONG value = 0;
  EXPECT_FALSE(table.Lookup(u"k3", value));
  // The answer 0 shows the key is added anew, so no old entry survived RemoveAll.
  EXPECT_EQ(table.SetAt(u"k3", 33), 0);
  ASSERT_TRUE(table.Lookup(u"k3", value));
  EXPECT_EQ(value, 33);
}

}  // namespace
}  // namespace ltv
