// The failure hook and exception translation behind frame/Result.h.
#include "frame/Result.h"

#include <atomic>
#include <new>

namespace ltv {

// Holds one process-wide failure hook, atomic so it can be swapped while other threads note
// failures.
static std::atomic<FailureHook> s_failureHook{nullptr};

FailureHook SetFailureHook(FailureHook hook) { return s_failureHook.exchange(hook); }

HRESULT HresultFromCaughtException() noexcept {
  try {
    // Rethrows the exception in flight to sort it by type; with none in flight this ends in
    // std::terminate.
    throw;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const HresultException& e) {
    return e.Code();
  } catch (...) {
    return E_UNEXPECTED;
  }
}

namespace detail {
void NoteFailure(HRESULT hr, const char* file, int line) noexcept {
  if (FailureHook hook = s_failureHook.load()) hook(hr, file, line);
}
}  // namespace detail

}  // namespace ltv
