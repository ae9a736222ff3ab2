// IEnumUploadItem: an enumerator of upload items.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IUploadItem;

inline constexpr IID IID_IEnumUploadItem = {
    0xF00D29B6, 0xE9D5, 0x4AC2, {0xA8, 0xC7, 0x7C, 0x83, 0x38, 0xCF, 0x88, 0xC6}};
struct IEnumUploadItem : IUnknown {
  // S_OK and the next element with a reference the caller owns; S_FALSE and NULL after the
  // last one (on every further call); E_POINTER for NULL.
  virtual HRESULT Next(IUploadItem** outItem) = 0;
  // Restarts at the first element; S_OK.
  virtual HRESULT Reset() = 0;
};
template <>
constexpr const IID& IidOf<IEnumUploadItem>() {
  return IID_IEnumUploadItem;
}
