// IDownloadLimit: the largest body the request component's later downloads may write.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IDownloadLimit = {0xBC7AF44A, 0x9FA1, 0x4DC7,
                                           {0xAB, 0xEF, 0x64, 0xEE, 0xCD, 0x6D, 0x32, 0x7E}};
struct IDownloadLimit : IUnknown {
  // Applies to every later Download of the same object until changed; 0 (the default): none.
  // A body passing it stops the transfer, leaves no file and fails with 0x8004025F.
  virtual HRESULT put_DownloadLimit(LONG bytes) = 0;
  virtual HRESULT get_DownloadLimit(LONG* outBytes) = 0;
};
template <>
constexpr const IID& IidOf<IDownloadLimit>() {
  return IID_IDownloadLimit;
}
