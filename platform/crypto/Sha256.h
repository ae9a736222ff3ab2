// SHA-256 of a byte string, for certificate fingerprints.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/ComTypes.h"

namespace ltv::platform {

// The digest as 64 lower-case hex digits.
LTV_PLATFORM_API std::string Sha256Hex(std::string_view bytes);

}  // namespace ltv::platform
