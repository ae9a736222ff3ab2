// ProxyDialog: runs the proxy dialog over the proxy credentials store.
#include "connection/ProxyDialog.h"

#include "LTVClient/ResultCodes.h"
#include "connection/CLtvProxyDialog.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Result.h"
#include "platform/com/ComApi.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/IProxyCredentialsStore.h"

namespace ltv {

HRESULT ProxyDialog::DoModal(LONG parentWindow, IPropertySet* /*properties*/) try {
  ComPtr<IProxyCredentialsStore> store;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_ProxyCredentialsStore, store.Put()));
  VARIANT_BOOL cancelledBefore = VARIANT_FALSE;
  store->get_PromptCancelled(&cancelledBefore);
  if (cancelledBefore == VARIANT_TRUE) return E_LTV_USER_CANCELLED;

  CLtvProxyDialog dialog;
  Bstr user;
  Bstr password;
  if (SUCCEEDED(store->get_User(user.Put())) && !user.Empty()) dialog.m_user = user.ToString();
  if (SUCCEEDED(store->get_Password(password.Put())) && !password.Empty()) {
    dialog.m_password = password.ToString();
  }
  const INT_PTR end = dialog.DoModal(ParentWindowFromHandle(parentWindow));
  if (end == IDCANCEL) {
    store->put_PromptCancelled(VARIANT_TRUE);
    return E_LTV_USER_CANCELLED;
  }
  // A dialog that could not be shown is no answer: nothing is accepted or stored, and later
  // prompts are not suppressed.
  if (end != IDOK) return E_LTV_USER_CANCELLED;
  store->put_Accepted(VARIANT_TRUE);
  store->put_User(Bstr(dialog.m_user).Get());
  store->put_Password(Bstr(dialog.m_password).Get());
  if (dialog.m_save) {
    store->Remember();
  } else {
    store->KeepUntilRefused();
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
