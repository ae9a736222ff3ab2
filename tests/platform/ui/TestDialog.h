// A small dialog for the dialog host tests, with its template on the platform library's module.
#pragma once

#include <gtest/gtest.h>

#include "platform/core/String.h"
#include "platform/kernel/Kernel.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DialogImpl.h"
#include "platform/ui/DialogTemplate.h"

namespace ltv::test {

// Supplies a sign-in dialog for driver tests: the resource text, the module it is attached to and
// the dialog class. InstallTestDialogResources has to run before TestDialog::Run, because the
// template is looked up in that module. A test sets the text fields, WM_INITDIALOG copies them
// into the controls, and IDOK copies the controls back, so the fields hold the outcome after Run.
inline constexpr const char* kTestDialogResources =
    "STRING 1 \"Name needed\"\n"
    "DIALOG 7001 \"Sign in\"\n"
    "  EDIT 10 \"\" 50,5,100,12\n"
    "  PASSWORD 11 \"\" 50,20,100,12\n"
    "  CHECKBOX 12 \"Remember\" 50,35,100,10\n"
    "  RADIO 13 \"Red\" 50,50,50,10 GROUP\n"
    "  RADIO 14 \"Blue\" 50,60,50,10\n"
    "  DEFBUTTON 1 \"OK\" 50,80,40,14 GROUP\n"
    "  BUTTON 2 \"Cancel\" 100,80,40,14\n"
    "  LABEL -1 \"Name:\" 5,5,40,12 GROUP\n"
    "  LABEL -1 \"Secret:\" 5,20,40,12\n"
    "  LABEL 20 \"\" 5,100,100,10\n"
    "END\n";

// Only the function's address matters: it leads to the module that contains it.
inline HMODULE TestDialogModule() {
  return platform::ModuleFromAddress(reinterpret_cast<const void*>(&platform::ParseDialogTemplate));
}

inline void InstallTestDialogResources() {
  ASSERT_TRUE(platform::SetModuleResources(TestDialogModule(), kTestDialogResources));
}

// Fills the name and secret boxes, reads them back on OK and refuses OK without a name.
class TestDialog final : public platform::DialogImpl<TestDialog> {
 public:
  static constexpr UINT IDD = 7001;

  INT_PTR Run() { return DoModal(TestDialogModule(), nullptr); }

  platform::String name;
  platform::String secret;
  platform::String intro;
  bool remember = false;
  bool blue = false;
  int readLimit = 512;
  int initCount = 0;
  HWND activeAtInit = nullptr;

 protected:
  bool ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM,
                            LRESULT& outResult) override {
    if (message == WM_INITDIALOG) {
      ++initCount;
      activeAtInit = GetActiveWindow() == window ? window : nullptr;
      SetDlgItemTextW(window, 10, name.c_str());
      SetDlgItemTextW(window, 11, secret.c_str());
      SetDlgItemTextW(window, 20, intro.c_str());
      // Red is checked at each start, so blue becomes true only when 14 is chosen.
      CheckDlgButton(window, 13, BST_CHECKED);
      // TRUE leaves the focus to the default choice; FALSE says the handler has set it itself, as
      // it does for an empty name.
      outResult = TRUE;
      if (name.empty()) {
        SetFocus(GetDlgItem(10));
        outResult = FALSE;
      }
      return true;
    }
    if (message != WM_COMMAND) return false;
    if (LOWORD(wParam) == IDCANCEL) {
      // Ends without reading the controls, so the fields stay as they are.
      EndDialog(IDCANCEL);
    } else if (LOWORD(wParam) == IDOK) {
      char16_t buffer[512] = {};
      // readLimit includes the terminator and must not exceed the 512 of the buffer. The returned
      // count becomes the string's length.
      name =
          platform::String(std::u16string(buffer, GetDlgItemTextW(window, 10, buffer, readLimit)));
      secret = platform::String(std::u16string(buffer, GetDlgItemTextW(window, 11, buffer, 512)));
      remember = IsDlgButtonChecked(window, 12) == BST_CHECKED;
      blue = IsDlgButtonChecked(window, 14) == BST_CHECKED;
      // name is already overwritten here, so a refused OK leaves it empty while the dialog stays
      // open.
      if (name.empty()) {
        BqMessageBox(window, u"Name needed", u"Error", MB_OK | MB_ICONEXCLAMATION);
      } else {
        EndDialog(IDOK);
      }
    }
    return true;
  }
};

}  // namespace ltv::test
