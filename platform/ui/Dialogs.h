// The window-system functions of modal dialogs and message boxes, served by the dialog host
// (platform/ui/DialogHost.h). Only dialogs from templates and message boxes exist.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

using INT_PTR = std::intptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using DLGPROC = INT_PTR (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Messages a dialog procedure receives.
inline constexpr UINT WM_HELP = 0x0053;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr WORD BN_CLICKED = 0;

// Dialog end codes and message box answers.
inline constexpr INT IDOK = 1;
inline constexpr INT IDCANCEL = 2;
inline constexpr INT IDABORT = 3;
inline constexpr INT IDRETRY = 4;
inline constexpr INT IDIGNORE = 5;
inline constexpr INT IDYES = 6;
inline constexpr INT IDNO = 7;

// Message box styles: buttons (low four bits), icon, default button.
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_RETRYCANCEL = 0x0005;
inline constexpr UINT MB_TYPEMASK = 0x000F;
inline constexpr UINT MB_ICONHAND = 0x0010;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr UINT MB_ICONASTERISK = 0x0040;
inline constexpr UINT MB_DEFBUTTON2 = 0x0100;

// Check box and radio button states.
inline constexpr UINT BST_UNCHECKED = 0;
inline constexpr UINT BST_CHECKED = 1;

// GetWindow relations and the dialog's user data slot.
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_CHILD = 5;
inline constexpr int DWLP_USER = static_cast<int>(2 * sizeof(LRESULT));

constexpr WORD LOWORD(UINT_PTR value) { return static_cast<WORD>(value & 0xFFFF); }
constexpr WORD HIWORD(UINT_PTR value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) {
  return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16);
}
inline LPCWSTR MAKEINTRESOURCEW(UINT id) {
  return reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(static_cast<WORD>(id)));
}

extern "C" {

// Runs the dialog of template `templateName` (MAKEINTRESOURCEW(id)) of `module` modally through
// the installed driver and answers the code given to EndDialog; -1 when the dialog cannot be
// shown (no driver, no terminal, no such template). WM_INITDIALOG carries `initParam`.
LTV_PLATFORM_API INT_PTR DialogBoxParamW(HINSTANCE module, LPCWSTR templateName, HWND parent,
                                         DLGPROC dialogProc, LPARAM initParam);
// Ends the modal dialog with `result` once the current message is handled.
LTV_PLATFORM_API BOOL EndDialog(HWND dialog, INT_PTR result);
// The control `id` of a dialog, or NULL.
LTV_PLATFORM_API HWND GetDlgItem(HWND dialog, int id);
// The id of a control (-1 for labels without one), 0 for a window that is not a control.
LTV_PLATFORM_API int GetDlgCtrlID(HWND control);
// A dialog's first control (GW_CHILD) or a control's next sibling (GW_HWNDNEXT), or NULL.
LTV_PLATFORM_API HWND GetWindow(HWND window, UINT relation);
// Copies a control's text (terminated, cut to maxCount - 1 characters); answers its length.
LTV_PLATFORM_API UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int maxCount);
LTV_PLATFORM_API BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
LTV_PLATFORM_API BOOL CheckDlgButton(HWND dialog, int id, UINT check);
LTV_PLATFORM_API UINT IsDlgButtonChecked(HWND dialog, int id);
// Gives the keyboard focus to a control; answers the control that had it.
LTV_PLATFORM_API HWND SetFocus(HWND control);
LTV_PLATFORM_API HWND GetFocus();
// The innermost modal dialog running on this thread, or NULL.
LTV_PLATFORM_API HWND GetActiveWindow();
// The user data slot of a dialog (DWLP_USER only).
LTV_PLATFORM_API LONG_PTR GetWindowLongPtrW(HWND dialog, int index);
LTV_PLATFORM_API LONG_PTR SetWindowLongPtrW(HWND dialog, int index, LONG_PTR value);

// The core library's message box: asks through the installed driver and answers IDOK, IDCANCEL,
// IDYES, IDNO, ...; 0 when no message box can be shown.
LTV_PLATFORM_API INT BqMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style);

}  // extern "C"
