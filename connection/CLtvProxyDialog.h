// CLtvProxyDialog: the modal window asking for the user name and password of the proxy.
#pragma once

#include "connection/CLtvBaseDlg.h"
#include "platform/core/String.h"

namespace ltv {

// The caller fills user and password, runs DoModal and, after IDOK, reads user, password and
// save (the save box always starts checked).
class CLtvProxyDialog final : public CLtvBaseDlg<CLtvProxyDialog> {
 public:
  static constexpr UINT IDD = 103;
  static constexpr int kUserControl = 2001;
  static constexpr int kPasswordControl = 2002;
  static constexpr int kSaveControl = 2008;

  platform::String m_password;
  platform::String m_user;
  bool m_save = false;

  ~CLtvProxyDialog() override { WipeDialogSecret(m_password); }

 private:
  friend class CLtvBaseDlg<CLtvProxyDialog>;
  LRESULT OnInitDialog();
  void OnOK(WORD commandId);
};

}  // namespace ltv
