// MeridonAdminDirectories: server directories: create, add, update, delete, read, list; input path.
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

HRESULT MeridonServerObjectAdmin::CreateServerDirectory(IServerDirectory**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::AddServerDirectory(IServerDirectory*) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::UpdateServerDirectory(IServerDirectory*) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::DeleteServerDirectory(BSTR) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::GetServerDirectory(BSTR, IServerDirectory**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::GetServerDirectories(IEnumServerDirectory**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::GetInputDirectoryPath(BSTR, BSTR, BSTR*) {
  return NotAvailableYet();
}

}  // namespace ltv
