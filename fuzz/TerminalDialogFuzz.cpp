// Fuzz target of the terminal dialog input: the bytes are what the user types (through a pipe)
// while a dialog of every control kind runs on the terminal driver, then a Yes/No message box.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/kernel/Kernel.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DialogHost.h"
#include "platform/ui/DialogImpl.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/TerminalDialogDriver.h"

namespace lp = ltv::platform;

namespace {

constexpr const char* kResources =
    "DIALOG 7001 \"Sign in\"\n"
    "  EDIT 10 \"\" 50,5,100,12\n"
    "  PASSWORD 11 \"\" 50,20,100,12\n"
    "  EDIT 15 \"fixed\" 50,27,100,12 READONLY\n"
    "  CHECKBOX 12 \"Remember\" 50,35,100,10\n"
    "  RADIO 13 \"Red\" 50,50,50,10 GROUP\n"
    "  RADIO 14 \"Blue\" 50,60,50,10\n"
    "  DEFBUTTON 1 \"OK\" 50,80,40,14 GROUP\n"
    "  BUTTON 2 \"Cancel\" 100,80,40,14\n"
    "  BUTTON 3 \"More\" 150,80,40,14\n"
    "  LABEL -1 \"Name:\" 5,5,40,12 GROUP\n"
    "  LABEL -1 \"Secret:\" 5,20,40,12\n"
    "  LABEL 20 \"Intro\" 5,100,100,10\n"
    "END\n";

HMODULE Module() {
  return lp::ModuleFromAddress(reinterpret_cast<const void*>(&lp::ParseDialogTemplate));
}

// The terminal driver on a pipe: it reads the pipe as it would a terminal.
class PipeDriver final : public lp::DialogDriver {
 public:
  explicit PipeDriver(int input, int output) : m_terminal(input, output, false) {}
  bool CanShow() override { return true; }
  void Run(lp::DialogSession& session) override { m_terminal.Run(session); }
  INT ShowMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption,
                     UINT style) override {
    return m_terminal.ShowMessageBox(owner, text, caption, style);
  }

 private:
  lp::TerminalDialogDriver m_terminal;
};

// Refuses OK while the name is empty, as the library's dialogs refuse missing fields.
class Dialog final : public lp::DialogImpl<Dialog> {
 public:
  static constexpr UINT IDD = 7001;

 protected:
  bool ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM,
                            LRESULT& outResult) override {
    if (message == WM_INITDIALOG) {
      SetDlgItemTextW(window, 11, u"prefilled");
      outResult = TRUE;
      return true;
    }
    if (message != WM_COMMAND) return false;
    char16_t buffer[64] = {};
    if (LOWORD(wParam) == IDOK) {
      if (GetDlgItemTextW(window, 10, buffer, 64) == 0) {
        BqMessageBox(window, u"Name needed", u"Error", MB_OK | MB_ICONEXCLAMATION);
      } else {
        EndDialog(IDOK);
      }
    } else if (LOWORD(wParam) == IDCANCEL) {
      EndDialog(IDCANCEL);
    } else if (LOWORD(wParam) == 3) {
      SetDlgItemTextW(window, 20, u"More \x1b[2J text");
    }
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 32768) return 0;  // the whole input fits into the pipe before the dialog runs
  static const bool s_ready = [] {
    if (!lp::SetModuleResources(Module(), kResources)) std::abort();
    return true;
  }();
  static_cast<void>(s_ready);
  int pipeFds[2];
  if (pipe(pipeFds) != 0) std::abort();
  const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (sink < 0) std::abort();
  if (size && write(pipeFds[1], data, size) != static_cast<ssize_t>(size)) std::abort();
  close(pipeFds[1]);
  {
    lp::ScopedDialogDriver scope(std::make_shared<PipeDriver>(pipeFds[0], sink));
    Dialog dialog;
    dialog.DoModal(Module(), nullptr);
    BqMessageBox(nullptr, u"Proceed?", u"Question", MB_YESNO);
  }
  close(pipeFds[0]);
  close(sink);
  return 0;
}
