// ILTVConnectionCacheImpl: emptying a connection cache.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_ILTVConnectionCacheImpl = {
    0xE95FE840, 0x37B0, 0x48A1, {0x8A, 0x76, 0x0B, 0xDE, 0x62, 0x53, 0x87, 0x8F}};
struct ILTVConnectionCacheImpl : IUnknown {
  using BaseInterface = IUnknown;
  // Releases every held connection, newest first; S_OK.
  virtual HRESULT Clear() = 0;
};
template <>
constexpr const IID& IidOf<ILTVConnectionCacheImpl>() {
  return IID_ILTVConnectionCacheImpl;
}
