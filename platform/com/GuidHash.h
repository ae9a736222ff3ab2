// A hash of GUIDs for the platform's lookup tables keyed by CLSID or category.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/com/ComTypes.h"

namespace ltv::platform {

struct GuidHash {
  std::size_t operator()(const GUID& guid) const noexcept {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::memcpy(&low, &guid, sizeof(low));
    std::memcpy(&high, reinterpret_cast<const char*>(&guid) + sizeof(low), sizeof(high));
    const std::uint64_t mixed = (low ^ (high * 0x9E3779B97F4A7C15ull)) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::size_t>(mixed ^ (mixed >> 32));
  }
};

}  // namespace ltv::platform
