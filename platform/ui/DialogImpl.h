// DialogImpl: the base of a modal dialog class over a template, routing the dialog's messages
// to the class's ProcessWindowMessage.
#pragma once

#include "platform/ui/Dialogs.h"

namespace ltv::platform {

// T names its template with `static constexpr UINT IDD`.
template <class T>
class DialogImpl {
 public:
  DialogImpl() = default;
  virtual ~DialogImpl() = default;
  DialogImpl(const DialogImpl&) = delete;
  DialogImpl& operator=(const DialogImpl&) = delete;

  // Runs the dialog of template T::IDD of `module` over `parent`: the code given to EndDialog
  // (IDOK, IDCANCEL, ...), or -1 when the dialog cannot be shown.
  INT_PTR DoModal(HINSTANCE module, HWND parent) {
    return DialogBoxParamW(module, MAKEINTRESOURCEW(T::IDD), parent, &DialogImpl::StartProc,
                           reinterpret_cast<LPARAM>(this));
  }

  HWND m_hWnd = nullptr;

 protected:
  // Handles one message: true (with `outResult`) when handled.
  virtual bool ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    LRESULT& outResult) = 0;
  virtual void OnFinalMessage(HWND /*window*/) {}

  BOOL EndDialog(INT_PTR result) { return ::EndDialog(m_hWnd, result); }
  HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
  // Dialogs have no position on a text driver; centring leaves them as they are.
  BOOL CenterWindow() { return TRUE; }

 private:
  static INT_PTR StartProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
      auto* self = reinterpret_cast<DialogImpl*>(lParam);
      self->m_hWnd = window;
      SetWindowLongPtrW(window, DWLP_USER, lParam);
    }
    auto* self = reinterpret_cast<DialogImpl*>(GetWindowLongPtrW(window, DWLP_USER));
    if (!self) return FALSE;
    try {
      LRESULT result = 0;
      if (!self->ProcessWindowMessage(window, message, wParam, lParam, result)) return FALSE;
      // WM_INITDIALOG answers its own result (whether the default focus applies).
      return message == WM_INITDIALOG ? static_cast<INT_PTR>(result) : TRUE;
    } catch (...) {
      // A handler that fails closes the dialog as Cancel; nothing is accepted.
      ::EndDialog(window, IDCANCEL);
      return TRUE;
    }
  }
};

}  // namespace ltv::platform
