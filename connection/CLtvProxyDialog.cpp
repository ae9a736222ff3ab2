// The proxy dialog window: fills template 103, checks and reads back the proxy credentials.
#include "connection/CLtvProxyDialog.h"

#include "frame/StringIds.h"

namespace ltv {

static constexpr CredentialControls kControls = {CLtvProxyDialog::kUserControl,
                                                 CLtvProxyDialog::kPasswordControl,
                                                 CLtvProxyDialog::kSaveControl};
LRESULT CLtvProxyDialog::OnInitDialog() {
  CenterWindow();
  SetDlgItemTextW(m_hWnd, kUserControl, m_user.c_str());
  SetDlgItemTextW(m_hWnd, kPasswordControl, m_password.c_str());
  CheckDlgButton(m_hWnd, kSaveControl, BST_CHECKED);  // always starts checked
  return FocusFirstEmptyCredential(m_hWnd, kControls, m_user, m_password);
}

void CLtvProxyDialog::OnOK(WORD commandId) {
  if (ReadCredentialControls(m_hWnd, kControls, kStringCredentialsMissing, m_user, m_password,
                             m_save)) {
    EndDialog(commandId);
  }
}

}  // namespace ltv
