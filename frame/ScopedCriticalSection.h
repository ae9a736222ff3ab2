// ScopedCriticalSection: holds a core-library critical section for one block.
#pragma once

#include "platform/kernel/Kernel.h"

namespace ltv {

// Enters the critical section on construction and leaves it on every way out of the scope.
class ScopedCriticalSection {
 public:
  explicit ScopedCriticalSection(platform::BqCriticalSection& lock) : m_section(*lock.Section()) {
    EnterCriticalSection(&m_section);
  }
  ~ScopedCriticalSection() { LeaveCriticalSection(&m_section); }
  ScopedCriticalSection(const ScopedCriticalSection&) = delete;
  ScopedCriticalSection& operator=(const ScopedCriticalSection&) = delete;

 private:
  CRITICAL_SECTION& m_section;
};

}  // namespace ltv
