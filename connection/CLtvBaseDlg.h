// CLtvBaseDlg: the base of the connection dialogs (connect, proxy, certificate): templates from
// the library's resource module and the shared context help.
#pragma once

#include "frame/ComponentModule.h"
#include "platform/core/String.h"
#include "platform/ui/DialogImpl.h"

namespace ltv {

// Opens the pop-up help for the control under the mouse: every child control with a non-zero
// id gets the help context equal to its id.
void ShowDialogControlHelp(HWND dialog, HWND underMouse);

// The text of control `id` as the dialogs read it back: at most 510 characters.
platform::String ReadDialogItemText(HWND dialog, int id);
// Shows string `textId` with caption `captionId` of the resource module in a message box
// owned by `owner` (OK button, exclamation icon).
void ShowDialogWarning(HWND owner, UINT textId, UINT captionId);
// The credential boxes of the connect and proxy dialogs.
struct CredentialControls {
  int user;
  int password;
  int save;
};
// Puts the focus in the first empty box (user, then password) and answers FALSE; TRUE (the
// default focus) when both hold text.
LRESULT FocusFirstEmptyCredential(HWND dialog, const CredentialControls& controls,
                                  const platform::String& user, const platform::String& password);
// Reads the boxes back; true when user and password are both given, else the warning
// `missingTextId` (caption string 2) has been shown.
bool ReadCredentialControls(HWND dialog, const CredentialControls& controls, UINT missingTextId,
                            platform::String& outUser, platform::String& outPassword,
                            bool& outSave);
// Overwrites a password held in a dialog before its memory is freed.
void WipeDialogSecret(platform::String& text);
// A string of the resource module (empty when there is none).
platform::String LoadDialogString(UINT id);

// The help file of the connection dialogs.
inline constexpr const char16_t* kDialogHelpFile = u"quor_csDataSourcesGDB.hlp";

template <class T>
class CLtvBaseDlg : public platform::DialogImpl<T> {
 public:
  // Runs the dialog modally over `parent` (may be NULL): IDOK, IDCANCEL, or -1 when the dialog
  // cannot be shown. Only IDOK means the user confirmed.
  INT_PTR DoModal(HWND parent) {
    return platform::DialogImpl<T>::DoModal(ComponentModule::ResourceModule(), parent);
  }

 protected:
  // The message map the three dialogs share: WM_INITDIALOG goes to T::OnInitDialog, OK to
  // T::OnOK, Cancel ends the dialog with IDCANCEL, F1 opens nothing, WM_CONTEXTMENU opens the
  // context help; other messages are left to the host.
  bool ProcessWindowMessage(HWND /*window*/, UINT message, WPARAM wParam, LPARAM lParam,
                            LRESULT& outResult) override {
    T& self = static_cast<T&>(*this);
    outResult = 0;
    if (message == WM_INITDIALOG) {
      outResult = self.OnInitDialog();
      return true;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
      self.OnOK(LOWORD(wParam));
      return true;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
      this->EndDialog(IDCANCEL);
      return true;
    }
    if (message == WM_HELP) return true;
    if (message == WM_CONTEXTMENU) {
      BOOL handled = FALSE;
      outResult = OnContextHelp(message, wParam, lParam, handled);
      return handled != FALSE;
    }
    return false;
  }

  // WM_CONTEXTMENU: wParam is the window under the mouse.
  LRESULT OnContextHelp(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, BOOL& outHandled) {
    ShowDialogControlHelp(this->m_hWnd, reinterpret_cast<HWND>(wParam));
    outHandled = TRUE;
    return 0;
  }
};

// The dialog's parent window from the handle an interface passes as a 32-bit number.
inline HWND ParentWindowFromHandle(LONG handle) {
  return reinterpret_cast<HWND>(static_cast<LONG_PTR>(handle));
}

}  // namespace ltv
