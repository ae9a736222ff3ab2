// The peak heap use of one thread over a stretch of a test, as the sanitizer's allocator counts
// it, for tests that bound what an answer may cost, and what the thread still holds at its end.
#pragma once

#include <cstddef>

namespace ltv::test {

// Counts the bytes the constructing thread allocates and frees from construction on; Peak() is
// the most it held beyond what it held at the start. Only one counter at a time.
class PeakMemory {
 public:
  // Whether counting works here: the sanitizer's allocator hooks are there (ASan builds).
  static bool Available();

  PeakMemory();
  ~PeakMemory();
  PeakMemory(const PeakMemory&) = delete;
  PeakMemory& operator=(const PeakMemory&) = delete;

  std::size_t Peak() const;
  // The bytes held now beyond what was held at construction (0 when less). Without the hooks,
  // the process's bytes in use by malloc's count stand in for the thread's.
  std::size_t Held() const;

 private:
  std::size_t m_startInUse = 0;  // malloc's count at construction, used only without the hooks
};

}  // namespace ltv::test
