// The classes of the object map that are not built yet: each is served by the placeholder
// factory, whose CreateInstance answers CLASS_E_CLASSNOTAVAILABLE. A class that lands takes
// its line out of this list and its header goes into ObjectMap.cpp.
#pragma once

namespace ltv {

template <int N>
struct PendingClass {};
template <class T>
inline constexpr bool kIsPending = false;
template <int N>
inline constexpr bool kIsPending<PendingClass<N>> = true;

}  // namespace ltv
