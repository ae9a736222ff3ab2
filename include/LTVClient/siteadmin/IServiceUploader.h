// IServiceUploader: one call that puts a local file into the uploads of one service.
#pragma once

#include "LTVClient/frame/ICancelTracker.h"
#include "LTVClient/platform/com/ComTypes.h"

struct ILTVServerObjectName;
struct IUploadItem;

inline constexpr IID IID_IServiceUploader = {
    0x0FB7B5A0, 0xF5C5, 0x412B, {0xAA, 0x10, 0x8D, 0x34, 0xB2, 0xD5, 0x83, 0xD9}};
struct IServiceUploader : IUnknown {
  using BaseInterface = IUnknown;
  // As IAdminUploader::Upload, into the uploads of `service`. A file larger than the service's
  // maximum upload size fails with E_LTV_UPLOAD_TOO_LARGE and a text; a service that states no
  // maximum (or whose answer fails) takes any size. E_INVALIDARG for a NULL service name.
  virtual HRESULT Upload(BSTR file, BSTR description, ILTVServerObjectName* service,
                         ICancelTracker* tracker, IUploadItem** outItem) = 0;
};
template <>
constexpr const IID& IidOf<IServiceUploader>() {
  return IID_IServiceUploader;
}
