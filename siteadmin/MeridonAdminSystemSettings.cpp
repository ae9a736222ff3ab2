// MeridonAdminSystemSettings: system properties, log settings, config store, security config.
#include "frame/Result.h"
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

HRESULT MeridonServerObjectAdmin::GetSecurityConfig(IJsonObject** outConfig) try {
  RETURN_IF_NULL_ARG(outConfig);
  *outConfig = nullptr;
  RETURN_HR_IF(E_FAIL, !m_context.Requester());
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.Send({.path = {u"security", u"config"}}, answer));
  *outConfig = answer.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::GetSystemProperties(IPropertySet**) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::UpdateSystemProperties(IPropertySet*) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::GetLogSettings(IMeridonServerLogSettings**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::EditLogSettings(IMeridonServerLogSettings*) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::GetConfigStore(IMeridonServerConfigStore**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::EditConfigStore(IMeridonServerConfigStore*) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::GetUserPrivilege(BSTR, LONG*) { return NotAvailableYet(); }

}  // namespace ltv
