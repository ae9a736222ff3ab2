// MeridonAdminStatistics: service statistics, indexing status, clearing the REST cache.
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

HRESULT MeridonServerObjectAdmin::GetServiceStatistics(BSTR, BSTR, IMeridonServiceStatistics**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::GetIndexingStatus(BSTR, BSTR, IMeridonIndexingStatus**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::ClearRestCache() { return NotAvailableYet(); }

}  // namespace ltv
