// ConnectDialog: runs the connect dialog over a property set.
#include "connection/ConnectDialog.h"

#include "LTVClient/ResultCodes.h"
#include "connection/CLtvConnectDialog.h"
#include "frame/Bstr.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "platform/data/IPropertySet.h"

namespace ltv {

// Reads `name`: S_FALSE when absent, S_OK with the value when present.
static HRESULT ReadOptional(IPropertySet* properties, const char16_t* name, Variant& outValue) {
  // Whatever failure GetProperty reports counts as absent, so the dialog opens with that field at
  // its default.
  return SUCCEEDED(properties->GetProperty(Bstr(name).Get(), outValue.Put())) ? S_OK : S_FALSE;
}

// Collects the starting values before any window appears. A URL, USER or PASSWORD of the wrong
// type stops the call with E_FAIL, while an absent one is skipped.
HRESULT ConnectDialog::ReadDialogProperties(IPropertySet* properties, DialogValues& values) {
  Variant value;
  if (ReadOptional(properties, u"URL", value) == S_OK) {
    if (value.vt != VT_BSTR) return E_FAIL;
    values.url = platform::String(value.bstrVal);
  }
  if (ReadOptional(properties, u"USER", value) == S_OK) {
    if (value.vt != VT_BSTR) return E_FAIL;
    values.user = platform::String(value.bstrVal);
  }
  if (ReadOptional(properties, u"PASSWORD", value) == S_OK) {
    if (value.vt == VT_BSTR) {
      // A password is accepted either as plain text or as an encrypted byte array, which is
      // decrypted for the edit box.
      values.password = platform::String(value.bstrVal);
    } else if (value.vt == (VT_ARRAY | VT_UI1)) {
      Bstr clear;
      RETURN_IF_FAILED(m_encrypt.DecryptString(value, clear.Put()));
      values.password = clear.ToString();
    } else {
      return E_FAIL;
    }
  }
  // Unlike the texts above, a flag that is not a VT_BOOL is ignored rather than refused.
  if (ReadOptional(properties, u"HIDEUSERPROPERTY", value) == S_OK && value.vt == VT_BOOL) {
    values.hide = value.boolVal != VARIANT_FALSE;
  }
  return S_OK;
}

// Puts the confirmed values back into the caller's set. The URL is not written, since the dialog
// only shows it.
HRESULT ConnectDialog::WriteDialogProperties(IPropertySet* properties, const DialogValues& values) {
  if (!values.user.empty()) {
    properties->SetProperty(Bstr(u"USER").Get(), Variant::FromString(values.user.c_str()));
  }
  if (!values.password.empty()) {
    Variant encrypted;
    // The password is stored encrypted even when it was read as plain text; if encryption fails,
    // no PASSWORD is written.
    if (FAILED(m_encrypt.EncryptString(values.password.c_str(), encrypted.Put()))) return E_FAIL;
    properties->SetProperty(Bstr(u"PASSWORD").Get(), encrypted);
  }
  properties->SetProperty(Bstr(u"HIDEUSERPROPERTY").Get(), Variant::FromBool(values.hide));
  return S_OK;
}

// Runs in three steps: read the set, show the dialog, write the answer back. The set is touched
// only after IDOK.
HRESULT ConnectDialog::DoModal(LONG parentWindow, IPropertySet* properties) try {
  RETURN_IF_NULL_ARG(properties);
  DialogValues values;
  RETURN_IF_FAILED(ReadDialogProperties(properties, values));
  CLtvConnectDialog dialog;
  dialog.m_url = values.url;
  if (!values.user.empty()) dialog.m_user = values.user;
  if (!values.password.empty()) dialog.m_password = values.password;
  // The save box is the reverse of HIDEUSERPROPERTY: a hide flag of true opens it unchecked, and
  // leaving it unchecked writes true again.
  dialog.m_save = !values.hide;
  // Only OK is an answer: Cancel and a dialog that could not be shown (-1) leave the set as
  // it was.
  if (dialog.DoModal(ParentWindowFromHandle(parentWindow)) != IDOK) return E_LTV_USER_CANCELLED;
  // The dialog ends with IDOK only when both boxes hold text, so user and password are not empty
  // from here on.
  values.user = dialog.m_user;
  values.password = dialog.m_password;
  values.hide = !dialog.m_save;
  return WriteDialogProperties(properties, values);
} catch (...) {
  // Exceptions become an HRESULT here, because they must not cross a COM method boundary.
  return HresultFromCaughtException();
}

}  // namespace ltv
