// Service names: splitting a full service name into its folder and its own name.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/core/String.h"

namespace ltv {

// "Maps/Roads" gives folder "Maps" and name "Roads"; a name without '/', or with '/' first,
// has no folder; only the first '/' splits ("A/B/C" gives "A" and "B/C"). NULL is the empty
// name. Throws std::bad_alloc when memory runs out.
void SplitFolderAndName(const OLECHAR* fullName, platform::String& outFolder,
                        platform::String& outName);

}  // namespace ltv
