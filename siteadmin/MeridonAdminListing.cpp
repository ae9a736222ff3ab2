// MeridonAdminListing: the service reports of a folder, the configurations of the site or a folder.
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

HRESULT MeridonServerObjectAdmin::GetConfigurationInfos(BSTR,
                                                        IEnumServerObjectConfigurationInfo**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::GetConfigurations(IEnumServerObjectConfiguration**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::GetFolderConfigurations(BSTR, IEnumServerObjectConfiguration**) {
  return NotAvailableYet();
}

}  // namespace ltv
