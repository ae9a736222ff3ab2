// IUploadItem2: an upload item with its content type.
#pragma once

#include "LTVClient/siteadmin/IUploadItem.h"

// An upload item that also carries a content type; it derives from IUploadItem, so one pointer
// reaches the base properties and the new pair.
inline constexpr IID IID_IUploadItem2 = {
    0x98A5B691, 0x11DA, 0x4CF9, {0x8C, 0x5E, 0xC7, 0x11, 0xAB, 0x4B, 0xCA, 0x21}};
struct IUploadItem2 : IUploadItem {
  using BaseInterface = IUploadItem;
  virtual HRESULT put_ContentType(BSTR contentType) = 0;
  virtual HRESULT get_ContentType(BSTR* outContentType) = 0;
};
template <>
constexpr const IID& IidOf<IUploadItem2>() {
  return IID_IUploadItem2;
}
