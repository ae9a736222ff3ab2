// UserInterfaceGate: what the connection side asks of the platform's user interface.
#pragma once

#include "platform/com/ComTypes.h"

namespace ltv::detail {

// Whether this process may show a user interface, and the message box owned by the thread's
// active window. The platform's answers are used unless a test installed its own gate.
class UserInterfaceGate {
 public:
  virtual ~UserInterfaceGate() = default;
  // S_OK and the runtime environment's answer; a failure when it could not be asked.
  virtual HRESULT MayShowUserInterface(bool& outMayShow) = 0;
  // The button the user chose (IDYES, IDNO, ...), or -1 when no message box could be shown.
  virtual int MessageBox(const char16_t* text, const char16_t* caption, UINT style) = 0;

  // The installed gate.
  static UserInterfaceGate& Current();
  // Installs `gate` (NULL restores the platform's) and returns the one it replaces; the caller
  // keeps ownership and restores the old gate before `gate` goes away.
  static UserInterfaceGate* Install(UserInterfaceGate* gate);
};

}  // namespace ltv::detail
