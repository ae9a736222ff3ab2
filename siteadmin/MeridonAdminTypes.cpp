// MeridonAdminTypes: the service types and extension types, the site's own and custom ones.
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

HRESULT MeridonServerObjectAdmin::GetServerObjectTypes(IEnumServerObjectType**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::GetExtensionTypes(BSTR, IEnumServerObjectExtensionType**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::GetCustomExtensionTypes(IEnumServerObjectExtensionType**) {
  return NotAvailableYet();
}

}  // namespace ltv
