// A dialog driver on a terminal: shows a dialog's labels and fields as prompts and reads the
// answers line by line.
#pragma once

#include <memory>
#include <string>

#include "LTVClient/platform/ui/DialogHost.h"

namespace ltv::platform {

// Fields are asked in tab order: an empty line keeps the shown value; passwords are read with
// echo off and a prefilled password is never printed. A final Enter is OK; end of input (^D),
// "c" or Escape is Cancel. Message boxes: Yes/No questions default to No.
class LTV_PLATFORM_API TerminalDialogDriver final : public DialogDriver {
 public:
  // The driver on the process's controlling terminal (/dev/tty), or NULL when there is none.
  // Never waits for a terminal.
  static std::shared_ptr<TerminalDialogDriver> OpenControllingTerminal();

  // Reads from `inputFd` and writes to `outputFd`; closes them at the end when `ownsFds`.
  TerminalDialogDriver(int inputFd, int outputFd, bool ownsFds);
  ~TerminalDialogDriver() override;
  TerminalDialogDriver(const TerminalDialogDriver&) = delete;
  TerminalDialogDriver& operator=(const TerminalDialogDriver&) = delete;

  // True while the input is a terminal.
  bool CanShow() override;
  void Run(DialogSession& session) override;
  INT ShowMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption,
                     UINT style) override;

 private:
  enum class Answer { Line, Cancel };
  Answer Ask(const std::string& prompt, bool secret, std::string& outLine);
  bool ReadLine(std::string& outLine);
  void Write(const std::string& text);
  // False when the user cancelled.
  bool AskControls(DialogSession& session);

  int m_input;
  int m_output;
  bool m_ownsFds;
};

}  // namespace ltv::platform
