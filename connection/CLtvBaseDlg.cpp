// The shared context help of the connection dialogs.
#include "connection/CLtvBaseDlg.h"

#include <vector>

#include "frame/StringIds.h"
#include "platform/http/SecretText.h"
#include "platform/ui/Help.h"

namespace ltv {

// Holds what the connection dialogs share: context help, reading and wiping edit text, resource
// strings and the handling of credential boxes. A dialog calls FocusFirstEmptyCredential when it
// opens and ReadCredentialControls on OK. The latter fills its outputs before it checks them, so
// they hold the typed text even when it warns and returns false, and the dialog then stays open
// for another try.
void ShowDialogControlHelp(HWND dialog, HWND underMouse) {
  try {
    std::vector<DWORD> pairs;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      const int id = GetDlgCtrlID(child);
      // An id of 0 would read as the end of the pair list and cut off the controls after it.
      if (id == 0) continue;
      // The list holds pairs of control id and help context, here the same number: control 2001
      // adds 2001, 2001.
      pairs.push_back(static_cast<DWORD>(id));
      pairs.push_back(static_cast<DWORD>(id));
    }
    pairs.push_back(0);
    pairs.push_back(0);
    QUORLocale::QUOR_WinHelp(underMouse, kDialogHelpFile, HELP_CONTEXTMENU,
                             reinterpret_cast<UINT_PTR>(pairs.data()));
  } catch (...) {
    // Help is a courtesy: nothing is reported when it cannot be offered.
  }
}

platform::String ReadDialogItemText(HWND dialog, int id) {
  char16_t buffer[512] = {};
  // The count of 511 includes the terminating null, so a text of 600 characters comes back as its
  // first 510.
  const UINT length = GetDlgItemTextW(dialog, id, buffer, 511);
  return platform::String(std::u16string(buffer, length));
}

void WipeDialogSecret(platform::String& text) {
  // The wipe has to come before clear(), which sets the size to 0 and would leave no bytes to
  // overwrite.
  platform::WipeBytes(text.data(), text.size() * sizeof(char16_t));
  text.clear();
}

platform::String LoadDialogString(UINT id) {
  platform::String text;
  text.LoadStringW(ComponentModule::ResourceModule(), id);
  return text;
}

void ShowDialogWarning(HWND owner, UINT textId, UINT captionId) {
  const platform::String text = LoadDialogString(textId);
  const platform::String caption = LoadDialogString(captionId);
  BqMessageBox(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

LRESULT FocusFirstEmptyCredential(HWND dialog, const CredentialControls& controls,
                                  const platform::String& user, const platform::String& password) {
  if (user.empty()) {
    SetFocus(GetDlgItem(dialog, controls.user));
    // FALSE from WM_INITDIALOG keeps the focus set here; TRUE would let the system move it to its
    // default control.
    return FALSE;
  }
  if (password.empty()) {
    SetFocus(GetDlgItem(dialog, controls.password));
    return FALSE;
  }
  return TRUE;
}

bool ReadCredentialControls(HWND dialog, const CredentialControls& controls, UINT missingTextId,
                            platform::String& outUser, platform::String& outPassword,
                            bool& outSave) {
  outUser = ReadDialogItemText(dialog, controls.user);
  outPassword = ReadDialogItemText(dialog, controls.password);
  outSave = IsDlgButtonChecked(dialog, controls.save) == BST_CHECKED;
  if (!outUser.empty() && !outPassword.empty()) return true;
  ShowDialogWarning(dialog, missingTextId, kStringErrorCaption);
  return false;
}

}  // namespace ltv
