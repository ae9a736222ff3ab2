// The dialog host: runs modal dialogs from templates through an installed driver (a script in
// tests, the terminal for people); without a driver no user interface can be shown.
#pragma once

#include <memory>
#include <string_view>

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/core/String.h"
#include "LTVClient/platform/ui/DialogTemplate.h"
#include "LTVClient/platform/ui/Dialogs.h"

namespace ltv::platform {

// A running modal dialog as a driver sees and works it.
class DialogSession {
 public:
  virtual const DialogTemplate& Template() const = 0;
  virtual HWND Window() const = 0;
  // The current text of control `id` (empty for an unknown id).
  virtual String Text(int id) const = 0;
  virtual bool IsChecked(int id) const = 0;
  // The control holding the keyboard focus, 0 when none does.
  virtual int Focus() const = 0;
  // Types `text` into edit control `id` (replacing its text); false for an unknown control, a
  // control that is not an edit, or a read-only one.
  virtual bool Type(int id, std::u16string_view text) = 0;
  // Clicks control `id`: a check box toggles, a radio button becomes the checked one of its
  // group, and every button, check box and radio button reports the click to the dialog
  // (WM_COMMAND). False for an unknown control or a label.
  virtual bool Click(int id) = 0;
  // Whether EndDialog was called, and with what.
  virtual bool Ended() const = 0;
  virtual INT_PTR Result() const = 0;

 protected:
  ~DialogSession() = default;
};

// Shows dialogs and message boxes to someone (or something) that answers them.
class DialogDriver {
 public:
  virtual ~DialogDriver() = default;
  // Whether dialogs can be shown right now (a terminal driver says no once its terminal is gone).
  virtual bool CanShow() = 0;
  // Works the dialog until it has ended or the driver gives up; a dialog still open afterwards
  // is cancelled by the host.
  virtual void Run(DialogSession& session) = 0;
  // Answers a message box: IDOK, IDCANCEL, IDYES, IDNO, ...
  virtual INT ShowMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption,
                             UINT style) = 0;
};

// Installs the process's driver (NULL removes it) and answers the one installed before.
LTV_PLATFORM_API std::shared_ptr<DialogDriver> InstallDialogDriver(
    std::shared_ptr<DialogDriver> driver);
LTV_PLATFORM_API std::shared_ptr<DialogDriver> InstalledDialogDriver();
// Whether a user interface may be shown: a driver is installed and can show dialogs.
LTV_PLATFORM_API bool CanShowUserInterface();

// Installs a driver for one scope and puts the earlier one back at its end.
class ScopedDialogDriver {
 public:
  explicit ScopedDialogDriver(std::shared_ptr<DialogDriver> driver)
      : m_previous(InstallDialogDriver(std::move(driver))) {}
  ~ScopedDialogDriver() { InstallDialogDriver(std::move(m_previous)); }
  ScopedDialogDriver(const ScopedDialogDriver&) = delete;
  ScopedDialogDriver& operator=(const ScopedDialogDriver&) = delete;

 private:
  std::shared_ptr<DialogDriver> m_previous;
};

}  // namespace ltv::platform
