// LHBAdminAccount: the account: version, self description, role, privileges, quota, costs, fonts.
#include "frame/Bstr.h"
#include "frame/Result.h"
#include "portal/LHBServerObjectAdmin.h"
#include "portal/PortalSignInLookups.h"

namespace ltv {

HRESULT LHBServerObjectAdmin::GetPortalSelf(IJsonObject** outSelf) try {
  RETURN_HR_IF(E_FAIL, !outSelf || !m_context.Requester());
  *outSelf = nullptr;
  Bstr portalUrl;
  RETURN_IF_FAILED(GetPortalUrl(portalUrl.Put()));
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(
      m_context.Send(portalUrl.ToString(), {.path = {u"sharing", u"portals", u"self"}}, answer));
  *outSelf = answer.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LHBServerObjectAdmin::GetServerVersion(double*) { return NotAvailableYet(); }

HRESULT LHBServerObjectAdmin::IsPublisher(VARIANT_BOOL*) { return NotAvailableYet(); }

HRESULT LHBServerObjectAdmin::GetStorageQuota(LONGLONG*) { return NotAvailableYet(); }

HRESULT LHBServerObjectAdmin::GetUserAccountAndRole(BSTR*) { return NotAvailableYet(); }

HRESULT LHBServerObjectAdmin::GetPublishingCost(IStringList*, IStringList*, double*, double*,
                                                double*, VARIANT_BOOL*, VARIANT_BOOL*) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::GetPortalFonts(IUnknown**) { return NotAvailableYet(); }

HRESULT LHBServerObjectAdmin::GetUserPrivileges(VARIANT*) { return NotAvailableYet(); }

}  // namespace ltv
