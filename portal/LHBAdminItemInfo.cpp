// LHBAdminItemInfo: a hosted service's item information, metadata and item files.
#include "portal/LHBServerObjectAdmin.h"

namespace ltv {

HRESULT LHBServerObjectAdmin::GetServiceItemInfo(BSTR, BSTR, BSTR, IItemInfo**) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::UpdateServiceItemInfo(BSTR, BSTR, BSTR, IItemInfo*) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::GetServiceItemMetadata(BSTR, BSTR, BSTR, IPropertySet**) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::UpdateServiceItemMetadata(BSTR, BSTR, BSTR, IPropertySet*) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::GetTilingServiceXml(BSTR, BSTR, BSTR) { return NotAvailableYet(); }

}  // namespace ltv
