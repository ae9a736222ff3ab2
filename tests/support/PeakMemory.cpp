// PeakMemory over the sanitizer's allocator hooks.
#include "support/PeakMemory.h"

#include <malloc.h>

#include <atomic>
#include <cstdint>

// The sanitizer runtime's allocator interface; weak, so that a build without it still links.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                              void (*freeHook)(const volatile void*))
    __attribute__((weak));
size_t __sanitizer_get_allocated_size(const volatile void* pointer) __attribute__((weak));
}

namespace ltv::test {

// The hooks run for every thread of the process; this flag lets only the counting one touch the
// plain counters below.
static thread_local bool t_counting = false;
static std::int64_t s_held = 0;  // touched by the counting thread only
static std::int64_t s_peak = 0;

static void OnMalloc(const volatile void*, size_t size) {
  if (!t_counting) return;
  // Signed, because freeing blocks from before the start takes the count below zero: free 100,
  // allocate 60, and s_held is -40 while the peak stays 0.
  s_held += static_cast<std::int64_t>(size);
  if (s_held > s_peak) s_peak = s_held;
}

static void OnFree(const volatile void* pointer) {
  if (!t_counting || !pointer) return;
  s_held -= static_cast<std::int64_t>(__sanitizer_get_allocated_size(pointer));
}

static bool InstallHooks() {
  // The static installs the hooks once per process. The weak symbols are tested for null before
  // the call.
  static const bool s_installed =
      __sanitizer_install_malloc_and_free_hooks && __sanitizer_get_allocated_size &&
      __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
  return s_installed;
}

bool PeakMemory::Available() { return InstallHooks(); }

PeakMemory::PeakMemory() {
  if (!InstallHooks()) {
    m_startInUse = mallinfo2().uordblks;
    return;
  }
  s_held = 0;
  s_peak = 0;
  // Set last, so counting begins from zeroed counters.
  t_counting = true;
}

PeakMemory::~PeakMemory() { t_counting = false; }

// Without the hooks nothing raises s_peak and this gives 0, so check Available() first.
std::size_t PeakMemory::Peak() const { return static_cast<std::size_t>(s_peak); }

std::size_t PeakMemory::Held() const {
  if (!InstallHooks()) {
    const std::size_t inUse = mallinfo2().uordblks;
    // Compared before subtracting, as the unsigned difference would wrap.
    return inUse > m_startInUse ? inUse - m_startInUse : 0;
  }
  return s_held > 0 ? static_cast<std::size_t>(s_held) : 0;
}

}  // namespace ltv::test
