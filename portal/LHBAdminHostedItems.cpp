// LHBAdminHostedItems: hosted items: looking one up by name, its related definition, deleting it.
#include "portal/LHBServerObjectAdmin.h"

namespace ltv {

HRESULT LHBServerObjectAdmin::IsServiceNameAvailable(BSTR, BSTR, VARIANT_BOOL*) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::FindRelatedServiceDefinition(BSTR, BSTR*) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::DeleteConfiguration(BSTR, BSTR) { return NotAvailableYet(); }

}  // namespace ltv
