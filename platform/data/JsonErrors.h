// Result codes of the JSON components.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// The text is not JSON (or a stream handed to a reader holds no complete JSON text). The error
// object's description says where and why.
inline constexpr HRESULT E_JSON_SYNTAX = MakeHresult(0x80040A01);
// The text nests objects and arrays deeper than kJsonMaxDepth.
inline constexpr HRESULT E_JSON_TOO_DEEP = MakeHresult(0x80040A02);
// The text is JSON but its top-level value is not of the kind asked for (an array given to an
// object's Parse, for example).
inline constexpr HRESULT E_JSON_WRONG_KIND = MakeHresult(0x80040A03);

namespace ltv::platform {
// The deepest nesting of objects and arrays that the components read or write.
inline constexpr int kJsonMaxDepth = 512;
}  // namespace ltv::platform
