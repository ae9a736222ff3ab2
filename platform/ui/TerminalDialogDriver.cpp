// The terminal dialog driver.
#include "platform/ui/TerminalDialogDriver.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/http/SecretText.h"
#include "platform/ui/Dialogs.h"

namespace ltv::platform {

namespace {

// Turns echo off on a terminal for one read (newlines still show) and puts it back.
class EchoOff {
 public:
  // When the descriptor is not a terminal, or the change is refused, m_active stays false and the
  // destructor leaves the settings alone.
  explicit EchoOff(int fd) : m_fd(fd) {
    if (tcgetattr(fd, &m_saved) != 0) return;
    termios quiet = m_saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK);
    // With echo off, ECHONL still shows the newline that ends the input, so later output starts on
    // a fresh line.
    quiet.c_lflag |= ECHONL;
    m_active = tcsetattr(fd, TCSANOW, &quiet) == 0;
  }
  ~EchoOff() {
    if (m_active) tcsetattr(m_fd, TCSANOW, &m_saved);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  int m_fd;
  termios m_saved{};
  bool m_active = false;
};

}  // namespace

// Text from dialogs and servers goes to the terminal without control characters, so that a
// crafted URL or message cannot drive the terminal.
static std::string Printable(std::u16string_view text) {
  std::u16string clean;
  clean.reserve(text.size());
  for (char16_t c : text) {
    // Covers the C0 controls except newline and tab, then DEL and the C1 range 0x80 to 0x9F. An
    // escape character (0x1B) comes out as '?'.
    const bool control = (c < 0x20 && c != u'\n' && c != u'\t') || (c >= 0x7F && c < 0xA0);
    clean += control ? u'?' : c;
  }
  return Utf16ToUtf8(clean);
}

// Changes ASCII letters only and does not depend on the locale, which is enough for comparing
// answers such as "YES" with "yes".
static std::string Lowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::shared_ptr<TerminalDialogDriver> TerminalDialogDriver::OpenControllingTerminal() {
  // Without a controlling terminal the open fails at once (ENXIO); it never waits.
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (!isatty(fd)) {
    close(fd);
    return nullptr;
  }
  try {
    // The same descriptor serves for input and output. If make_shared throws there is no driver to
    // close it, so the handler does.
    return std::make_shared<TerminalDialogDriver>(fd, fd, true);
  } catch (...) {
    close(fd);
    return nullptr;
  }
}

TerminalDialogDriver::TerminalDialogDriver(int inputFd, int outputFd, bool ownsFds)
    : m_input(inputFd), m_output(outputFd), m_ownsFds(ownsFds) {}

TerminalDialogDriver::~TerminalDialogDriver() {
  if (!m_ownsFds) return;
  if (m_input >= 0) close(m_input);
  // Input and output may be one descriptor, which must be closed only once.
  if (m_output >= 0 && m_output != m_input) close(m_output);
}

bool TerminalDialogDriver::CanShow() { return m_input >= 0 && isatty(m_input) == 1; }

// Continues after partial writes: if 4 of 10 bytes go out, the next call starts at offset 4 with 6
// left. An interrupted call is repeated; on any other error the rest of the text is dropped
// without a report.
void TerminalDialogDriver::Write(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = write(m_output, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

// Reads byte by byte so that nothing after the newline is consumed and the next prompt finds it.
// Carriage returns are dropped, so "y\r\n" yields "y". End of input or an error returns false,
// even when part of a line has arrived.
bool TerminalDialogDriver::ReadLine(std::string& outLine) {
  outLine.clear();
  for (;;) {
    char c = 0;
    const ssize_t count = read(m_input, &c, 1);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    if (c == '\n') break;
    if (c != '\r') outLine += c;
  }
  return true;
}

TerminalDialogDriver::Answer TerminalDialogDriver::Ask(const std::string& prompt, bool secret,
                                                       std::string& outLine) {
  // Echo goes off before the prompt shows, so nothing typed after it can be echoed.
  std::unique_ptr<EchoOff> echoOff;
  if (secret) echoOff = std::make_unique<EchoOff>(m_input);
  Write(prompt);
  if (!ReadLine(outLine)) {
    // End of input leaves the cursor on the prompt's row, so the line is finished here.
    Write("\n");
    return Answer::Cancel;
  }
  // Escape cancels only when it is the whole line; the terminal normally delivers it after Enter.
  if (outLine == "\x1b") return Answer::Cancel;
  return Answer::Line;
}

// The label on the same row as `field`, to its left, or NULL.
static const ControlTemplate* LabelOf(const DialogTemplate& dialog, const ControlTemplate& field) {
  for (const auto& control : dialog.controls) {
    if (control.kind != ControlKind::Label || control.x >= field.x) continue;
    // The vertical spans must overlap. A field at y 20 with height 12 matches a label at y 22 with
    // height 8, since 22 < 32 and 20 < 30. A field height of 0 counts as 1. The first match in
    // template order wins, not the nearest.
    if (control.y < field.y + std::max(field.height, 1) && field.y < control.y + control.height) {
      return &control;
    }
  }
  return nullptr;
}

// Labels are compared by address, so `label` must be an element of dialog.controls and not a copy.
// A paired label serves as its field's prompt, and AskControls leaves it out of the introductory
// text.
static bool IsPairedLabel(const DialogTemplate& dialog, const ControlTemplate& label) {
  for (const auto& control : dialog.controls) {
    if (control.IsField() && LabelOf(dialog, control) == &label) return true;
  }
  return false;
}

// Each answer goes into the session as soon as it is given. A cancel halfway returns false with
// the earlier answers already applied, and Run then clicks IDCANCEL.
bool TerminalDialogDriver::AskControls(DialogSession& session) {
  const DialogTemplate& dialog = session.Template();
  Write("\n== " + Printable(dialog.caption) + " ==\n");
  for (const auto& control : dialog.controls) {
    if (control.kind == ControlKind::Label && !IsPairedLabel(dialog, control)) {
      const String text = session.Text(control.id);
      if (!text.empty()) Write(Printable(text) + "\n\n");
    }
  }
  std::string line;
  for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
    const ControlTemplate& control = dialog.controls[i];
    const ControlTemplate* label = control.IsField() ? LabelOf(dialog, control) : nullptr;
    const std::string name = label ? Printable(label->text) : "Value:";
    const String current = session.Text(control.id);
    if (control.IsField() && control.readOnly) {
      Write(name + " " + Printable(current) + "\n");
    } else if (control.kind == ControlKind::Edit) {
      const std::string shown = current.empty() ? "" : " [" + Printable(current) + "]";
      if (Ask(name + shown + " ", false, line) == Answer::Cancel) return false;
      if (!line.empty()) session.Type(control.id, Utf8ToUtf16(line));
    } else if (control.kind == ControlKind::Password) {
      const std::string shown = current.empty() ? "" : " [unchanged]";
      if (Ask(name + shown + " ", true, line) == Answer::Cancel) return false;
      if (!line.empty()) {
        // The session takes UTF-16, so the password exists here in two forms; both buffers are
        // overwritten once it has been passed on.
        std::u16string typed = Utf8ToUtf16(line);
        session.Type(control.id, typed);
        WipeBytes(typed.data(), typed.size() * sizeof(char16_t));
        WipeBytes(line.data(), line.size());
      }
    } else if (control.kind == ControlKind::CheckBox) {
      const bool checked = session.IsChecked(control.id);
      const std::string choices = checked ? " [Y/n] " : " [y/N] ";
      if (Ask(Printable(control.text) + choices, false, line) == Answer::Cancel) return false;
      const std::string answer = Lowered(line);
      const bool wanted = answer.empty() ? checked : answer == "y" || answer == "yes";
      // A click toggles the box, so it is sent only when the wanted state differs. For a checked
      // box, "n" clicks, while an empty line or "y" does not.
      if (wanted != checked) session.Click(control.id);
    } else if (control.kind == ControlKind::Radio &&
               (i == 0 || control.group || dialog.controls[i - 1].kind != ControlKind::Radio)) {
      // Reached only at the first button of a group, which is asked as one question. For radios A,
      // B, C with `group` set on C, A collects A and B, B is skipped because a radio precedes it,
      // and C starts a new group.
      std::vector<int> group;
      for (std::size_t j = i; j < dialog.controls.size(); ++j) {
        if (dialog.controls[j].kind != ControlKind::Radio) break;
        if (j > i && dialog.controls[j].group) break;
        group.push_back(dialog.controls[j].id);
        Write(std::to_string(group.size()) + (session.IsChecked(group.back()) ? " (*) " : " ( ) ") +
              Printable(dialog.controls[j].text) + "\n");
      }
      if (Ask("Choose 1-" + std::to_string(group.size()) + " [keep]: ", false, line) ==
          Answer::Cancel) {
        return false;
      }
      // An empty or non-numeric line gives 0, which is out of range and keeps the current choice.
      // Choice 2 clicks group[1].
      const int choice = std::atoi(line.c_str());
      if (choice >= 1 && static_cast<std::size_t>(choice) <= group.size()) {
        session.Click(group[static_cast<std::size_t>(choice) - 1]);
      }
    }
  }
  return true;
}

void TerminalDialogDriver::Run(DialogSession& session) {
  const DialogTemplate& dialog = session.Template();
  int okId = IDOK;
  for (const auto& control : dialog.controls) {
    // With several default buttons the last one is used; with none, IDOK stands.
    if (control.kind == ControlKind::DefaultButton) okId = control.id;
  }
  // The dialog stays open after a refused OK (its message box was shown); ask again.
  for (int round = 0; round < 100 && !session.Ended(); ++round) {
    std::string line;
    if (!AskControls(session) || Ask("Enter = OK, c = Cancel: ", false, line) == Answer::Cancel ||
        Lowered(line) == "c" || Lowered(line) == "cancel") {
      // A false return means the button could not be worked, so asking again would not help.
      // Otherwise the loop condition decides whether the click ended the dialog.
      if (!session.Click(IDCANCEL)) return;
      continue;
    }
    if (!session.Click(okId)) return;
  }
}

INT TerminalDialogDriver::ShowMessageBox(HWND /*owner*/, std::u16string_view text,
                                         std::u16string_view caption, UINT style) {
  Write("\n[" + Printable(caption) + "] " + Printable(text) + "\n");
  std::string line;
  const UINT buttons = style & MB_TYPEMASK;
  if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) {
    const bool cancel = buttons == MB_YESNOCANCEL;
    if (Ask(cancel ? "Yes, No or Cancel? [y/N/c] " : "Yes or No? [y/N] ", false, line) ==
        Answer::Cancel) {
      // A Yes/No box has no Cancel button to report, so Escape or end of input counts as No there.
      return cancel ? IDCANCEL : IDNO;
    }
    const std::string answer = Lowered(line);
    if (answer == "y" || answer == "yes") return IDYES;
    if (cancel && (answer == "c" || answer == "cancel")) return IDCANCEL;
    return IDNO;
  }
  if (buttons == MB_OKCANCEL || buttons == MB_RETRYCANCEL) {
    const bool retry = buttons == MB_RETRYCANCEL;
    const Answer answer =
        Ask(retry ? "Enter = Retry, c = Cancel: " : "Enter = OK, c = Cancel: ", false, line);
    if (answer == Answer::Cancel || Lowered(line) == "c" || Lowered(line) == "cancel") {
      return IDCANCEL;
    }
    return retry ? IDRETRY : IDOK;
  }
  if (buttons == MB_ABORTRETRYIGNORE) {
    if (Ask("Abort, Retry or Ignore? [A/r/i] ", false, line) == Answer::Cancel) return IDABORT;
    const std::string answer = Lowered(line);
    // Only the single letters r and i are recognised; any other line, an empty one included, means
    // Abort.
    return answer == "r" ? IDRETRY : answer == "i" ? IDIGNORE : IDABORT;
  }
  // The remaining styles have a single outcome, so it does not matter how the prompt ended.
  Ask("Press Enter. ", false, line);
  return IDOK;
}

}  // namespace ltv::platform
