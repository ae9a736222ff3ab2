// LHBAdminPublishing: publishing a service definition, and adding a configuration by publishing it.
#include "portal/LHBServerObjectAdmin.h"

namespace ltv {

HRESULT LHBServerObjectAdmin::PublishServiceDefinition(IServerObjectConfiguration*, VARIANT_BOOL,
                                                       VARIANT_BOOL, LONG, BSTR*, BSTR*, BSTR) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::AddConfiguration(IServerObjectConfiguration*) {
  return NotAvailableYet();
}

}  // namespace ltv
