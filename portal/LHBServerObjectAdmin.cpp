// LHBServerObjectAdmin: binding, the cancel tracker, the sign-in string and its own slots.
#include "portal/LHBServerObjectAdmin.h"

#include "LTVClient/model/IServerObjectConfiguration.h"
#include "connection/AdminBinding.h"
#include "frame/Bstr.h"
#include "frame/Result.h"
#include "platform/com/ComApi.h"
#include "portal/PortalSignInLookups.h"

namespace ltv {

// Answers the administration's own slots mostly by handing them on. Binding goes to m_context,
// which Context() exposes, and the two catalog slots pass the same m_serverTypes to shared
// helpers. The cancel tracker is held apart from the binding, so unbinding or forgetting the
// connection leaves it in place. The sign-in string needs no bound connection, since it comes from
// the sign-in state.
bool LHBServerObjectAdmin::SupportsErrorInfo(REFIID iid) {
  return AdminSupportsErrorInfo(iid, {IID_ILHBServerObjectAdmin, IID_ISupportErrorInfo});
}

HRESULT LHBServerObjectAdmin::BindConnection(IUnknown* connection) {
  return m_context.BindConnection(connection);
}

HRESULT LHBServerObjectAdmin::UnbindConnection() {
  m_context.Unbind();
  return S_OK;
}

HRESULT LHBServerObjectAdmin::ForgetConnection() { return UnbindConnection(); }

HRESULT LHBServerObjectAdmin::SetCancelTracker(ICancelTracker* tracker) {
  // The held reference keeps the tracker alive until the next call replaces it; a null tracker
  // drops it.
  m_cancelTracker = ComPtr<ICancelTracker>(tracker);
  return S_OK;
}

HRESULT LHBServerObjectAdmin::GetSignedInPortalString(BSTR* outText) {
  if (!outText) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  *outText = nullptr;
  RETURN_HR_IF(E_FAIL, !IsUserConnectedToPortal());
  Bstr text;
  // A failed lookup and an empty string end in the same E_FAIL as a user who is not signed in, and
  // the result stays null in all three cases.
  RETURN_HR_IF(E_FAIL, FAILED(GetSignInString(text.Put())) || text.Empty());
  *outText = text.Detach();
  return S_OK;
}

HRESULT LHBServerObjectAdmin::CreateConfiguration(IServerObjectConfiguration** outConfiguration) {
  if (!outConfiguration) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  *outConfiguration = nullptr;
  // A configuration that cannot be made is no failure of the slot: the caller gets NULL.
  BqCreateInstance(CLSID_LHBServerObjectConfiguration, outConfiguration);
  return S_OK;
}

HRESULT LHBServerObjectAdmin::GetServerObjectTypes(IEnumServerObjectType** outTypes) {
  return CatalogServerObjectTypes(m_serverTypes, outTypes);
}

HRESULT LHBServerObjectAdmin::GetExtensionTypes(BSTR type,
                                                IEnumServerObjectExtensionType** outTypes) {
  return CatalogExtensionTypes(m_serverTypes, type, outTypes);
}

HRESULT LHBServerObjectAdmin::UpdateConfiguration(IServerObjectConfiguration*) {
  return ReportUnavailableOperation(E_NOTIMPL, u"UpdateConfiguration", IidOf<StubAdminSlots>(),
                                    false);
}

}  // namespace ltv
