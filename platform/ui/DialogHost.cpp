// The dialog host and the window-system functions over it.
#include "platform/ui/DialogHost.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/http/SecretText.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Dialogs.h"

namespace ltv::platform {

namespace {

// One modal dialog while it runs; its controls have window handles of their own.
class ModalDialog final : public DialogSession {
 public:
  // `definition` points into m_template.controls, while text, checked state and handle are this
  // run's own copies, so working the dialog never alters the template.
  struct Control {
    const ControlTemplate* definition;
    HWND handle;
    String text;
    bool checked;
  };

  ModalDialog(DialogTemplate dialogTemplate, DLGPROC proc);
  ~ModalDialog();
  ModalDialog(const ModalDialog&) = delete;
  ModalDialog& operator=(const ModalDialog&) = delete;

  const DialogTemplate& Template() const override { return m_template; }
  HWND Window() const override { return m_window; }
  String Text(int id) const override;
  bool IsChecked(int id) const override;
  int Focus() const override;
  bool Type(int id, std::u16string_view text) override;
  bool Click(int id) override;
  bool Ended() const override { return m_ended; }
  INT_PTR Result() const override { return m_result; }

  // Calls the dialog procedure directly on the current thread; the handler has finished, and may
  // have ended the dialog, when this returns.
  INT_PTR Send(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_proc(m_window, message, wParam, lParam);
  }
  // Only records the outcome. The procedure that called EndDialog keeps running, and RunModal and
  // the driver find out through Ended().
  void End(INT_PTR result) {
    m_ended = true;
    m_result = result;
  }
  Control* FindControl(int id);
  Control* FindControlByHandle(HWND handle);
  // The control after `handle` in template order, NULL at the end.
  HWND NextControl(HWND handle) const;
  HWND FirstTabStop() const;
  HWND FocusHandle() const { return m_focus; }
  void SetFocusHandle(HWND handle) { m_focus = handle; }
  LONG_PTR& UserData() { return m_userData; }
  std::vector<Control>& Controls() { return m_controls; }

 private:
  void CheckRadioInGroup(std::size_t index);

  // Must not be changed after construction, since each Control holds a pointer into its controls
  // vector.
  DialogTemplate m_template;
  DLGPROC m_proc;
  HWND m_window;
  std::vector<Control> m_controls;
  HWND m_focus = nullptr;
  bool m_ended = false;
  INT_PTR m_result = 0;
  LONG_PTR m_userData = 0;
};

}  // namespace

// Handles are plain numbers, not pointers to anything. The first dialog with two controls gets
// 0x10000 for its window, then 0x10010 and 0x10020 for the controls. The counter is atomic because
// dialogs may start on several threads.
static HWND NewHandle() {
  static std::atomic<UINT_PTR> s_next{0x10000};
  return reinterpret_cast<HWND>(s_next.fetch_add(0x10));
}

// The modal dialogs running on this thread, innermost last.
static std::vector<ModalDialog*>& OpenDialogs() {
  // One list per thread needs no lock, but a handle is therefore only found on the thread that
  // runs its dialog.
  thread_local std::vector<ModalDialog*> s_open;
  return s_open;
}

static ModalDialog* FindDialog(HWND window) {
  if (!window) return nullptr;
  for (ModalDialog* dialog : OpenDialogs()) {
    if (dialog->Window() == window) return dialog;
  }
  return nullptr;
}

// Searches the running dialogs for the owner of a control handle. When none matches, `outControl`
// ends up NULL, so callers may test either result.
static ModalDialog* FindDialogOfControl(HWND control, ModalDialog::Control** outControl) {
  *outControl = nullptr;
  if (!control) return nullptr;
  for (ModalDialog* dialog : OpenDialogs()) {
    if ((*outControl = dialog->FindControlByHandle(control))) return dialog;
  }
  return nullptr;
}

ModalDialog::ModalDialog(DialogTemplate dialogTemplate, DLGPROC proc)
    : m_template(std::move(dialogTemplate)), m_proc(proc), m_window(NewHandle()) {
  m_controls.reserve(m_template.controls.size());
  // Iterates the member, not the parameter, which has been moved from; the stored pointers must
  // refer to the vector that lives as long as the dialog.
  for (const auto& control : m_template.controls) {
    m_controls.push_back({&control, NewHandle(), control.text, false});
  }
}

// What was typed into password boxes does not outlive the dialog.
ModalDialog::~ModalDialog() {
  for (auto& control : m_controls) {
    if (control.definition->kind == ControlKind::Password) {
      // size() counts UTF-16 units, so eight characters make 16 bytes to wipe.
      WipeBytes(control.text.data(), control.text.size() * sizeof(char16_t));
    }
  }
}

// With duplicate ids, such as several labels with -1, the first in template order wins. The
// pointer stays valid while the dialog runs because m_controls is filled once, in the constructor.
ModalDialog::Control* ModalDialog::FindControl(int id) {
  for (auto& control : m_controls) {
    if (control.definition->id == id) return &control;
  }
  return nullptr;
}

ModalDialog::Control* ModalDialog::FindControlByHandle(HWND handle) {
  for (auto& control : m_controls) {
    if (control.handle == handle) return &control;
  }
  return nullptr;
}

HWND ModalDialog::NextControl(HWND handle) const {
  // Comparing i + 1 avoids the wraparound that size() - 1 would give for a dialog without
  // controls.
  for (std::size_t i = 0; i + 1 < m_controls.size(); ++i) {
    if (m_controls[i].handle == handle) return m_controls[i + 1].handle;
  }
  return nullptr;
}

HWND ModalDialog::FirstTabStop() const {
  for (const auto& control : m_controls) {
    if (control.definition->tabStop) return control.handle;
  }
  return nullptr;
}

String ModalDialog::Text(int id) const {
  for (const auto& control : m_controls) {
    if (control.definition->id == id) return control.text;
  }
  return String();
}

bool ModalDialog::IsChecked(int id) const {
  for (const auto& control : m_controls) {
    if (control.definition->id == id) return control.checked;
  }
  return false;
}

// Handles are not NULL, so an unset m_focus matches no control and the answer is 0.
int ModalDialog::Focus() const {
  for (const auto& control : m_controls) {
    if (control.handle == m_focus) return control.definition->id;
  }
  return 0;
}

// Replaces the text and moves the focus, but sends no message: the dialog procedure sees the new
// text when it next reads the control.
bool ModalDialog::Type(int id, std::u16string_view text) {
  Control* control = FindControl(id);
  if (!control || !control->definition->IsField() || control->definition->readOnly) return false;
  control->text = String(std::u16string(text));
  m_focus = control->handle;
  return true;
}

// Walks back to the control that starts the group, or to the first control, then forward to the
// next GROUP. With GROUP on controls 0 and 3 and index 2, it visits 0 to 2, checks radio 2 and
// clears the other radios there.
void ModalDialog::CheckRadioInGroup(std::size_t index) {
  std::size_t first = index;
  while (first > 0 && !m_controls[first].definition->group) --first;
  for (std::size_t i = first; i < m_controls.size(); ++i) {
    // The start usually carries GROUP itself, so only later controls may end the loop.
    if (i > first && m_controls[i].definition->group) break;
    if (m_controls[i].definition->kind == ControlKind::Radio) m_controls[i].checked = i == index;
  }
}

bool ModalDialog::Click(int id) {
  Control* control = FindControl(id);
  if (!control || control->definition->kind == ControlKind::Label ||
      control->definition->IsField()) {
    return false;
  }
  // The state changes before WM_COMMAND goes out, so a handler that calls IsDlgButtonChecked reads
  // the new value.
  if (control->definition->kind == ControlKind::CheckBox) control->checked = !control->checked;
  if (control->definition->kind == ControlKind::Radio) {
    // FindControl returned an element of m_controls, so the pointer difference is its index.
    CheckRadioInGroup(static_cast<std::size_t>(control - m_controls.data()));
  }
  m_focus = control->handle;
  Send(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
       reinterpret_cast<LPARAM>(control->handle));
  return true;
}

static std::mutex& DriverLock() {
  static std::mutex s_lock;
  return s_lock;
}

// Touch the slot only while holding DriverLock().
static std::shared_ptr<DialogDriver>& DriverSlot() {
  static std::shared_ptr<DialogDriver> s_driver;
  return s_driver;
}

std::shared_ptr<DialogDriver> InstallDialogDriver(std::shared_ptr<DialogDriver> driver) {
  std::lock_guard<std::mutex> hold(DriverLock());
  // After the swap `driver` holds the earlier driver. It goes back to the caller, so if that was
  // the last reference, its destructor runs outside the lock.
  std::swap(DriverSlot(), driver);
  return driver;
}

std::shared_ptr<DialogDriver> InstalledDialogDriver() {
  std::lock_guard<std::mutex> hold(DriverLock());
  // The copy is made under the lock and keeps the driver alive for the caller even if another
  // thread replaces it.
  return DriverSlot();
}

bool CanShowUserInterface() {
  const std::shared_ptr<DialogDriver> driver = InstalledDialogDriver();
  // A driver that throws when asked counts as one that cannot show anything.
  try {
    return driver && driver->CanShow();
  } catch (...) {
    return false;
  }
}

namespace {

// Keeps a dialog on this thread's list while it runs.
class OpenDialogEntry {
 public:
  explicit OpenDialogEntry(ModalDialog* dialog) { OpenDialogs().push_back(dialog); }
  // Removes the last entry, which is its own because nested dialogs finish before the one that
  // opened them.
  ~OpenDialogEntry() { OpenDialogs().pop_back(); }
  OpenDialogEntry(const OpenDialogEntry&) = delete;
  OpenDialogEntry& operator=(const OpenDialogEntry&) = delete;
};

}  // namespace

// Sends WM_INITDIALOG, lets the driver work the dialog, then makes sure it has ended before
// reading the result. Returns -1 if the dialog never started.
static INT_PTR RunModal(HINSTANCE module, UINT templateId, DLGPROC proc, LPARAM initParam) {
  const std::shared_ptr<DialogDriver> driver = InstalledDialogDriver();
  if (!driver || !proc || !driver->CanShow()) return -1;
  DialogTemplate parsed;
  if (!ParseDialogTemplate(FindDialogTemplate(module, templateId), parsed)) return -1;
  ModalDialog dialog(std::move(parsed), proc);
  // Must come before WM_INITDIALOG, since GetDlgItem, EndDialog and the others find the dialog
  // through this list. Declared after `dialog`, it is also removed before the dialog is destroyed.
  OpenDialogEntry entry(&dialog);
  const HWND first = dialog.FirstTabStop();
  // A nonzero answer accepts the default focus. FALSE keeps whatever focus the procedure chose
  // with SetFocus.
  if (dialog.Send(WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam) != FALSE) {
    dialog.SetFocusHandle(first);
  }
  // The procedure may already have called EndDialog while initialising; the driver then never sees
  // the dialog.
  if (!dialog.Ended()) {
    try {
      driver->Run(dialog);
    } catch (...) {
      // A driver that fails leaves the dialog to be cancelled below.
    }
  }
  // A dialog the driver left open is cancelled, as its close box would.
  if (!dialog.Ended()) {
    dialog.Send(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDCANCEL), BN_CLICKED), 0);
  }
  // The procedure may ignore the cancel command, so the host ends the dialog itself.
  if (!dialog.Ended()) dialog.End(IDCANCEL);
  return dialog.Result();
}

}  // namespace ltv::platform

using ltv::platform::FindDialog;
using ltv::platform::FindDialogOfControl;
using ltv::platform::ModalDialog;

extern "C" {

INT_PTR DialogBoxParamW(HINSTANCE module, LPCWSTR templateName, HWND /*parent*/, DLGPROC dialogProc,
                        LPARAM initParam) {
  // MAKEINTRESOURCEW puts a 16-bit id in the pointer itself: id 101 arrives as the pointer value
  // 101, which must not be dereferenced.
  const auto value = reinterpret_cast<UINT_PTR>(templateName);
  if (value > 0xFFFF) return -1;  // templates are named by number only
  try {
    return ltv::platform::RunModal(module, static_cast<UINT>(value), dialogProc, initParam);
  } catch (...) {
    return -1;
  }
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  ModalDialog* found = FindDialog(dialog);
  if (!found) return FALSE;
  found->End(result);
  return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
  ModalDialog* found = FindDialog(dialog);
  ModalDialog::Control* control = found ? found->FindControl(id) : nullptr;
  return control ? control->handle : nullptr;
}

int GetDlgCtrlID(HWND control) {
  ModalDialog::Control* found = nullptr;
  // The return value is not needed: `found` stays NULL when no dialog owns the handle.
  FindDialogOfControl(control, &found);
  return found ? found->definition->id : 0;
}

HWND GetWindow(HWND window, UINT relation) {
  if (relation == GW_CHILD) {
    ModalDialog* dialog = FindDialog(window);
    return dialog && !dialog->Controls().empty() ? dialog->Controls().front().handle : nullptr;
  }
  if (relation == GW_HWNDNEXT) {
    ModalDialog::Control* control = nullptr;
    ModalDialog* dialog = FindDialogOfControl(window, &control);
    return dialog ? dialog->NextControl(window) : nullptr;
  }
  return nullptr;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  // Terminated before the lookup, so an unknown dialog or control leaves an empty string in the
  // buffer.
  buffer[0] = 0;
  ModalDialog* found = FindDialog(dialog);
  ModalDialog::Control* control = found ? found->FindControl(id) : nullptr;
  if (!control) return 0;
  // Keeps one place for the terminator: with maxCount 5, a six-character text gives count 4 and
  // the zero goes into buffer[4].
  const std::size_t count = std::min(control->text.size(), static_cast<std::size_t>(maxCount) - 1);
  std::copy_n(control->text.data(), count, buffer);
  buffer[count] = 0;
  return static_cast<UINT>(count);
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  ModalDialog* found = FindDialog(dialog);
  ModalDialog::Control* control = found ? found->FindControl(id) : nullptr;
  if (!control) return FALSE;
  try {
    // The new String is built before the assignment, so if building it throws, the control keeps
    // its old text.
    control->text = ltv::platform::String(text);
  } catch (...) {
    return FALSE;
  }
  return TRUE;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  ModalDialog* found = FindDialog(dialog);
  ModalDialog::Control* control = found ? found->FindControl(id) : nullptr;
  if (!control) return FALSE;
  // Sets this control alone and sends no message; unlike Click, it does not clear the other radio
  // buttons of the group.
  control->checked = check == BST_CHECKED;
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  ModalDialog* found = FindDialog(dialog);
  return found && found->IsChecked(id) ? BST_CHECKED : BST_UNCHECKED;
}

HWND SetFocus(HWND control) {
  ModalDialog::Control* found = nullptr;
  ModalDialog* dialog = FindDialogOfControl(control, &found);
  if (!dialog) return nullptr;
  const HWND previous = dialog->FocusHandle();
  // Focus is kept per dialog. Setting it in an outer dialog does not change what GetFocus answers
  // while an inner one runs.
  dialog->SetFocusHandle(control);
  return previous;
}

HWND GetFocus() {
  const auto& open = ltv::platform::OpenDialogs();
  return open.empty() ? nullptr : open.back()->FocusHandle();
}

HWND GetActiveWindow() {
  const auto& open = ltv::platform::OpenDialogs();
  return open.empty() ? nullptr : open.back()->Window();
}

LONG_PTR GetWindowLongPtrW(HWND dialog, int index) {
  ModalDialog* found = FindDialog(dialog);
  // The slot is 0 until set; DialogImpl keeps its object pointer here and ignores messages while
  // it is 0.
  return found && index == DWLP_USER ? found->UserData() : 0;
}

LONG_PTR SetWindowLongPtrW(HWND dialog, int index, LONG_PTR value) {
  ModalDialog* found = FindDialog(dialog);
  if (!found || index != DWLP_USER) return 0;
  return std::exchange(found->UserData(), value);
}

INT BqMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style) {
  try {
    const auto driver = ltv::platform::InstalledDialogDriver();
    if (!driver || !driver->CanShow()) return 0;
    // The driver takes string views, which must not be built from a NULL pointer. An answer of 0
    // is distinct from the button codes, which start at IDOK = 1.
    return driver->ShowMessageBox(owner, text ? text : u"", caption ? caption : u"", style);
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
