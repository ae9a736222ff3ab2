// Kernel services: heaps, critical sections, interlocked counts, thread state and sleeping.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/String.h"
#include "platform/kernel/Kernel.h"

namespace {

using ltv::platform::BqAutoLock;
using ltv::platform::BqCriticalSection;
using ltv::platform::SetSleepHook;
using ltv::platform::SleepHook;

// Exercises the kernel calls directly, with real threads where exclusion or per-thread state
// matters. Heap tests follow blocks through allocation, resizing and release, including the
// refusals; lock and counter tests let four threads add to one total; the sleep test swaps in a
// hook and puts the former one back. A block of zero bytes is still a real block that has to be
// freed.
TEST(HeapTest, SizeIsExactlyWhatWasAsked) {
  const HANDLE heap = GetProcessHeap();
  for (SIZE_T bytes : {SIZE_T{0}, SIZE_T{1}, SIZE_T{13}, SIZE_T{4096}}) {
    SCOPED_TRACE(bytes);
    void* block = HeapAlloc(heap, 0, bytes);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(HeapSize(heap, 0, block), bytes);
    EXPECT_EQ(HeapFree(heap, 0, block), TRUE);
  }
}

TEST(HeapTest, ZeroMemoryFlagZeroesNewBytes) {
  const HANDLE heap = GetProcessHeap();
  auto* block = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 64));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(block[i], 0) << i;
  // The fill makes old and new bytes tell apart: after growing from 64 to 128, byte 63 must still
  // be 0xAB and bytes 64 to 127 must be zero.
  std::memset(block, 0xAB, 64);
  block = static_cast<unsigned char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, block, 128));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(HeapSize(heap, 0, block), 128u);
  EXPECT_EQ(block[63], 0xAB);
  for (int i = 64; i < 128; ++i) ASSERT_EQ(block[i], 0) << i;
  // Shrinking keeps the first 10 bytes, so the last one left is still 0xAB.
  block = static_cast<unsigned char*>(HeapReAlloc(heap, 0, block, 10));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(HeapSize(heap, 0, block), 10u);
  EXPECT_EQ(block[9], 0xAB);
  HeapFree(heap, 0, block);
}

// The limit counts the bytes asked for: 60 + 50 exceeds 100, while 60 + 40 fills it exactly, and
// growing 60 to 61 would make 101. Freeing the first block makes room for 60 again, after which
// not even one byte fits.
TEST(HeapTest, MaximumSizeLimitsTheBytesInUse) {
  const HANDLE heap = HeapCreate(0, 0, 100);
  ASSERT_NE(heap, nullptr);
  void* first = HeapAlloc(heap, 0, 60);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(HeapAlloc(heap, 0, 50), nullptr);
  void* rest = HeapAlloc(heap, 0, 40);
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(HeapReAlloc(heap, 0, first, 61), nullptr);
  EXPECT_EQ(HeapSize(heap, 0, first), 60u);  // a failed growth keeps the block
  ASSERT_EQ(HeapFree(heap, 0, first), TRUE);
  EXPECT_NE(HeapAlloc(heap, 0, 60), nullptr);
  EXPECT_EQ(HeapAlloc(heap, 0, 1), nullptr);
  EXPECT_EQ(HeapDestroy(heap), TRUE);  // frees the blocks still allocated (the leak check sees it)
}

// A block belongs to the heap that gave it out, and the other heap must refuse to size, free or
// resize it. Freeing null succeeds, and the process heap cannot be destroyed.
TEST(HeapTest, ForeignBlocksAreRefused) {
  const HANDLE one = HeapCreate(0, 0, 0);
  const HANDLE other = HeapCreate(0, 0, 0);
  void* block = HeapAlloc(one, 0, 8);
  EXPECT_EQ(HeapSize(other, 0, block), static_cast<SIZE_T>(-1));
  EXPECT_EQ(HeapFree(other, 0, block), FALSE);
  EXPECT_EQ(HeapReAlloc(other, 0, block, 16), nullptr);
  EXPECT_EQ(HeapFree(one, 0, block), TRUE);
  EXPECT_EQ(HeapFree(one, 0, block), FALSE);  // a second free is caught, not a crash
  EXPECT_EQ(HeapFree(one, 0, nullptr), TRUE);
  EXPECT_EQ(HeapAlloc(nullptr, 0, 8), nullptr);
  EXPECT_EQ(HeapDestroy(GetProcessHeap()), FALSE);
  HeapDestroy(one);
  HeapDestroy(other);
}

TEST(CriticalSectionTest, OwnerMayEnterAgain) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  bool entered = false;
  // Two enters need two leaves. Were the section still owned here, this thread would wait without
  // end and the join would hang.
  std::thread other([&] {
    EnterCriticalSection(&section);
    entered = true;
    LeaveCriticalSection(&section);
  });
  other.join();
  EXPECT_TRUE(entered);
  DeleteCriticalSection(&section);
}

// The unguarded addition would lose counts if two threads got in together; 4 threads times 10000
// rounds must give 40000. The second lock in each round checks nested entry under contention.
TEST(CriticalSectionTest, LockExcludesOtherThreads) {
  BqCriticalSection lock;
  long total = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        BqAutoLock hold(lock);
        BqAutoLock again(lock);
        total = total + 1;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(total, 40000);
}

// Increment and decrement return the new value, the exchanges the old one. The threads then show
// that no increment is lost without a lock.
TEST(InterlockedTest, ReturnsTheNewOrOldValue) {
  LONG volatile count = 0;
  EXPECT_EQ(InterlockedIncrement(&count), 1);
  EXPECT_EQ(InterlockedDecrement(&count), 0);
  EXPECT_EQ(InterlockedDecrement(&count), -1);
  EXPECT_EQ(InterlockedExchange(&count, 7), -1);
  EXPECT_EQ(count, 7);
  int a = 0, b = 0;
  void* volatile pointer = &a;
  EXPECT_EQ(InterlockedExchangePointer(&pointer, &b), &a);
  EXPECT_EQ(pointer, &b);

  LONG volatile shared = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) InterlockedIncrement(&shared);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(shared, 40000);
}

TEST(ThreadStateTest, ThreadIdAndLastErrorArePerThread) {
  EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(::syscall(SYS_gettid)));
  SetLastError(5);
  DWORD otherId = 0;
  // Starts at 99 so that the expected 0 must come from the new thread, whose last error is
  // untouched by the 5 set here.
  DWORD otherError = 99;
  std::thread other([&] {
    otherId = GetCurrentThreadId();
    otherError = GetLastError();
    SetLastError(6);
  });
  other.join();
  EXPECT_NE(otherId, GetCurrentThreadId());
  EXPECT_EQ(otherError, 0u);
  EXPECT_EQ(GetLastError(), 5u);
}

TEST(SleepHookTest, HookReceivesTheWaitsInsteadOfSleeping) {
  std::vector<DWORD> waits;
  // The hook refers to the local vector, so it must be taken out before this test returns.
  const SleepHook before = SetSleepHook([&waits](DWORD ms) { waits.push_back(ms); });
  const DWORD start = GetTickCount();
  Sleep(60000);
  Sleep(0);
  // Half of the 60 seconds asked for is a wide margin: a real sleep would exceed it, a slow
  // machine hardly.
  EXPECT_LT(GetTickCount() - start, 30000u);
  EXPECT_EQ(waits, (std::vector<DWORD>{60000, 0}));
  // Setting a hook returns the one it replaces, here the test's own; calling it by hand adds the
  // third wait.
  const SleepHook mine = SetSleepHook(before);
  ASSERT_TRUE(mine);
  mine(5);
  EXPECT_EQ(waits.size(), 3u);
}

}  // namespace

// A failed call reports the needed size with the terminating null, a successful one the length
// without it, hence size - 1.
TEST(ComputerNameTest, HostNameAndItsBufferRules) {
  DWORD size = 0;
  EXPECT_FALSE(GetComputerNameExW(ComputerNamePhysicalDnsHostname, nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
  ASSERT_GT(size, 1u);
  std::vector<char16_t> buffer(size);
  DWORD length = size;
  ASSERT_TRUE(GetComputerNameExW(ComputerNamePhysicalDnsHostname, buffer.data(), &length));
  EXPECT_EQ(length, size - 1);
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  std::string expected(host);
  // Only the part before the first dot is expected; without a dot the whole name remains.
  expected = expected.substr(0, expected.find('.'));
  EXPECT_EQ(ltv::platform::Utf16ToUtf8(std::u16string(buffer.data(), length)), expected);
  // One unit short: room for the name but not for its null.
  DWORD small = length;
  EXPECT_FALSE(GetComputerNameExW(ComputerNamePhysicalDnsHostname, buffer.data(), &small));
  EXPECT_EQ(small, size);
  EXPECT_FALSE(GetComputerNameExW(ComputerNameNetBIOS, buffer.data(), &length));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}
