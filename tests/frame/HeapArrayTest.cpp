// Tests of HeapArray: sizes, growth and shrinking, failures on a limited heap, foreign buffers,
// string copies and the interface release.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "TestItem.h"
#include "frame/ComPtr.h"
#include "frame/HeapArray.h"
#include "platform/com/ComApi.h"
#include "platform/kernel/Kernel.h"

namespace ltv {
namespace {

using Array = HeapArray<std::uintptr_t>;
using Array32 = HeapArray<std::uint32_t>;

// Checks a growable array that keeps its elements in a buffer from a given heap. Tests compare
// Count and Capacity with the size HeapSize reports for the buffer, so the bookkeeping and the
// real allocation must agree. Small heaps make allocations fail and show which state each
// operation leaves behind. Later tests cover a buffer supplied by the caller, which the array may
// fill but not grow, and arrays whose elements are strings or references that need releasing.
std::vector<std::uintptr_t> Contents(const Array& array) {
  return std::vector<std::uintptr_t>(array.begin(), array.end());
}

// Elements equal their index. The result is a copy, so it has the capacity of the array that grew
// here but a buffer of its own.
Array Filled(int count) {
  Array array;
  for (int i = 0; i < count; ++i) EXPECT_TRUE(array.InsertAt(static_cast<std::uintptr_t>(i), -1));
  return Array(array);
}

SIZE_T BufferBytes(const Array& array) { return HeapSize(array.Heap(), 0, array.Data()); }

// A heap that refuses allocations once `bytes` are in use.
class LimitedHeap {
 public:
  // The third argument sets a fixed maximum, so the heap cannot grow and larger requests fail.
  explicit LimitedHeap(SIZE_T bytes) : m_heap(HeapCreate(0, 0, bytes)) {}
  ~LimitedHeap() { HeapDestroy(m_heap); }
  HANDLE Get() const { return m_heap; }

 private:
  HANDLE m_heap;
};

// For n elements, the bytes expected from the tight and from the loose way of sizing.
struct SizeCase {
  int n;
  SIZE_T tightBytes;  // for 4-byte elements
  SIZE_T looseBytes;
};

TEST(HeapArraySize, FollowsTheSizeTableForEveryElementSize) {
  // Both ways give at least 16 places. Loose adds half: 17 gives 25 places, or 100 bytes. Tight
  // goes to the next multiple of 16 above n, so 16 gives 32 places and 256 gives 272; past 256 the
  // step is coarser, and 257 gives 512 places, or 2048 bytes.
  const SizeCase cases[] = {{0, 64, 64},    {1, 64, 64},       {16, 128, 96},
                            {17, 128, 100}, {256, 1088, 1536}, {257, 2048, 1540}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(Array32::ComputeAllocSize(c.n, true), c.tightBytes);
    EXPECT_EQ(Array32::ComputeAllocSize(c.n, false), c.looseBytes);
    // Wider elements keep the same capacities.
    EXPECT_EQ(Array::ComputeAllocSize(c.n, true), c.tightBytes / 4 * sizeof(std::uintptr_t));
    EXPECT_EQ(Array::ComputeAllocSize(c.n, false), c.looseBytes / 4 * sizeof(std::uintptr_t));
  }
}

TEST(HeapArraySize, RefusesSizesBeyondA32BitCapacity) {
  // Half as much again would be 3,000,000,000 places, more than a signed 32-bit capacity holds,
  // and 0 reports the refusal.
  EXPECT_EQ(Array::ComputeAllocSize(2000000000, false), 0u);
  EXPECT_THROW(Array(2147483647), std::bad_alloc);
}

TEST(HeapArray, StartsEmptyWithSixteenPlaces) {
  Array array;
  EXPECT_EQ(array.Count(), 0);
  EXPECT_EQ(array.Capacity(), 16);
  EXPECT_TRUE(array.OwnsBuffer());
  EXPECT_EQ(BufferBytes(array), 16 * sizeof(std::uintptr_t));
}

TEST(HeapArray, GrowsByHalfWhenFull) {
  Array array;
  std::vector<int> capacities;
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(array.InsertAt(static_cast<std::uintptr_t>(i), -1));
    if (capacities.empty() || capacities.back() != array.Capacity()) {
      capacities.push_back(array.Capacity());
    }
  }
  // Each step is the needed count plus half, rounded down: 17 gives 25, 26 gives 39 and 40 gives
  // 60. The 40th insert causes the last step.
  EXPECT_EQ(capacities, (std::vector<int>{16, 25, 39, 60}));
  EXPECT_EQ(BufferBytes(array), 60 * sizeof(std::uintptr_t));
  for (int i = 0; i < 40; ++i) EXPECT_EQ(array[i], static_cast<std::uintptr_t>(i));
}

// Index -1 appends. From 0 1 2 the steps give 7 0 1 2, then 7 0 8 1 2, then 9 at the end.
TEST(HeapArray, InsertsAtFrontMiddleAndEnd) {
  Array array = Filled(3);
  ASSERT_TRUE(array.InsertAt(7, 0));
  ASSERT_TRUE(array.InsertAt(8, 2));
  ASSERT_TRUE(array.InsertAt(9, -1));
  EXPECT_EQ(Contents(array), (std::vector<std::uintptr_t>{7, 0, 8, 1, 2, 9}));
}

TEST(HeapArray, InsertsAnElementOfItsOwnWhileGrowing) {
  Array array = Filled(16);
  // The array is full, so this insert replaces the buffer its argument comes from. The value 15
  // has to be read before the old buffer goes or its elements shift.
  ASSERT_TRUE(array.InsertAt(array[15], 0));
  EXPECT_EQ(array[0], 15u);
  EXPECT_EQ(array.Count(), 17);
}

TEST(HeapArray, AllocatesSixteenPlacesAgainAfterClear) {
  Array array = Filled(30);
  array.Clear();
  // Clear gives the buffer back as well, so the next insert has to allocate the minimum of 16
  // places again.
  EXPECT_EQ(array.Data(), nullptr);
  EXPECT_EQ(array.Capacity(), 0);
  ASSERT_TRUE(array.InsertAt(5, -1));
  EXPECT_EQ(array.Capacity(), 16);
  EXPECT_EQ(BufferBytes(array), 16 * sizeof(std::uintptr_t));
}

// Removes n elements from index on; -1 stands for the last element.
struct RemoveCase {
  int n;
  int index;
  std::vector<std::uintptr_t> expected;
};

TEST(HeapArray, RemovesRuns) {
  const RemoveCase cases[] = {
      {1, -1, {0, 1, 2, 3, 4}},  // the last element
      {3, 5, {0, 1, 2}},         // moved back to end at the last element
      {2, 1, {0, 3, 4, 5}},     {0, 2, {0, 1, 2, 3, 4, 5}}, {9, 0, {}},  // more than there are
  };
  // With six elements, three from index 5 would run past the end, so the run moves back to index 3
  // and takes 3, 4 and 5. Removing none succeeds and changes nothing.
  for (const RemoveCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " at " << c.index);
    Array array = Filled(6);
    EXPECT_TRUE(array.RemoveAt(c.n, c.index));
    EXPECT_EQ(Contents(array), c.expected);
  }
}

TEST(HeapArray, ShrinksOnlyWhenMoreThan256PlacesAreFree) {
  Array array;
  // Tight sizing turns 257 into 512 places, while the count stays 0.
  ASSERT_TRUE(array.Reserve(257, false));
  ASSERT_EQ(array.Capacity(), 512);
  for (int i = 0; i < 512; ++i) ASSERT_TRUE(array.InsertAt(static_cast<std::uintptr_t>(i), -1));
  ASSERT_EQ(array.Capacity(), 512);
  while (array.Count() > 256) ASSERT_TRUE(array.RemoveAt(1, -1));
  // At 256 elements exactly 256 places are free, which is not yet more than 256. One removal later
  // 257 are free, and the buffer shrinks to the next multiple of 16 above 255, which is 256.
  EXPECT_EQ(array.Capacity(), 512);
  ASSERT_TRUE(array.RemoveAt(1, -1));
  EXPECT_EQ(array.Count(), 255);
  EXPECT_EQ(array.Capacity(), 256);
  EXPECT_EQ(BufferBytes(array), 256 * sizeof(std::uintptr_t));
  for (int i = 0; i < 255; ++i) ASSERT_EQ(array[i], static_cast<std::uintptr_t>(i));
}

TEST(HeapArray, ReserveKeepsALargeEnoughBufferUnlessToldToReallocate) {
  Array array = Filled(3);
  std::uintptr_t* buffer = array.Data();
  ASSERT_TRUE(array.Reserve(10, false));
  EXPECT_EQ(array.Data(), buffer);
  // Reserve empties the array even when it keeps the buffer, so callers must not expect their
  // elements to survive.
  EXPECT_EQ(array.Count(), 0);
  EXPECT_EQ(array.Capacity(), 16);

  ASSERT_TRUE(array.Reserve(10, true));
  EXPECT_EQ(BufferBytes(array), 16 * sizeof(std::uintptr_t));
  ASSERT_TRUE(array.Reserve(100, false));
  // The next multiple of 16 above 100.
  EXPECT_EQ(array.Capacity(), 112);
}

TEST(HeapArray, AssignWithoutReuseTakesALooseBuffer) {
  std::uintptr_t source[25];
  for (int i = 0; i < 25; ++i) source[i] = static_cast<std::uintptr_t>(100 + i);
  Array array;
  ASSERT_TRUE(array.Reserve(200, true));
  // Without reuse the big reserved buffer is given up, and 20 elements get 20 + 10 = 30 places.
  ASSERT_TRUE(array.Assign(source, 20, false));
  EXPECT_EQ(array.Count(), 20);
  EXPECT_EQ(array.Capacity(), 30);
  EXPECT_EQ(BufferBytes(array), 30 * sizeof(std::uintptr_t));
  EXPECT_EQ(array[19], 119u);

  std::uintptr_t* buffer = array.Data();
  // With reuse, 25 elements fit into the 30 places, so the buffer stays.
  ASSERT_TRUE(array.Assign(source, 25, true));
  EXPECT_EQ(array.Data(), buffer);
  EXPECT_EQ(array.Count(), 25);
}

TEST(HeapArray, CopyHasTheSameCapacityAndAnExactBuffer) {
  Array source = Filled(3);
  Array copy(source);
  EXPECT_EQ(copy.Count(), 3);
  EXPECT_EQ(copy.Capacity(), 16);
  EXPECT_NE(copy.Data(), source.Data());
  EXPECT_EQ(BufferBytes(copy), 16 * sizeof(std::uintptr_t));
  EXPECT_EQ(Contents(copy), Contents(source));

  source.Clear();
  Array empty(source);
  // Copying an array without a buffer allocates nothing, yet the copy can take elements
  // afterwards.
  EXPECT_EQ(empty.Data(), nullptr);
  EXPECT_EQ(empty.Capacity(), 0);
  EXPECT_TRUE(empty.InsertAt(1, -1));
}

TEST(HeapArrayFailure, ConstructorsThrowBadAlloc) {
  // On a 64-bit build even the minimum of 16 places needs 128 bytes, twice what this heap has.
  LimitedHeap heap(64);
  EXPECT_THROW(Array(100, heap.Get()), std::bad_alloc);
  Array source = Filled(3);
  EXPECT_THROW(Array(source, heap.Get()), std::bad_alloc);
}

TEST(HeapArrayFailure, InsertAtLeavesTheArrayUnchanged) {
  // On a 64-bit build this is 192 bytes: enough for 16 places, but not for the 25 places, or 200
  // bytes, that the next growth asks for.
  LimitedHeap heap(16 * sizeof(std::uintptr_t) + 64);
  Array array(0, heap.Get());
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(array.InsertAt(static_cast<std::uintptr_t>(i), -1));
  std::uintptr_t* buffer = array.Data();
  // False reports the failure. Nothing has been shifted for index 3, and the old buffer remains in
  // use.
  EXPECT_FALSE(array.InsertAt(99, 3));
  EXPECT_EQ(array.Count(), 16);
  EXPECT_EQ(array.Capacity(), 16);
  EXPECT_EQ(array.Data(), buffer);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(array[i], static_cast<std::uintptr_t>(i));
}

TEST(HeapArrayFailure, AssignAndReserveLeaveAnEmptyArrayWithoutBuffer) {
  LimitedHeap heap(16 * sizeof(std::uintptr_t) + 64);
  std::uintptr_t source[40] = {};
  {
    Array array(0, heap.Get());
    // Unlike a failed InsertAt, a failed Assign does not go back to the old buffer: the array ends
    // empty with capacity 0.
    EXPECT_FALSE(array.Assign(source, 40, false));
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Capacity(), 0);
    EXPECT_EQ(array.Data(), nullptr);
  }
  {
    Array array(0, heap.Get());
    EXPECT_FALSE(array.Reserve(40, true));
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Capacity(), 0);
    EXPECT_EQ(array.Data(), nullptr);
    // Usable again once memory is there.
    EXPECT_TRUE(array.InsertAt(1, -1));
    // The minimum buffer fits into this heap only if the array's first one has been returned to
    // it.
    EXPECT_EQ(array.Capacity(), 16);
  }
}

TEST(HeapArrayFailure, RemoveAtKeepsTheLargerBufferWhenShrinkingFails) {
  LimitedHeap heap(512 * sizeof(std::uintptr_t) + 64);
  // Tight sizing gives 512 places, which leaves 64 bytes of the heap for a second, smaller buffer.
  Array array(257, heap.Get());
  ASSERT_EQ(array.Capacity(), 512);
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(array.InsertAt(static_cast<std::uintptr_t>(i), -1));
  // False here means that the shrinking failed, not the removal: the element is gone, the rest has
  // moved down, and a caller must not repeat the call.
  EXPECT_FALSE(array.RemoveAt(1, 0));
  EXPECT_EQ(array.Count(), 255);
  EXPECT_EQ(array.Capacity(), 512);
  EXPECT_EQ(array[0], 1u);
  EXPECT_EQ(array[254], 255u);
}

TEST(HeapArrayForeignBuffer, RefusesToGrowOrReplaceIt) {
  std::uintptr_t buffer[4] = {};
  std::uintptr_t source[5] = {1, 2, 3, 4, 5};
  Array array;
  // The array starts empty on this buffer, with room for four elements that it does not own.
  array.UseBuffer(buffer, 4);
  EXPECT_FALSE(array.OwnsBuffer());
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(array.InsertAt(source[i], -1));
  EXPECT_EQ(buffer[3], 4u);
  try {
    array.InsertAt(9, -1);
    // Reached only if the insert did not throw, which would otherwise pass unnoticed.
    ADD_FAILURE() << "grew a foreign buffer";
  } catch (const HeapArrayOwnershipError& e) {
    EXPECT_STREQ(e.what(), "You do not own the buffer!");
  }
  EXPECT_EQ(array.Count(), 4);
  try {
    // Five elements exceed the four places even with reuse, and the message differs from that of a
    // failed growth.
    array.Assign(source, 5, true);
    ADD_FAILURE() << "overflowed a foreign buffer";
  } catch (const HeapArrayOwnershipError& e) {
    EXPECT_STREQ(e.what(), "Reserved is less than elements");
  }
  // Two elements would fit, but without reuse the buffer would have to be replaced, which is
  // refused for one the array does not own.
  EXPECT_THROW(array.Assign(source, 2, false), HeapArrayOwnershipError);
  ASSERT_TRUE(array.Assign(source, 3, true));
  EXPECT_EQ(buffer[2], 3u);

  // Reserve moves the array to a buffer of its own and leaves the foreign one alone.
  ASSERT_TRUE(array.Reserve(2, false));
  EXPECT_TRUE(array.OwnsBuffer());
  EXPECT_NE(array.Data(), buffer);
  // The caller's memory still holds the 1 from the last Assign.
  EXPECT_EQ(buffer[0], 1u);
}

TEST(HeapArrayStrings, CopyStringsMakesIndependentCopies) {
  HeapArray<BSTR> source;
  for (const OLECHAR* text : {u"one", u"two", u"three"}) {
    ASSERT_TRUE(source.InsertAt(SysAllocString(text), -1));
  }
  HeapArray<BSTR> copy;
  ASSERT_TRUE(copy.InsertAt(SysAllocString(u"old"), -1));
  ASSERT_TRUE(copy.CopyStrings(source));
  // Freeing the source first would expose a copy that shared its string pointers. The array's own
  // buffer goes too, as Data shows.
  source.FreeStrings();
  EXPECT_EQ(source.Count(), 0);
  EXPECT_EQ(source.Data(), nullptr);
  // Three, not four: the earlier "old" entry is replaced rather than kept in front.
  ASSERT_EQ(copy.Count(), 3);
  EXPECT_EQ(std::u16string(copy[0]), u"one");
  EXPECT_EQ(std::u16string(copy[2]), u"three");
  copy.FreeStrings();
}

TEST(ReleaseInterfaceArray, ReleasesTheNonNullEntriesAndEmptiesTheArray) {
  ComPtr<test::ITestItem> first = MakeObject<test::TestItem>(1);
  ComPtr<test::ITestItem> second = MakeObject<test::TestItem>(2);
  HeapArray<test::ITestItem*> array;
  for (test::ITestItem* item : {first.Get(), static_cast<test::ITestItem*>(nullptr), second.Get(),
                                static_cast<test::ITestItem*>(nullptr)}) {
    // The array stores bare pointers, so the reference that ReleaseInterfaceArray will drop for
    // each non-null entry is added by hand. The counts go from 2 back to 1.
    if (item) item->AddRef();
    ASSERT_TRUE(array.InsertAt(item, -1));
  }
  ASSERT_EQ(test::References(first.Get()), 2);
  ReleaseInterfaceArray(&array);
  EXPECT_EQ(test::References(first.Get()), 1);
  EXPECT_EQ(test::References(second.Get()), 1);
  EXPECT_EQ(array.Count(), 0);
  EXPECT_EQ(array.Data(), nullptr);
}

}  // namespace
}  // namespace ltv
