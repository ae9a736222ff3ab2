// IFileDownloader: fetches a URL into a file or a stream.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IStream.h"

inline constexpr IID IID_IFileDownloader = {
    0xA6713ABA, 0xF2F7, 0x474C, {0x9B, 0x07, 0x74, 0x63, 0x97, 0x53, 0xCC, 0x28}};
// Downloads through the requester's settings.
struct IFileDownloader : IUnknown {
  using BaseInterface = IUnknown;
  // 1. Writes the body of a 2xx answer to `path` (replacing it); any other outcome fails with
  //    the request component's result and leaves no file behind (an existing file stays).
  virtual HRESULT Download(BSTR url, BSTR path) = 0;
  // 2. Writes the body of a 2xx answer into `stream` at its position; a failure may leave part
  //    of the body written.
  virtual HRESULT DownloadToStream(BSTR url, IStream* stream) = 0;
};
template <>
constexpr const IID& IidOf<IFileDownloader>() {
  return IID_IFileDownloader;
}
