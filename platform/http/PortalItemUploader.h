// PortalItemUploader: puts a local file on the signed-in portal as an item, and reads whether the
// portal has finished unpacking it.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "platform/http/IRestRequester.h"

inline constexpr CLSID CLSID_PortalItemUploader = {
    0x62BA143D, 0x37D5, 0x483A, {0x93, 0xE9, 0x88, 0x01, 0x2E, 0x64, 0x6D, 0x40}};

inline constexpr IID IID_IPortalItemUploader = {
    0xC0A38FAC, 0x5DDA, 0x4548, {0x91, 0x7A, 0xC4, 0x0F, 0x2C, 0x48, 0xB3, 0x10}};

// The item kind of a service-definition package (".sd"), the one kind the uploader knows.
inline constexpr LONG kPortalItemKindServiceDefinition = 19;

// Uploads go below "<portal>/sharing/rest/content/users/<user>/": "addItem" (in the folder when
// one is named) opens the item, "items/<id>/addPart" takes the file in ranges read from disk as
// they are sent, "items/<id>/commit" ends it and "items/<id>/status" tells its state. Every
// failure carries an error object with a text; a failed request's own is passed on.
struct IPortalItemUploader : IUnknown {
  using BaseInterface = IUnknown;
  // 1. Uploads the file at `path` as a new item of `itemKind` into the folder `folderId` (NULL
  //    or empty: the user's root folder). NULL texts take their defaults (the title is the
  //    file's name without its extension); the extent is the item's, when not all 0.0; with
  //    `async` VARIANT_TRUE the portal unpacks the item after the upload, and GetItemStatus says
  //    when it is done. Gives the item's address below the portal and its id. E_INVALIDARG for
  //    an unknown kind, a path that is no regular file, or an id that may not stand in a URL
  //    path ("/", "?", "#", "." or ".."); E_UNEXPECTED before SetRequestTarget.
  virtual HRESULT UploadItem(BSTR title, BSTR description, BSTR tags, LONG itemKind, BSTR snippet,
                             BSTR typeKeywords, BSTR accessInformation, BSTR licenseInfo,
                             BSTR path, BSTR folderId, BSTR thumbnailPath, double xmin,
                             double ymin, double xmax, double ymax, VARIANT_BOOL async,
                             BSTR* outItemAddress, BSTR* outItemId) = 0;
  // 2. The item's state as the portal tells it ("processing", "completed", "failed", or the
  //    empty text when it said none). `owner` NULL: the user of SetRequestTarget; `jobType` NULL:
  //    the item's own state.
  virtual HRESULT GetItemStatus(BSTR owner, BSTR jobType, BSTR itemId, BSTR* outStatus) = 0;
  // 3. The request object the uploads go through (it carries the user's sign-in), the portal's
  //    address and the user whose content gets the items. The caller checks that the address is
  //    one the request object may go to.
  virtual HRESULT SetRequestTarget(IRestRequester* requester, BSTR portalUrl, BSTR user) = 0;
};
template <>
constexpr const IID& IidOf<IPortalItemUploader>() {
  return IID_IPortalItemUploader;
}

namespace ltv::platform {

// How many bytes of the file one "addPart" request carries.
inline constexpr LONG kPortalUploadPartBytes = 8 * 1024 * 1024;

IClassFactory* PortalItemUploaderFactory();

}  // namespace ltv::platform
