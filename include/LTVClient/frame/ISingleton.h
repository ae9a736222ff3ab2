// ISingleton: the per-thread class factory's release of the calling thread's idle instance.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_ISingleton = {0x932AB930, 0xA190, 0x11D1,
                                       {0x84, 0x67, 0x00, 0x00, 0xF8, 0x75, 0xB9, 0xC6}};
struct ISingleton : IUnknown {
  // Destroys the calling thread's instance when no client holds it any more; always S_OK.
  virtual HRESULT ReleaseThreadInstance() = 0;
};
template <>
constexpr const IID& IidOf<ISingleton>() {
  return IID_ISingleton;
}
