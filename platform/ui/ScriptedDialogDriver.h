// A dialog driver for tests: works dialogs and answers message boxes from a script and keeps a
// transcript of everything it was shown.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/ui/DialogHost.h"

namespace ltv::platform {

// One thing done in a dialog: type into an edit control or click a control.
struct DialogAction {
  enum class Kind { Type, Click };
  Kind kind = Kind::Click;
  int id = 0;
  String text;

  static DialogAction TypeText(int id, std::u16string_view text) {
    return {Kind::Type, id, String(std::u16string(text))};
  }
  static DialogAction ClickOn(int id) { return {Kind::Click, id, String()}; }
};

// The next dialog expected: its template, what it must start with, and what to do in it. A
// message box that an action opens takes the next step of the script.
struct DialogStep {
  UINT templateId = 0;
  std::vector<std::pair<int, String>> expectTexts;
  std::vector<std::pair<int, bool>> expectChecks;
  std::optional<int> expectFocus;
  std::vector<DialogAction> actions;
};

// The next message box expected, and its answer.
struct MessageBoxStep {
  INT answer = 1;  // IDOK
  std::optional<String> expectText;
  std::optional<String> expectCaption;
  std::optional<UINT> expectStyle;
};

// What the driver was shown, in order.
struct TranscriptEntry {
  enum class Kind { Dialog, MessageBox };
  Kind kind = Kind::Dialog;
  bool expected = true;
  // Dialogs: the template, the caption, the texts and check marks the dialog started with (in
  // template order), the focus it started with and how it ended.
  UINT templateId = 0;
  String caption;
  std::vector<std::pair<int, String>> texts;
  std::vector<std::pair<int, bool>> checks;
  int focus = 0;
  INT_PTR result = 0;
  // Message boxes: the text, style and the answer given (caption above).
  String text;
  UINT style = 0;
  INT answer = 0;

  // The text control `id` started with (empty when it has none).
  LTV_PLATFORM_API String TextOf(int id) const;
};

class LTV_PLATFORM_API ScriptedDialogDriver final : public DialogDriver {
 public:
  ScriptedDialogDriver& Expect(DialogStep step);
  ScriptedDialogDriver& Answer(MessageBoxStep step);

  std::vector<TranscriptEntry> Transcript() const;
  std::size_t DialogCount() const;
  std::size_t MessageBoxCount() const;
  // Unmet expectations, dialogs or message boxes nobody expected and actions that could not be
  // done, one line each; empty when the script held.
  std::vector<std::string> Problems() const;
  // Steps not used yet.
  std::size_t PendingSteps() const;

  bool CanShow() override { return true; }
  // An unexpected dialog is recorded and cancelled.
  void Run(DialogSession& session) override;
  // An unexpected message box is recorded and answered IDCANCEL (IDNO for Yes/No questions).
  INT ShowMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption,
                     UINT style) override;

 private:
  using Step = std::variant<DialogStep, MessageBoxStep>;

  // Takes the next step when it has type T.
  template <class T>
  std::optional<T> TakeStep();
  std::size_t Record(TranscriptEntry entry);
  void Complain(std::string problem);

  mutable std::mutex m_lock;
  std::deque<Step> m_steps;
  std::vector<TranscriptEntry> m_transcript;
  std::vector<std::string> m_problems;
};

}  // namespace ltv::platform
