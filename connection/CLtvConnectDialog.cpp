// The connect dialog window: fills template 101, checks and reads back the credentials.
#include "connection/CLtvConnectDialog.h"

#include "frame/StringIds.h"

namespace ltv {

static constexpr CredentialControls kControls = {CLtvConnectDialog::kUserControl,
                                                 CLtvConnectDialog::kPasswordControl,
                                                 CLtvConnectDialog::kSaveControl};
LRESULT CLtvConnectDialog::OnInitDialog() {
  CenterWindow();
  SetDlgItemTextW(m_hWnd, kUrlControl, m_url.c_str());
  SetDlgItemTextW(m_hWnd, kUserControl, m_user.c_str());
  SetDlgItemTextW(m_hWnd, kPasswordControl, m_password.c_str());
  CheckDlgButton(m_hWnd, kSaveControl, m_save ? BST_CHECKED : BST_UNCHECKED);
  return FocusFirstEmptyCredential(m_hWnd, kControls, m_user, m_password);
}

void CLtvConnectDialog::OnOK(WORD commandId) {
  // The URL is shown only; it is not examined.
  if (ReadCredentialControls(m_hWnd, kControls, kStringAddressCredentialsMissing, m_user,
                             m_password, m_save)) {
    EndDialog(commandId);
  }
}

}  // namespace ltv
