// UploadItem: its properties and the reader of the item form.
#include "siteadmin/UploadItem.h"

#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "model/ValueFields.h"
#include "platform/com/ComApi.h"

namespace ltv {

// Every setter stores a copy without a check; a NULL text is the empty one.
static HRESULT SetText(Bstr& field, BSTR text) try {
  detail::SetTextField(field, text);
  return S_OK;
} catch (...) {
  // An exception must not leave a COM method, so one thrown while the text is copied becomes a
  // failure code here, for each setter that goes through SetText.
  return HresultFromCaughtException();
}

HRESULT UploadItem::put_ItemName(BSTR name) { return SetText(m_itemName, name); }
HRESULT UploadItem::get_ItemName(BSTR* outName) {
  return detail::GetTextField(m_itemName, outName);
}
HRESULT UploadItem::put_ItemID(BSTR itemId) { return SetText(m_itemId, itemId); }
HRESULT UploadItem::get_ItemID(BSTR* outItemId) {
  return detail::GetTextField(m_itemId, outItemId);
}
HRESULT UploadItem::put_ReservedText(BSTR text) { return SetText(m_reservedText, text); }
HRESULT UploadItem::get_ReservedText(BSTR* outText) {
  return detail::GetTextField(m_reservedText, outText);
}
HRESULT UploadItem::put_PathOnServer(BSTR path) { return SetText(m_pathOnServer, path); }
HRESULT UploadItem::get_PathOnServer(BSTR* outPath) {
  return detail::GetTextField(m_pathOnServer, outPath);
}
HRESULT UploadItem::put_Description(BSTR description) {
  return SetText(m_description, description);
}
HRESULT UploadItem::get_Description(BSTR* outDescription) {
  return detail::GetTextField(m_description, outDescription);
}
HRESULT UploadItem::put_Date(double date) {
  // Stored unchecked. Until a date is put, get_Date gives the lowest double set in the header; 0
  // would not do as a mark for no date, being itself a valid DATE, 30 December 1899.
  m_date = date;
  return S_OK;
}
HRESULT UploadItem::get_Date(double* outDate) { return detail::GetValueField(m_date, outDate); }
HRESULT UploadItem::put_Committed(VARIANT_BOOL committed) {
  m_committed = committed;
  return S_OK;
}
HRESULT UploadItem::get_Committed(VARIANT_BOOL* outCommitted) {
  return detail::GetValueField(m_committed, outCommitted);
}
HRESULT UploadItem::put_ContentType(BSTR contentType) {
  return SetText(m_contentType, contentType);
}
HRESULT UploadItem::get_ContentType(BSTR* outContentType) {
  return detail::GetTextField(m_contentType, outContentType);
}

// The item is filled through a local pointer and handed over at the end, so on a failure, a null
// json included, outItem is null and no half-filled item gets out.
HRESULT UploadItemFromJson(IJsonObject* json, ComPtr<IUploadItem2>& outItem) {
  outItem = nullptr;
  RETURN_IF_NULL_ARG(json);
  ComPtr<IUploadItem2> item;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_UploadItem, item.Put()));
  struct TextMember {
    const char16_t* name;
    HRESULT (IUploadItem2::*put)(BSTR);
  };
  // Pairs a JSON member with its setter, so another text needs just a new row. ReservedText is
  // read from no member and stays empty.
  static constexpr TextMember kTexts[] = {
      {u"itemID", &IUploadItem2::put_ItemID},
      {u"itemName", &IUploadItem2::put_ItemName},
      {u"description", &IUploadItem2::put_Description},
      {u"pathOnServer", &IUploadItem2::put_PathOnServer},
  };
  for (const TextMember& member : kTexts) {
    Bstr text;
    if (detail::FindString(json, member.name, text)) {
      // The call goes through a pointer to a virtual member, so it reaches the override of the
      // created object although the table names the interface.
      RETURN_IF_FAILED(((*item).*(member.put))(text.Get()));
    }
  }
  DATE date = 0;
  // The 0 above does not reach the item by itself: without a readable date put_Date is not called
  // and the lowest double stays.
  if (detail::FindDate(json, u"date", date)) RETURN_IF_FAILED(item->put_Date(date));
  VARIANT_BOOL committed = VARIANT_TRUE;
  if (detail::FindBoolean(json, u"committed", committed)) {
    RETURN_IF_FAILED(item->put_Committed(committed));
  }
  Bstr contentType;
  if (detail::FindString(json, u"contentType", contentType)) {
    RETURN_IF_FAILED(item->put_ContentType(contentType.Get()));
  }
  outItem = std::move(item);
  return S_OK;
}

}  // namespace ltv
