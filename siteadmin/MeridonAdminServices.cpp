// MeridonAdminServices: service configurations: create, read, write, delete, rename; manifests.
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

HRESULT MeridonServerObjectAdmin::CreateConfiguration(IServerObjectConfiguration**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::AddConfiguration(IServerObjectConfiguration*) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::GetConfiguration(BSTR, BSTR, IServerObjectConfiguration**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::UpdateConfiguration(IServerObjectConfiguration*) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::DeleteConfiguration(BSTR, BSTR) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::RenameService(BSTR, BSTR, BSTR) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::ServiceExists(BSTR, BSTR, VARIANT_BOOL*) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::CanCreateService(BSTR, BSTR, IServerObjectConfiguration*,
                                                   IJsonObject*, VARIANT_BOOL*, BSTR*) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::GetServiceManifest(BSTR, BSTR, ISVCManifest**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::GetServiceManifestJson(BSTR, BSTR, IJsonObject**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::GetInitialCacheSettings(BSTR, BSTR, ISVCInitialCache**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::GetImageServicePath(BSTR, BSTR*, BSTR*) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::ClearServiceRestCache(BSTR, BSTR) { return NotAvailableYet(); }

}  // namespace ltv
