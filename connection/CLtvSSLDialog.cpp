// The certificate question window over template 102.
#include "connection/CLtvSSLDialog.h"

#include "frame/StringIds.h"

namespace ltv {

// Builds the certificate question around the URL, shows it with the focus on the decline choice,
// and keeps the user's choice in m_accepted.
platform::String FormatCertificateQuestion(const platform::String& format,
                                           const platform::String& url) {
  platform::String text;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A "%" at the very end, or before another character, is copied as it is. With URL "u", "Trust
    // %1?" becomes "Trust u?".
    if (format[i] == u'%' && i + 1 < format.size() &&
        (format[i + 1] == u'1' || format[i + 1] == u'2')) {
      text += url;
      ++i;
    } else {
      text += format[i];
    }
  }
  return text;
}

LRESULT CLtvSSLDialog::OnInitDialog() {
  CenterWindow();
  const platform::String question =
      FormatCertificateQuestion(LoadDialogString(kStringCertificateQuestion), m_url);
  SetDlgItemTextW(m_hWnd, kQuestionControl, question.c_str());
  CheckDlgButton(m_hWnd, m_accepted ? kAcceptControl : kDeclineControl, BST_CHECKED);
  SetFocus(GetDlgItem(kDeclineControl));
  return FALSE;
}

void CLtvSSLDialog::OnOK(WORD /*commandId*/) {
  // OK with decline chosen also ends in IDOK, so the caller must read m_accepted and not rely on
  // the dialog's result.
  m_accepted = IsDlgButtonChecked(m_hWnd, kAcceptControl) == BST_CHECKED;
  EndDialog(IDOK);
}

}  // namespace ltv
