// The proxy dialog window: fills template 103, checks and reads back the proxy credentials.
#include "connection/CLtvProxyDialog.h"

namespace ltv {

static constexpr CredentialControls kControls = {CLtvProxyDialog::kUserControl,
                                                 CLtvProxyDialog::kPasswordControl,
                                                 CLtvProxyDialog::kSaveControl};
// "User and Password properties must be entered."
static constexpr UINT kCredentialsMissingText = 10;

LRESULT CLtvProxyDialog::OnInitDialog() {
  CenterWindow();
  SetDlgItemTextW(m_hWnd, kUserControl, m_user.c_str());
  SetDlgItemTextW(m_hWnd, kPasswordControl, m_password.c_str());
  CheckDlgButton(m_hWnd, kSaveControl, BST_CHECKED);  // always starts checked
  return FocusFirstEmptyCredential(m_hWnd, kControls, m_user, m_password);
}

void CLtvProxyDialog::OnOK(WORD commandId) {
  if (ReadCredentialControls(m_hWnd, kControls, kCredentialsMissingText, m_user, m_password,
                             m_save)) {
    EndDialog(commandId);
  }
}

}  // namespace ltv
