// MeridonAdminDirectories: server directories: create, add, update, delete, read, list; input path.
#include "LTVClient/model/IServerDirectory.h"
#include "frame/Result.h"
#include "platform/com/ComApi.h"
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

HRESULT MeridonServerObjectAdmin::CreateServerDirectory(IServerDirectory** outDirectory) {
  RETURN_IF_NULL_ARG(outDirectory);
  *outDirectory = nullptr;
  BqCreateInstance(CLSID_MeridonServerDirectory, outDirectory);
  return S_OK;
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
