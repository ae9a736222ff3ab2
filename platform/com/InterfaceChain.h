// Matching a requested IID against an interface and the interfaces it extends.
#pragma once

#include "platform/com/ComTypes.h"

#include <type_traits>

namespace ltv::platform {

// An interface that extends another declares `using BaseInterface = <that interface>;` so that
// a query for any interface of its chain is answered.
template <class I>
concept HasBaseInterface = requires { typename I::BaseInterface; };

// Stores `p` seen as the interface of I's chain whose IID is `iid`; false when none matches.
template <class I>
bool MatchInterfaceChain(REFIID iid, I* p, void** outObject) {
  if (iid == IidOf<I>()) {
    *outObject = p;
    return true;
  }
  if constexpr (HasBaseInterface<I>) {
    if constexpr (!std::is_same_v<typename I::BaseInterface, IUnknown>) {
      return MatchInterfaceChain<typename I::BaseInterface>(
          iid, static_cast<typename I::BaseInterface*>(p), outObject);
    }
  }
  return false;
}

}  // namespace ltv::platform
