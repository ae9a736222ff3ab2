// MeridonAdminUploads: writing a service's item information and metadata (uploads).
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

HRESULT MeridonServerObjectAdmin::UpdateServiceItemInfo(BSTR, BSTR, BSTR, IItemInfo*) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::UpdateServiceItemMetadata(BSTR, BSTR, BSTR, IPropertySet*) {
  return NotAvailableYet();
}

}  // namespace ltv
