// CLtvConnectDialog: the modal window asking for the user name and password of a server.
#pragma once

#include "connection/CLtvBaseDlg.h"
#include "platform/core/String.h"

namespace ltv {

// The caller fills the members, runs DoModal and, after IDOK, reads user, password and save.
class CLtvConnectDialog final : public CLtvBaseDlg<CLtvConnectDialog> {
 public:
  static constexpr UINT IDD = 101;
  static constexpr int kUrlControl = 2003;
  static constexpr int kUserControl = 2001;
  static constexpr int kPasswordControl = 2002;
  static constexpr int kSaveControl = 2009;

  platform::String m_url;
  platform::String m_password;
  platform::String m_user;
  bool m_save = false;

  ~CLtvConnectDialog() override { WipeDialogSecret(m_password); }

 private:
  friend class CLtvBaseDlg<CLtvConnectDialog>;
  LRESULT OnInitDialog();
  void OnOK(WORD commandId);
};

}  // namespace ltv
