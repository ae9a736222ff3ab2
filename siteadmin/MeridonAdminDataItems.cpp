// MeridonAdminDataItems: data items and the data store: find, read, register, edit, validate.
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

HRESULT MeridonServerObjectAdmin::FindDataItemsByParent(BSTR, IEnumMeridonDataSpaceItem**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::FindDataItemsByParentAndType(BSTR, LONG,
                                                               IEnumMeridonDataSpaceItem**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::FindDataItemsByAncestor(BSTR, IEnumMeridonDataSpaceItem**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::FindDataItemsByAncestorAndType(BSTR, LONG,
                                                                 IEnumMeridonDataSpaceItem**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::FindDataItemById(BSTR, IMeridonDataSpaceItem**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::GetDataItem(BSTR, IMeridonDataSpaceItem**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::GetDataItemWithOptions(BSTR, IPropertySet*,
                                                         IMeridonDataSpaceItem**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::RegisterDataItem(IMeridonDataSpaceItem*) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::UnregisterDataItem(BSTR) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::EditDataItem(BSTR, IMeridonDataSpaceItem*) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::ComputeTotalRefCount(BSTR, LONG*) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::ValidateDataItem(IMeridonDataSpaceItem*, VARIANT_BOOL*, BSTR*) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::ValidateAllDataItems(VARIANT_BOOL*, BSTR*) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::GetDataStoreConfiguration(IMeridonDataStoreConfiguration**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::UpdateDataStoreConfiguration(IMeridonDataStoreConfiguration*) {
  return NotAvailableYet();
}

}  // namespace ltv
