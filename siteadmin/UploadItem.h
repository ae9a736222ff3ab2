// UploadItem: the value object of one item of an uploads area, and its reader from JSON.
#pragma once

#include <limits>

#include "LTVClient/Clsids.h"
#include "LTVClient/siteadmin/IUploadItem2.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "platform/data/IJsonObject.h"

namespace ltv {

// An item's id, name, path on the server, description, date, committed flag and content type,
// plus a text the host keeps for itself; changing it changes nothing on the server.
class UploadItem final : public ComObject<UploadItem, IUploadItem2> {
 public:
  static constexpr const CLSID& kClsid = CLSID_UploadItem;
  explicit UploadItem(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT put_ItemName(BSTR name) override;
  HRESULT get_ItemName(BSTR* outName) override;
  HRESULT put_ItemID(BSTR itemId) override;
  HRESULT get_ItemID(BSTR* outItemId) override;
  HRESULT put_ReservedText(BSTR text) override;
  HRESULT get_ReservedText(BSTR* outText) override;
  HRESULT put_PathOnServer(BSTR path) override;
  HRESULT get_PathOnServer(BSTR* outPath) override;
  HRESULT put_Description(BSTR description) override;
  HRESULT get_Description(BSTR* outDescription) override;
  HRESULT put_Date(double date) override;
  HRESULT get_Date(double* outDate) override;
  HRESULT put_Committed(VARIANT_BOOL committed) override;
  HRESULT get_Committed(VARIANT_BOOL* outCommitted) override;
  HRESULT put_ContentType(BSTR contentType) override;
  HRESULT get_ContentType(BSTR* outContentType) override;

 private:
  ~UploadItem() override = default;

  Bstr m_itemName{u""};
  Bstr m_itemId{u""};
  Bstr m_pathOnServer{u""};
  Bstr m_description{u""};
  Bstr m_reservedText{u""};
  double m_date = std::numeric_limits<double>::lowest();
  VARIANT_BOOL m_committed = VARIANT_TRUE;
  Bstr m_contentType{u""};
};

// A new item (created by its CLSID) filled from the members of an item object of the uploads
// protocol; a missing or mistyped member keeps the new item's value. Fails only when the item
// cannot be created.
HRESULT UploadItemFromJson(IJsonObject* json, ComPtr<IUploadItem2>& outItem);

}  // namespace ltv
