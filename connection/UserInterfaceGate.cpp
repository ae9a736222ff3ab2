// UserInterfaceGate: the platform's answers, replaceable for tests.
#include "connection/UserInterfaceGate.h"

#include <atomic>

#include "frame/ComPtr.h"
#include "platform/com/ComApi.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/RuntimeEnvironment.h"

namespace ltv::detail {

namespace {

// The platform's runtime environment and message box.
class PlatformGate final : public UserInterfaceGate {
 public:
  // The answer is false until the environment has given one, so a caller that overlooks a failure
  // sees no permission. A creation that succeeds without an object is reported as E_FAIL.
  HRESULT MayShowUserInterface(bool& outMayShow) override {
    outMayShow = false;
    ComPtr<IRuntimeEnvironment> environment;
    const HRESULT created = BqCreateInstance(CLSID_RuntimeEnvironment, environment.Put());
    if (FAILED(created)) return created;
    if (!environment) return E_FAIL;
    VARIANT_BOOL canShow = VARIANT_FALSE;
    const HRESULT hr = environment->get_CanShowUserInterface(&canShow);
    if (FAILED(hr)) return hr;
    outMayShow = canShow != VARIANT_FALSE;
    return S_OK;
  }
  int MessageBox(const char16_t* text, const char16_t* caption, UINT style) override {
    const int answer = BqMessageBox(GetActiveWindow(), text, caption, style);
    // Zero is the message box's own sign of failure; it becomes -1 as the interface promises, and
    // button values pass unchanged.
    return answer == 0 ? -1 : answer;
  }
};

}  // namespace

static PlatformGate s_platformGate;
static std::atomic<UserInterfaceGate*> s_installed{nullptr};

UserInterfaceGate& UserInterfaceGate::Current() {
  // Loaded once, so the pointer tested is the one used even if Install runs in between.
  UserInterfaceGate* gate = s_installed.load();
  return gate ? *gate : s_platformGate;
}

UserInterfaceGate* UserInterfaceGate::Install(UserInterfaceGate* gate) {
  // Returns NULL when the platform's gate was in use; passing that back to Install restores it.
  return s_installed.exchange(gate);
}

}  // namespace ltv::detail
