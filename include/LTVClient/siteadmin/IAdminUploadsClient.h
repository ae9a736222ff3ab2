// IAdminUploadsClient: the uploads area of a site, under its admin URL.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IEnumUploadItem;
struct IIntegerList;
struct IUploadItem;

inline constexpr IID IID_IAdminUploadsClient = {
    0x2362AD5F, 0xC545, 0x4BD8, {0xB5, 0x38, 0x55, 0x7A, 0x1C, 0x5B, 0x89, 0xF1}};
// Each operation is one request. Upload, Register, UploadPart, GetParts and Commit need a client
// bound to an admin or publisher connection (E_FAIL with a text otherwise, before any request).
// A per-item operation uses only the item's id: E_INVALIDARG for a NULL item, an empty id, or an
// id that holds "/", "?", "#" or is "." or "..". A failing request comes back unchanged with the
// request component's error object; an answer without what it must hold gives E_FAIL. Items
// handed out are new objects the caller owns.
struct IAdminUploadsClient : IUnknown {
  using BaseInterface = IUnknown;
  // Sends the whole file at `file` in one request; the new item. `description` may be empty.
  virtual HRESULT Upload(BSTR file, BSTR description, IUploadItem** outItem) = 0;
  // Registers an item named `itemName` that parts will fill; the new item.
  virtual HRESULT Register(BSTR itemName, BSTR description, IUploadItem** outItem) = 0;
  // Sends `count` bytes of `file` from `offset` as part `partNumber` of `item`, declared as
  // "<file name>.<part number>" (only the file's own name goes to the server).
  virtual HRESULT UploadPart(IUploadItem* item, BSTR file, LONG partNumber, ULONGLONG offset,
                             LONG count) = 0;
  // The part numbers the server holds for `item`, in its order.
  virtual HRESULT GetParts(IUploadItem* item, IIntegerList** outParts) = 0;
  // Commits `item` with the part numbers of `parts`, in list order.
  virtual HRESULT Commit(IUploadItem* item, IIntegerList* parts) = 0;
  // Every item of the uploads area.
  virtual HRESULT GetItems(IEnumUploadItem** outItems) = 0;
  // The item with the id `itemId`.
  virtual HRESULT GetItem(BSTR itemId, IUploadItem** outItem) = 0;
  // Deletes `item` from the uploads area.
  virtual HRESULT Delete(IUploadItem* item) = 0;
};
template <>
constexpr const IID& IidOf<IAdminUploadsClient>() {
  return IID_IAdminUploadsClient;
}
