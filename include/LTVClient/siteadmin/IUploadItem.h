// IUploadItem: one item of an uploads area, the site's own or a service's.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IUploadItem = {
    0x68BD2CAD, 0x90AF, 0x4BFB, {0x91, 0x17, 0x4F, 0x28, 0xAE, 0xD6, 0xCB, 0xE0}};
// A plain value: every put stores a copy without a check and answers S_OK; every get answers
// E_POINTER for NULL, otherwise S_OK with a new BSTR the caller frees. The item id is the key of
// every per-item request of the uploads protocol; the reserved text is the host's own.
struct IUploadItem : IUnknown {
  using BaseInterface = IUnknown;
  virtual HRESULT put_ItemName(BSTR name) = 0;
  virtual HRESULT get_ItemName(BSTR* outName) = 0;
  virtual HRESULT put_ItemID(BSTR itemId) = 0;
  virtual HRESULT get_ItemID(BSTR* outItemId) = 0;
  virtual HRESULT put_ReservedText(BSTR text) = 0;
  virtual HRESULT get_ReservedText(BSTR* outText) = 0;
  virtual HRESULT put_PathOnServer(BSTR path) = 0;
  virtual HRESULT get_PathOnServer(BSTR* outPath) = 0;
  virtual HRESULT put_Description(BSTR description) = 0;
  virtual HRESULT get_Description(BSTR* outDescription) = 0;
  // An automation date (days since 30 December 1899); a new item has the lowest finite double.
  virtual HRESULT put_Date(double date) = 0;
  virtual HRESULT get_Date(double* outDate) = 0;
  // VARIANT_TRUE for a new item.
  virtual HRESULT put_Committed(VARIANT_BOOL committed) = 0;
  virtual HRESULT get_Committed(VARIANT_BOOL* outCommitted) = 0;
};
template <>
constexpr const IID& IidOf<IUploadItem>() {
  return IID_IUploadItem;
}
