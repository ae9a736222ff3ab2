// MeridonAdminItemInfo: reading a service's item information and metadata.
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

HRESULT MeridonServerObjectAdmin::GetServiceItemInfo(BSTR, BSTR, BSTR, IItemInfo**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::GetServiceItemMetadata(BSTR, BSTR, BSTR, IPropertySet**) {
  return NotAvailableYet();
}

}  // namespace ltv
