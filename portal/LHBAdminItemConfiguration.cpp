// LHBAdminItemConfiguration: the service configuration kept with a hosted item, its initial cache.
#include "portal/LHBServerObjectAdmin.h"

namespace ltv {

HRESULT LHBServerObjectAdmin::GetItemServiceConfiguration(IServerObjectConfiguration*,
                                                          IServerObjectConfiguration**) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::GetInitialCacheSettings(BSTR, BSTR, ISVCInitialCache**) {
  return NotAvailableYet();
}

}  // namespace ltv
