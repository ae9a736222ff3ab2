// IServerObjectProxy: a client-side object for one service of a site.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IServerObjectProxy = {
    0x7C25FB69, 0xEAC4, 0x433C, {0xB0, 0x8C, 0x7A, 0xE3, 0x9E, 0x83, 0xFF, 0xBD}};
// The identity every proxy answers; its operations are those of the proxy's own interfaces.
struct IServerObjectProxy : IUnknown {
  using BaseInterface = IUnknown;
};
template <>
constexpr const IID& IidOf<IServerObjectProxy>() {
  return IID_IServerObjectProxy;
}
