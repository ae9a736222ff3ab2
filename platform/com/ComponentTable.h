// The platform's own components: a constant table consulted by activation.
#pragma once

#include "platform/com/ComTypes.h"

#include <span>

namespace ltv::platform {

// One component: its CLSID and its class factory, a process-lifetime object that the caller
// borrows (query it for the interface it needs).
struct ComponentEntry {
  const CLSID* clsid;
  IClassFactory* (*getFactory)();
};

std::span<const ComponentEntry> PlatformComponents();

}  // namespace ltv::platform
