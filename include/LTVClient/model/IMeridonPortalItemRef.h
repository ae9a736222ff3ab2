// IMeridonPortalItemRef: a reference to a portal item of a service.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Getters hand out new BSTR copies (E_POINTER for NULL); setters copy the text (NULL stores the
// empty text). A new reference has an empty item id and type and the derived text "false".
inline constexpr IID IID_IMeridonPortalItemRef = {
    0xDC620B75, 0x1D14, 0x4AB9, {0x99, 0x8C, 0x77, 0xF0, 0xDB, 0xF3, 0x1B, 0x65}};
struct IMeridonPortalItemRef : IUnknown {
  virtual HRESULT get_ItemID(BSTR* outItemId) = 0;    // slot 3
  virtual HRESULT put_ItemID(BSTR itemId) = 0;        // slot 4
  virtual HRESULT get_Type(BSTR* outType) = 0;        // slot 5
  virtual HRESULT put_Type(BSTR type) = 0;            // slot 6
  virtual HRESULT get_Derived(BSTR* outDerived) = 0;  // slot 7
  virtual HRESULT put_Derived(BSTR derived) = 0;      // slot 8
};
template <>
constexpr const IID& IidOf<IMeridonPortalItemRef>() {
  return IID_IMeridonPortalItemRef;
}
