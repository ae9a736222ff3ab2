// The three fixed behaviours of interface methods a class does not support.
#pragma once

#include "platform/com/ComTypes.h"

namespace ltv {

// Touches no argument; E_NOTIMPL.
template <class... Args>
HRESULT StubNotImplemented(const Args&...) {
  return E_NOTIMPL;
}

// Touches no argument and writes no out-parameter; S_OK.
template <class... Args>
HRESULT StubSucceed(const Args&...) {
  return S_OK;
}

// Ignores the input and writes NULL to the out-parameter; E_POINTER for a NULL out pointer.
template <class In, class T>
HRESULT StubNullResult(const In&, T** outResult) {
  if (!outResult) return E_POINTER;
  *outResult = nullptr;
  return S_OK;
}

}  // namespace ltv
