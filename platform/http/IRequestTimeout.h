// IRequestTimeout: the time-out of the request component's later sends.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IRequestTimeout = {0xA8ABB554, 0x0DEA, 0x48C5,
                                            {0xA1, 0xC8, 0x76, 0x71, 0x4F, 0x8A, 0x27, 0xF8}};
struct IRequestTimeout : IUnknown {
  // Applies to every later send of the same object until changed.
  virtual HRESULT put_Timeout(LONG seconds) = 0;
  virtual HRESULT get_Timeout(LONG* outSeconds) = 0;
};
template <>
constexpr const IID& IidOf<IRequestTimeout>() {
  return IID_IRequestTimeout;
}
