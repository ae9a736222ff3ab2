// LHBAdminSharing: the sharing of portal items: reading it, sharing one service's item or a list.
#include "portal/LHBServerObjectAdmin.h"

namespace ltv {

HRESULT LHBServerObjectAdmin::GetItemSharing(BSTR, BSTR, ILHBSharingOptions**) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::ShareServiceItem(BSTR, BSTR, ILHBSharingOptions*) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::ShareItems(BSTR, ILHBSharingOptions*) { return NotAvailableYet(); }

}  // namespace ltv
