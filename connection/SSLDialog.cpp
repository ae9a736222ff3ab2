// SSLDialog: runs the certificate question over a property set.
#include "connection/SSLDialog.h"

#include "LTVClient/ResultCodes.h"
#include "connection/CLtvSSLDialog.h"
#include "frame/Bstr.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "platform/data/IPropertySet.h"

namespace ltv {

HRESULT SSLDialog::DoModal(LONG parentWindow, IPropertySet* properties) try {
  RETURN_IF_NULL_ARG(properties);
  Variant url;
  if (FAILED(properties->GetProperty(Bstr(u"URL").Get(), url.Put())) || url.vt != VT_BSTR) {
    return E_FAIL;
  }
  CLtvSSLDialog dialog;
  dialog.m_url = platform::String(url.bstrVal);
  dialog.m_accepted = false;
  const INT_PTR end = dialog.DoModal(ParentWindowFromHandle(parentWindow));
  // Cancel, and a dialog that could not be shown (-1), are no answer; only OK with "accept"
  // chosen accepts.
  if (end != IDOK) return E_LTV_USER_CANCELLED;
  if (!dialog.m_accepted) return E_FAIL;
  properties->SetProperty(Bstr(u"SSLVERIFYPEER").Get(), Variant::FromBool(false));
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
