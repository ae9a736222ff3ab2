// MeridonAdminFolders: the folders: create, delete, rename, list, folder info; registered folders.
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

HRESULT MeridonServerObjectAdmin::CreateFolder(BSTR) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::DeleteFolder(BSTR) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::RenameFolder(BSTR, BSTR) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::GetFolders(BSTR, IEnumBSTR**) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::GetFolderInfo(BSTR, IPropertySet**) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::UpdateFolderInfo(BSTR, IPropertySet*) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::RegisterFolders(BSTR, BSTR, IEnumBSTR*) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::GetRegisteredFolders(BSTR, BSTR, IEnumBSTR**) {
  return NotAvailableYet();
}

}  // namespace ltv
