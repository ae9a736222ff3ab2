// The runtime environment component.
#include "platform/ui/RuntimeEnvironment.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/com/ComponentObject.h"
#include "platform/ui/DialogHost.h"

namespace ltv::platform {

namespace {

// Lets callers ask, through a component interface, what user interface this process has. Each
// getter rejects a NULL output pointer, then looks afresh at the installed driver or the terminal;
// nothing is cached, so answers can change between calls.
class RuntimeEnvironment final : public ComponentObject<RuntimeEnvironment, IRuntimeEnvironment> {
 public:
  HRESULT get_HasDialogDriver(VARIANT_BOOL* outInstalled) override {
    if (!outInstalled) return E_POINTER;
    *outInstalled = InstalledDialogDriver() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT get_HasTerminal(VARIANT_BOOL* outTerminal) override {
    if (!outTerminal) return E_POINTER;
    // Opening /dev/tty fails at once without a controlling terminal.
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    *outTerminal = fd >= 0 ? VARIANT_TRUE : VARIANT_FALSE;
    // The descriptor was only a probe; closing it keeps repeated queries from using up
    // descriptors.
    if (fd >= 0) close(fd);
    return S_OK;
  }
  // Stricter than get_HasDialogDriver: the installed driver must also say it can show dialogs now.
  HRESULT get_CanShowUserInterface(VARIANT_BOOL* outCanShow) override {
    if (!outCanShow) return E_POINTER;
    *outCanShow = CanShowUserInterface() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
};

}  // namespace

IClassFactory* RuntimeEnvironmentFactory() { return ComponentFactory<RuntimeEnvironment>::Get(); }

}  // namespace ltv::platform
