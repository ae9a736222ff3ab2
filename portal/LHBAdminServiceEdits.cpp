// LHBAdminServiceEdits: a hosted service's description and edits: scale range, tiles, refresh.
#include "portal/LHBServerObjectAdmin.h"

namespace ltv {

HRESULT LHBServerObjectAdmin::GetServiceDescriptionJson(IServerObjectConfiguration*,
                                                        IJsonObject**) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::GetServiceJson(IServerObjectConfiguration*, VARIANT_BOOL,
                                             IJsonObject**) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::SetServiceScaleRange(IServerObjectConfiguration*, double, double,
                                                   BSTR) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::GetServiceScaleRange(IServerObjectConfiguration*, double*, double*) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::SetExportTilesSettings(IServerObjectConfiguration*) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::RefreshHostedService(IServerObjectConfiguration*) {
  return NotAvailableYet();
}

}  // namespace ltv
