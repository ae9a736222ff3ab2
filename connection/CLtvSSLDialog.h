// CLtvSSLDialog: the modal question whether to accept a certificate that could not be verified.
#pragma once

#include "connection/CLtvBaseDlg.h"
#include "platform/core/String.h"

namespace ltv {

// The caller sets the URL, clears the accepted flag, runs DoModal and reads the flag: it is
// true only after OK with "accept" chosen.
class CLtvSSLDialog final : public CLtvBaseDlg<CLtvSSLDialog> {
 public:
  static constexpr UINT IDD = 102;
  static constexpr int kAcceptControl = 2004;
  static constexpr int kDeclineControl = 2006;
  static constexpr int kQuestionControl = 2007;

  bool m_accepted = false;
  platform::String m_url;

 private:
  friend class CLtvBaseDlg<CLtvSSLDialog>;
  LRESULT OnInitDialog();
  void OnOK(WORD commandId);
};

// The question text: string `format` with %1 and %2 both replaced by `url` (a URL that holds
// "%1" itself is not expanded again).
platform::String FormatCertificateQuestion(const platform::String& format,
                                           const platform::String& url);

}  // namespace ltv
