// The scripted dialog driver.
#include "platform/ui/ScriptedDialogDriver.h"

#include "platform/ui/Dialogs.h"

namespace ltv::platform {

// Plays a prepared script against dialogs and message boxes and records what was shown. Expect and
// Answer append to one queue, which Run and ShowMessageBox consume from the front through
// TakeStep, so the two kinds of step must be queued in the order the interface will appear.
// Mismatches go to a list of problems rather than stopping the run, and a transcript entry is kept
// either way. One mutex guards queue, transcript and problems; it is taken briefly inside each
// helper and is not held while a session is being worked.
String TranscriptEntry::TextOf(int id) const {
  for (const auto& [controlId, value] : texts) {
    if (controlId == id) return value;
  }
  return String();
}

ScriptedDialogDriver& ScriptedDialogDriver::Expect(DialogStep step) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_steps.emplace_back(std::move(step));
  return *this;
}

ScriptedDialogDriver& ScriptedDialogDriver::Answer(MessageBoxStep step) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_steps.emplace_back(std::move(step));
  return *this;
}

std::vector<TranscriptEntry> ScriptedDialogDriver::Transcript() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_transcript;
}

std::size_t ScriptedDialogDriver::DialogCount() const {
  std::lock_guard<std::mutex> hold(m_lock);
  std::size_t count = 0;
  for (const auto& entry : m_transcript) count += entry.kind == TranscriptEntry::Kind::Dialog;
  return count;
}

std::size_t ScriptedDialogDriver::MessageBoxCount() const {
  std::lock_guard<std::mutex> hold(m_lock);
  std::size_t count = 0;
  for (const auto& entry : m_transcript) count += entry.kind == TranscriptEntry::Kind::MessageBox;
  return count;
}

std::vector<std::string> ScriptedDialogDriver::Problems() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_problems;
}

std::size_t ScriptedDialogDriver::PendingSteps() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_steps.size();
}

// Looks only at the front step and leaves it queued when it has the other type. With a message box
// step in front, a dialog gets nullopt and the box step still waits for its message box.
template <class T>
std::optional<T> ScriptedDialogDriver::TakeStep() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_steps.empty() || !std::holds_alternative<T>(m_steps.front())) return std::nullopt;
  // The step is moved out first because pop_front destroys the queue's element.
  T step = std::get<T>(std::move(m_steps.front()));
  m_steps.pop_front();
  return step;
}

// Returns the entry's position, which stays valid while later entries are appended; a reference
// could dangle when the vector grows.
std::size_t ScriptedDialogDriver::Record(TranscriptEntry entry) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_transcript.push_back(std::move(entry));
  return m_transcript.size() - 1;
}

// Takes m_lock itself, and std::mutex is not recursive, so callers must not hold the lock.
void ScriptedDialogDriver::Complain(std::string problem) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_problems.push_back(std::move(problem));
}

static std::string Quoted(const String& text) { return "\"" + text.ToUtf8() + "\""; }

void ScriptedDialogDriver::Run(DialogSession& session) {
  const DialogTemplate& shown = session.Template();
  TranscriptEntry entry;
  entry.templateId = shown.id;
  entry.caption = shown.caption;
  entry.focus = session.Focus();
  // The starting state is captured before any action can change it.
  for (const auto& control : shown.controls) {
    entry.texts.emplace_back(control.id, session.Text(control.id));
    if (control.kind == ControlKind::CheckBox || control.kind == ControlKind::Radio) {
      entry.checks.emplace_back(control.id, session.IsChecked(control.id));
    }
  }
  const std::string name = "dialog " + std::to_string(shown.id);
  std::optional<DialogStep> step = TakeStep<DialogStep>();
  if (step && step->templateId != shown.id) {
    Complain(name + " shown where dialog " + std::to_string(step->templateId) + " was expected");
    // A dialog step with the wrong template is already off the queue here. Dropping it makes the
    // dialog count as unexpected, and the script goes on with the following step.
    step.reset();
  } else if (!step) {
    Complain("unexpected " + name);
  }
  entry.expected = step.has_value();
  entry.result = IDCANCEL;
  // Recorded before the actions run, so that a message box opened by an action comes after its
  // dialog in the transcript. The result is provisional until the last line of this method.
  const std::size_t index = Record(entry);
  if (!step) return;  // the host cancels it

  for (const auto& [id, text] : step->expectTexts) {
    if (session.Text(id) == text) continue;
    // Problems are printed by tests: a password box's text is not shown.
    const ControlTemplate* control = shown.Find(id);
    const bool hidden = control && control->kind == ControlKind::Password;
    Complain(name + ": control " + std::to_string(id) +
             (hidden ? std::string(" differs from the expected password")
                     : " shows " + Quoted(session.Text(id)) + ", expected " + Quoted(text)));
  }
  for (const auto& [id, checked] : step->expectChecks) {
    if (session.IsChecked(id) != checked) {
      // The message names the state found, the opposite of the one expected.
      Complain(name + ": control " + std::to_string(id) + (checked ? " unchecked" : " checked"));
    }
  }
  if (step->expectFocus && *step->expectFocus != entry.focus) {
    Complain(name + ": focus in " + std::to_string(entry.focus) + ", expected " +
             std::to_string(*step->expectFocus));
  }
  for (const auto& action : step->actions) {
    // An earlier action may have ended the dialog; the remaining ones are reported once and
    // skipped.
    if (session.Ended()) {
      Complain(name + ": ended before all its actions were done");
      break;
    }
    const bool done = action.kind == DialogAction::Kind::Type ? session.Type(action.id, action.text)
                                                              : session.Click(action.id);
    if (!done) Complain(name + ": cannot work control " + std::to_string(action.id));
  }
  // Locked only now: an action can open a message box, and ShowMessageBox needs the same mutex.
  std::lock_guard<std::mutex> hold(m_lock);
  m_transcript[index].result = session.Ended() ? session.Result() : IDCANCEL;
}

INT ScriptedDialogDriver::ShowMessageBox(HWND /*owner*/, std::u16string_view text,
                                         std::u16string_view caption, UINT style) {
  TranscriptEntry entry;
  entry.kind = TranscriptEntry::Kind::MessageBox;
  entry.caption = String(std::u16string(caption));
  entry.text = String(std::u16string(text));
  entry.style = style;
  std::optional<MessageBoxStep> step = TakeStep<MessageBoxStep>();
  entry.expected = step.has_value();
  if (!step) {
    Complain("unexpected message box " + Quoted(entry.text));
    const UINT buttons = style & MB_TYPEMASK;
    // Without a step the answer follows the button set, with icon and other flags masked off:
    // MB_YESNO | MB_ICONQUESTION gives IDNO, a plain MB_OK box gives IDOK, and the rest give
    // IDCANCEL.
    entry.answer = buttons == MB_YESNO ? IDNO : buttons == MB_OK ? IDOK : IDCANCEL;
  } else {
    // An expectation left unset is not compared. A mismatch is only reported; the scripted answer
    // is still given.
    if (step->expectText && *step->expectText != entry.text) {
      Complain("message box shows " + Quoted(entry.text) + ", expected " +
               Quoted(*step->expectText));
    }
    if (step->expectCaption && *step->expectCaption != entry.caption) {
      Complain("message box caption " + Quoted(entry.caption) + ", expected " +
               Quoted(*step->expectCaption));
    }
    if (step->expectStyle && *step->expectStyle != style) {
      Complain("message box style " + std::to_string(style) + ", expected " +
               std::to_string(*step->expectStyle));
    }
    entry.answer = step->answer;
  }
  // Read out before the entry is moved into the transcript.
  const INT answer = entry.answer;
  Record(std::move(entry));
  return answer;
}

}  // namespace ltv::platform
