// IAdminUploader: one call that puts a local file into a site's uploads area.
#pragma once

#include "LTVClient/frame/ICancelTracker.h"
#include "LTVClient/platform/com/ComTypes.h"

struct IUploadItem;

inline constexpr IID IID_IAdminUploader = {
    0x657E7708, 0x500D, 0x47EC, {0x8E, 0x96, 0x23, 0x27, 0x08, 0x3E, 0xCD, 0xC0}};
struct IAdminUploader : IUnknown {
  using BaseInterface = IUnknown;
  // Uploads `file`: in one request up to the part size, otherwise registered under the file's
  // own name, sent in parts (a failed part is sent again after 20 seconds, three times in all
  // per upload) and committed. `tracker` (may be NULL) shows progress texts and steps and stops
  // the upload between parts (E_ABORT; the registered item stays on the server uncommitted).
  // On success *outItem is the new item; on every failure NULL. E_INVALIDARG for a path that is
  // empty or names no file; E_UNEXPECTED before Init; otherwise the failing request's result.
  virtual HRESULT Upload(BSTR file, BSTR description, ICancelTracker* tracker,
                         IUploadItem** outItem) = 0;
};
template <>
constexpr const IID& IidOf<IAdminUploader>() {
  return IID_IAdminUploader;
}
