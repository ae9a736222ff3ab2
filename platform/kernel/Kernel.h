// Kernel services: critical sections, interlocked counts, thread ids, heaps, sleeping, modules.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

#include <functional>

// A recursive lock, entered and left by the owning thread.
struct CRITICAL_SECTION {
  void* impl;  // owned std::recursive_mutex, created by InitializeCriticalSection
};

extern "C" {

LTV_PLATFORM_API void InitializeCriticalSection(CRITICAL_SECTION* section);
LTV_PLATFORM_API BOOL InitializeCriticalSectionAndSpinCount(CRITICAL_SECTION* section,
                                                            DWORD spinCount);
LTV_PLATFORM_API void DeleteCriticalSection(CRITICAL_SECTION* section);
LTV_PLATFORM_API void EnterCriticalSection(CRITICAL_SECTION* section);
LTV_PLATFORM_API void LeaveCriticalSection(CRITICAL_SECTION* section);

LTV_PLATFORM_API LONG InterlockedIncrement(LONG volatile* value);
LTV_PLATFORM_API LONG InterlockedDecrement(LONG volatile* value);
LTV_PLATFORM_API LONG InterlockedExchange(LONG volatile* target, LONG value);
LTV_PLATFORM_API void* InterlockedExchangePointer(void* volatile* target, void* value);
LTV_PLATFORM_API void MemoryBarrier();

// The OS thread id of the calling thread.
LTV_PLATFORM_API DWORD GetCurrentThreadId();
LTV_PLATFORM_API DWORD GetLastError();
LTV_PLATFORM_API void SetLastError(DWORD error);

// Sleeps through the platform clock (see ltv::platform::SetSleepHook).
LTV_PLATFORM_API void Sleep(DWORD milliseconds);
LTV_PLATFORM_API DWORD GetTickCount();

// The computer's names. The DNS host name forms (1 and 5) give the host name up to its first
// "."; the other forms are refused (ERROR_INVALID_PARAMETER). On success `size` gets the length
// without the terminating NUL; a buffer too small gives FALSE, ERROR_MORE_DATA and the size it
// needs, NUL included.
enum COMPUTER_NAME_FORMAT : LONG {
  ComputerNameNetBIOS = 0,
  ComputerNameDnsHostname = 1,
  ComputerNameDnsDomain = 2,
  ComputerNameDnsFullyQualified = 3,
  ComputerNamePhysicalNetBIOS = 4,
  ComputerNamePhysicalDnsHostname = 5,
  ComputerNamePhysicalDnsDomain = 6,
  ComputerNamePhysicalDnsFullyQualified = 7,
};
LTV_PLATFORM_API BOOL GetComputerNameExW(COMPUTER_NAME_FORMAT format, LPWSTR buffer, DWORD* size);

// Heaps. A heap made by HeapCreate with a maximum size fails allocations beyond it.
inline constexpr DWORD HEAP_ZERO_MEMORY = 0x8;
LTV_PLATFORM_API HANDLE GetProcessHeap();
LTV_PLATFORM_API HANDLE HeapCreate(DWORD options, SIZE_T initialSize, SIZE_T maximumSize);
LTV_PLATFORM_API BOOL HeapDestroy(HANDLE heap);
LTV_PLATFORM_API LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
LTV_PLATFORM_API LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes);
LTV_PLATFORM_API BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID block);
// The byte size asked for when the block was allocated; (SIZE_T)-1 for a foreign block.
LTV_PLATFORM_API SIZE_T HeapSize(HANDLE heap, DWORD flags, LPCVOID block);

// Modules. A module handle names one loaded shared library (or a satellite resource file).
LTV_PLATFORM_API HMODULE LoadLibraryW(LPCWSTR path);
LTV_PLATFORM_API BOOL FreeLibrary(HMODULE module);
LTV_PLATFORM_API void* GetProcAddress(HMODULE module, const char* name);
LTV_PLATFORM_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
LTV_PLATFORM_API BOOL DisableThreadLibraryCalls(HMODULE module);

}  // extern "C"

namespace ltv::platform {

// The module that contains the given address (a function or object of that library).
LTV_PLATFORM_API HMODULE ModuleFromAddress(const void* address);

// Replaces what Sleep does (tests record the waits instead of waiting); an empty hook restores
// real sleeping. Returns the hook that was installed before.
using SleepHook = std::function<void(DWORD milliseconds)>;
LTV_PLATFORM_API SleepHook SetSleepHook(SleepHook hook);

// The core library's locks: a critical section and its scoped holder.
class LTV_PLATFORM_API BqCriticalSection {
 public:
  BqCriticalSection();
  ~BqCriticalSection();
  BqCriticalSection(const BqCriticalSection&) = delete;
  BqCriticalSection& operator=(const BqCriticalSection&) = delete;
  void Lock();
  void Unlock();
  CRITICAL_SECTION* Section() { return &m_section; }

 private:
  CRITICAL_SECTION m_section;
};

class BqAutoLock {
 public:
  explicit BqAutoLock(BqCriticalSection& lock) : m_lock(lock) { m_lock.Lock(); }
  ~BqAutoLock() { m_lock.Unlock(); }
  BqAutoLock(const BqAutoLock&) = delete;
  BqAutoLock& operator=(const BqAutoLock&) = delete;

 private:
  BqCriticalSection& m_lock;
};

}  // namespace ltv::platform
