// Kernel services: critical sections, interlocked operations, thread state, sleeping and heaps.
#include "platform/kernel/Kernel.h"

#include "platform/core/String.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>

namespace ltv::platform {

namespace {

// A heap: its blocks (so HeapDestroy can free them and foreign pointers are refused), the bytes
// in use and the optional maximum.
class Heap {
 public:
  static constexpr std::uint32_t kMagic = 0x48656170;

  explicit Heap(std::size_t maximum) : m_maximum(maximum) {}
  ~Heap() {
    for (void* block : m_blocks) std::free(block);
    m_magic = 0;
  }
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  bool IsHeap() const { return m_magic == kMagic; }
  void* Allocate(std::size_t bytes, bool zero);
  void* Reallocate(void* data, std::size_t bytes, bool zero);
  bool Free(void* data);
  std::size_t Size(const void* data);

 private:
  // The word before each block's data: the byte count the caller asked for.
  struct alignas(std::max_align_t) BlockHeader {
    std::size_t size;
  };

  static BlockHeader* HeaderOf(const void* data) {
    return const_cast<BlockHeader*>(static_cast<const BlockHeader*>(data) - 1);
  }
  bool Owns(const void* data) const { return data && m_blocks.count(HeaderOf(data)) != 0; }
  bool Admits(std::size_t more) const {
    return m_maximum == 0 || (more <= m_maximum && m_used <= m_maximum - more);
  }

  std::uint32_t m_magic = kMagic;
  std::mutex m_mutex;
  const std::size_t m_maximum;  // 0: grows without limit
  std::size_t m_used = 0;
  std::unordered_set<void*> m_blocks;
};

void* Heap::Allocate(std::size_t bytes, bool zero) try {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (bytes > SIZE_MAX - sizeof(BlockHeader) || !Admits(bytes)) return nullptr;
  m_blocks.reserve(m_blocks.size() + 1);
  auto* header = static_cast<BlockHeader*>(zero ? std::calloc(1, sizeof(BlockHeader) + bytes)
                                                : std::malloc(sizeof(BlockHeader) + bytes));
  if (!header) return nullptr;
  header->size = bytes;
  m_blocks.insert(header);
  m_used += bytes;
  return header + 1;
} catch (const std::bad_alloc&) {
  return nullptr;
}

void* Heap::Reallocate(void* data, std::size_t bytes, bool zero) try {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!Owns(data) || bytes > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  BlockHeader* header = HeaderOf(data);
  const std::size_t old = header->size;
  if (bytes > old && !Admits(bytes - old)) return nullptr;
  // The set's node is reused for the moved block, so updating it cannot fail.
  auto node = m_blocks.extract(header);
  auto* moved = static_cast<BlockHeader*>(std::realloc(header, sizeof(BlockHeader) + bytes));
  if (moved) node.value() = moved;
  m_blocks.insert(std::move(node));
  if (!moved) return nullptr;
  moved->size = bytes;
  m_used = m_used - old + bytes;
  if (zero && bytes > old) std::memset(reinterpret_cast<char*>(moved + 1) + old, 0, bytes - old);
  return moved + 1;
} catch (const std::bad_alloc&) {
  return nullptr;
}

bool Heap::Free(void* data) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!Owns(data)) return false;
  BlockHeader* header = HeaderOf(data);
  m_used -= header->size;
  m_blocks.erase(header);
  std::free(header);
  return true;
}

std::size_t Heap::Size(const void* data) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return Owns(data) ? HeaderOf(data)->size : static_cast<std::size_t>(-1);
}

}  // namespace

static Heap* AsHeap(HANDLE handle) {
  auto* heap = static_cast<Heap*>(handle);
  return heap && heap->IsHeap() ? heap : nullptr;
}

static Heap& ProcessHeap() {
  // Never destroyed: blocks may still be freed while other static objects are torn down.
  static Heap* heap = new Heap(0);
  return *heap;
}

static std::recursive_mutex* MutexOf(CRITICAL_SECTION* section) {
  return static_cast<std::recursive_mutex*>(section->impl);
}

// The sleep hook; never destroyed, so Sleep stays usable while static objects are torn down.
// The hook is shared, so Sleep takes it without copying the function (which could throw).
struct SleepState {
  std::mutex mutex;
  std::shared_ptr<const SleepHook> hook;
};

static SleepState& Sleeping() {
  static auto* state = new SleepState();
  return *state;
}

static DWORD& LastError() {
  thread_local DWORD error = 0;
  return error;
}

SleepHook SetSleepHook(SleepHook hook) {
  std::shared_ptr<const SleepHook> fresh;
  if (hook) fresh = std::make_shared<const SleepHook>(std::move(hook));
  SleepState& state = Sleeping();
  std::shared_ptr<const SleepHook> old;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    old = std::exchange(state.hook, std::move(fresh));
  }
  return old ? *old : SleepHook();
}

BqCriticalSection::BqCriticalSection() { InitializeCriticalSection(&m_section); }

BqCriticalSection::~BqCriticalSection() { DeleteCriticalSection(&m_section); }

void BqCriticalSection::Lock() { EnterCriticalSection(&m_section); }

void BqCriticalSection::Unlock() { LeaveCriticalSection(&m_section); }

}  // namespace ltv::platform

using namespace ltv::platform;

extern "C" {

void InitializeCriticalSection(CRITICAL_SECTION* section) {
  // There is no result to report a failure through, and no exception may leave: out of memory
  // here ends the process.
  section->impl = new (std::nothrow) std::recursive_mutex();
  if (!section->impl) std::abort();
}

BOOL InitializeCriticalSectionAndSpinCount(CRITICAL_SECTION* section, DWORD) {
  section->impl = new (std::nothrow) std::recursive_mutex();
  return section->impl ? TRUE : FALSE;
}

void DeleteCriticalSection(CRITICAL_SECTION* section) {
  delete MutexOf(section);
  section->impl = nullptr;
}

void EnterCriticalSection(CRITICAL_SECTION* section) { MutexOf(section)->lock(); }

void LeaveCriticalSection(CRITICAL_SECTION* section) { MutexOf(section)->unlock(); }

LONG InterlockedIncrement(LONG volatile* value) {
  return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedDecrement(LONG volatile* value) {
  return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedExchange(LONG volatile* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

void* InterlockedExchangePointer(void* volatile* target, void* value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

// A sequentially consistent read-modify-write is a full barrier on every processor; all barriers
// use the one variable, so each also orders against the others (which the thread sanitizer
// models, while it does not model a bare fence).
void MemoryBarrier() {
  static std::atomic<int> s_barrier{0};
  s_barrier.fetch_add(0, std::memory_order_seq_cst);
}

DWORD GetCurrentThreadId() {
  thread_local const auto id = static_cast<DWORD>(::syscall(SYS_gettid));
  return id;
}

DWORD GetLastError() { return LastError(); }

void SetLastError(DWORD error) { LastError() = error; }

void Sleep(DWORD milliseconds) {
  std::shared_ptr<const SleepHook> hook;
  {
    SleepState& state = Sleeping();
    std::lock_guard<std::mutex> lock(state.mutex);
    hook = state.hook;
  }
  if (hook) {
    (*hook)(milliseconds);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

BOOL GetComputerNameExW(COMPUTER_NAME_FORMAT format, LPWSTR buffer, DWORD* size) {
  if (!size || (format != ComputerNameDnsHostname && format != ComputerNamePhysicalDnsHostname)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) {
    SetLastError(static_cast<DWORD>(errno));
    return FALSE;
  }
  std::string name(host);
  name = name.substr(0, name.find('.'));
  const std::u16string wide = ltv::platform::Utf8ToUtf16(name);
  if (!buffer || *size <= wide.size()) {
    *size = static_cast<DWORD>(wide.size() + 1);
    SetLastError(ERROR_MORE_DATA);
    return FALSE;
  }
  std::copy(wide.begin(), wide.end(), buffer);
  buffer[wide.size()] = 0;
  *size = static_cast<DWORD>(wide.size());
  return TRUE;
}

DWORD GetTickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // Wraps every 49.7 days, as the count always has.
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

HANDLE GetProcessHeap() { return &ProcessHeap(); }

HANDLE HeapCreate(DWORD, SIZE_T, SIZE_T maximumSize) {
  return new (std::nothrow) Heap(maximumSize);
}

BOOL HeapDestroy(HANDLE heap) {
  Heap* target = AsHeap(heap);
  if (!target || target == &ProcessHeap()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete target;
  return TRUE;
}

LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
  Heap* target = AsHeap(heap);
  if (!target) return nullptr;
  return target->Allocate(bytes, (flags & HEAP_ZERO_MEMORY) != 0);
}

LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes) {
  Heap* target = AsHeap(heap);
  if (!target) return nullptr;
  return target->Reallocate(block, bytes, (flags & HEAP_ZERO_MEMORY) != 0);
}

BOOL HeapFree(HANDLE heap, DWORD, LPVOID block) {
  if (!block) return TRUE;
  Heap* target = AsHeap(heap);
  if (!target || !target->Free(block)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

SIZE_T HeapSize(HANDLE heap, DWORD, LPCVOID block) {
  Heap* target = AsHeap(heap);
  return target ? target->Size(block) : static_cast<SIZE_T>(-1);
}

}  // extern "C"
