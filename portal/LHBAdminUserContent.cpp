// LHBAdminUserContent: the user's content, folders and groups, and the portal's federated servers.
#include "portal/LHBServerObjectAdmin.h"

namespace ltv {

HRESULT LHBServerObjectAdmin::GetUserGroups(IEnumLHBGroupInfo**) { return NotAvailableYet(); }

HRESULT LHBServerObjectAdmin::GetUserFolders(BSTR*) { return NotAvailableYet(); }

HRESULT LHBServerObjectAdmin::GetUserContent(BSTR, IJsonObject**) { return NotAvailableYet(); }

HRESULT LHBServerObjectAdmin::GetFederatedServers(IEnumLHBFederatedServerInfo**) {
  return NotAvailableYet();
}

}  // namespace ltv
