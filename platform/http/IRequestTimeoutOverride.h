// IRequestTimeoutOverride: whether the request component's time-out was put or follows its
// properties.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IRequestTimeoutOverride = {
    0xB2B5627E, 0xD0BF, 0x43C8, {0xB9, 0x45, 0x9C, 0xDC, 0x57, 0x89, 0x4A, 0x0A}};
// The time-out put through IRequestTimeout, told apart from the HTTPTIMEOUT of the properties
// that the sends follow when none is put.
struct IRequestTimeoutOverride : IUnknown {
  // The seconds put through IRequestTimeout::put_Timeout; 0 when none are held.
  virtual HRESULT get_TimeoutOverride(LONG* outSeconds) = 0;
  // Drops the seconds put: later sends follow HTTPTIMEOUT of the properties again.
  virtual HRESULT ClearTimeoutOverride() = 0;
};
template <>
constexpr const IID& IidOf<IRequestTimeoutOverride>() {
  return IID_IRequestTimeoutOverride;
}
