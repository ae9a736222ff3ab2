// IUploader: the part size, time-out and binding of an uploader.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IUploadsClient;

inline constexpr IID IID_IUploader = {
    0x0788EAF6, 0x42AC, 0x404A, {0x89, 0x4E, 0xE0, 0x33, 0x07, 0x82, 0x91, 0x2A}};
struct IUploader : IUnknown {
  using BaseInterface = IUnknown;
  // A file longer than the part size goes up in parts of this many bytes. E_INVALIDARG below
  // 4194304 (the size stays as it was).
  virtual HRESULT put_PartSize(LONG bytes) = 0;
  virtual HRESULT get_PartSize(LONG* outBytes) = 0;
  // The uploads client's request time-out in seconds; E_UNEXPECTED before Init.
  virtual HRESULT put_Timeout(LONG seconds) = 0;
  virtual HRESULT get_Timeout(LONG* outSeconds) = 0;
  // The uploads client Init made (a new reference), or NULL before Init.
  virtual HRESULT get_UploadsClient(IUploadsClient** outClient) = 0;
  // Binds the uploader to `connection` through a new uploads client and reads the part size of
  // the setting UploadPartSizeInBytes (52428800 when missing or 0 or below; at most 2^31-1).
  // E_INVALIDARG for NULL; the client's Init failure unchanged.
  virtual HRESULT Init(IUnknown* connection) = 0;
};
template <>
constexpr const IID& IidOf<IUploader>() {
  return IID_IUploader;
}
