// Failure-returning macros over HRESULT, the failure hook and exception translation.
#pragma once

#include "platform/com/ComTypes.h"

#include <concepts>
#include <exception>

namespace ltv {

// Called with code, file and line of every failure a macro returns (tests watch it).
using FailureHook = void (*)(HRESULT hr, const char* file, int line);
// Installs a hook (NULL removes it); returns the one installed before.
FailureHook SetFailureHook(FailureHook hook);

// An exception that carries its own HRESULT (thrown by code that must report one).
class HresultException : public std::exception {
 public:
  explicit HresultException(HRESULT hr) : m_hr(hr) {}
  HRESULT Code() const { return m_hr; }
  const char* what() const noexcept override { return "HRESULT failure"; }

 private:
  HRESULT m_hr;
};

// For a catch handler: the HRESULT of the exception in flight (bad_alloc gives E_OUTOFMEMORY,
// an HresultException its code, anything else E_UNEXPECTED).
HRESULT HresultFromCaughtException() noexcept;

namespace detail {
void NoteFailure(HRESULT hr, const char* file, int line) noexcept;
template <class T>
  requires std::same_as<T, HRESULT>
constexpr HRESULT CheckHresult(T hr) {
  return hr;
}
}  // namespace detail

}  // namespace ltv

#define RETURN_IF_FAILED(expr)                                   \
  do {                                                           \
    const HRESULT ltvHr_ = ::ltv::detail::CheckHresult((expr));  \
    if (FAILED(ltvHr_)) {                                        \
      ::ltv::detail::NoteFailure(ltvHr_, __FILE__, __LINE__);    \
      return ltvHr_;                                             \
    }                                                            \
  } while (0)

#define RETURN_HR_IF(hr, condition)                              \
  do {                                                           \
    const HRESULT ltvHr_ = ::ltv::detail::CheckHresult((hr));    \
    if (condition) {                                             \
      ::ltv::detail::NoteFailure(ltvHr_, __FILE__, __LINE__);    \
      return ltvHr_;                                             \
    }                                                            \
  } while (0)

#define RETURN_IF_NULL_ALLOC(ptr)                                      \
  do {                                                                 \
    if ((ptr) == nullptr) {                                            \
      ::ltv::detail::NoteFailure(E_OUTOFMEMORY, __FILE__, __LINE__);   \
      return E_OUTOFMEMORY;                                            \
    }                                                                  \
  } while (0)

#define RETURN_IF_NULL_ARG(ptr)                                        \
  do {                                                                 \
    if ((ptr) == nullptr) {                                            \
      ::ltv::detail::NoteFailure(E_POINTER, __FILE__, __LINE__);       \
      return E_POINTER;                                                \
    }                                                                  \
  } while (0)
