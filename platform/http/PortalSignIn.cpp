// PortalSignIn: the sign-in component over the process-wide state a host sets.
#include "platform/http/PortalSignIn.h"

#include <atomic>
#include <mutex>

#include "platform/com/ComponentObject.h"
#include "platform/http/HttpHolders.h"
#include "platform/http/SecretText.h"
#include "platform/http/ServiceUtilities.h"

namespace ltv::platform {

using http::CopyOut;

namespace {
// Keeps one sign-in state for the whole process and shows it through PortalSignIn objects that
// hold none of their own. A host replaces the state with SetPortalSignIn, and a successful SignIn
// changes only the user in it. The state is read under its lock, in most methods of the component
// by taking a copy without the proxy password; GetProxyCredentials alone hands that password out.
// A separate atomic counter records how many updater objects were created.
struct SignInState {
  std::mutex lock;
  PortalSignInSettings settings;
};
}  // namespace

// The local static is built on first use, and C++ makes that safe between threads. Callers must
// take the lock themselves before touching the settings.
static SignInState& State() {
  static SignInState s_state;
  return s_state;
}

static std::atomic<LONG> s_updaterRuns{0};

namespace {

// Every instance shows the same process-wide state.
class PortalSignIn final : public ComponentObject<PortalSignIn, IPortalSignIn, IPortalSession> {
 public:
  // Nobody signed in is a success with an empty user, not a failure.
  HRESULT GetSignIn(LONG, BSTR* outUser, BSTR* outDetail, LONG* outValue) override try {
    if (!outUser || !outDetail || !outValue) return E_POINTER;
    *outUser = *outDetail = nullptr;
    *outValue = 0;
    std::u16string user = Snapshot().signedInUser;
    if (const HRESULT hr = CopyOut(user, outUser); FAILED(hr)) return hr;
    return CopyOut(u"", outDetail);
  } catch (...) {
    return http::HresultFromException();
  }
  HRESULT SignIn(LONG parentWindow, LONG, BSTR* outUser, BSTR* outDetail, LONG* outValue,
                 BSTR* outMessage) override try {
    if (!outUser || !outDetail || !outValue || !outMessage) return E_POINTER;
    *outUser = *outDetail = *outMessage = nullptr;
    *outValue = 0;
    // Holding a copy of the callback keeps it alive even if SetPortalSignIn replaces the settings
    // while it runs.
    const auto signIn = Snapshot().signIn;
    if (!signIn) return E_FAIL;
    // The host's sign-in may be modal; the state is not locked meanwhile.
    std::u16string user;
    // The user is received in a local, so a cancelled or failed sign-in leaves the stored one as
    // it was.
    const HRESULT signedIn = signIn(parentWindow, user);
    if (FAILED(signedIn)) return signedIn;
    {
      // Writes just this one field, so other settings replaced during the sign-in are kept.
      std::lock_guard lock(State().lock);
      State().settings.signedInUser = user;
    }
    if (const HRESULT hr = CopyOut(user, outUser); FAILED(hr)) return hr;
    if (const HRESULT hr = CopyOut(u"", outDetail); FAILED(hr)) return hr;
    return CopyOut(u"", outMessage);
  } catch (...) {
    return http::HresultFromException();
  }
  HRESULT GetPortalUrl(LONG, BSTR* outUrl) override try {
    if (!outUrl) return E_POINTER;
    *outUrl = nullptr;
    return CopyOut(Snapshot().portalUrl, outUrl);
  } catch (...) {
    return http::HresultFromException();
  }
  HRESULT GetState(LONG, BSTR* outUser, BSTR* outPortal, LONG* outValue, LONG* outExpires,
                   VARIANT_BOOL* outCanSignInInBackground) override try {
    if (!outUser || !outPortal || !outValue || !outExpires || !outCanSignInInBackground) {
      return E_POINTER;
    }
    *outUser = *outPortal = nullptr;
    *outValue = *outExpires = 0;
    // A single copy serves all outputs, so user, portal and flag belong to the same moment.
    const PortalSignInSettings settings = Snapshot();
    *outCanSignInInBackground = settings.canSignInInBackground ? VARIANT_TRUE : VARIANT_FALSE;
    if (const HRESULT hr = CopyOut(settings.signedInUser, outUser); FAILED(hr)) return hr;
    return CopyOut(settings.portalUrl, outPortal);
  } catch (...) {
    return http::HresultFromException();
  }
  HRESULT GetProxyCredentials(BSTR* outUser, BSTR* outPassword) override try {
    if (!outUser || !outPassword) return E_POINTER;
    *outUser = *outPassword = nullptr;
    // Reads the state directly because Snapshot drops the password. The lock stays held while
    // copying, so the password cannot be wiped halfway; calling Snapshot here would lock the same
    // non-recursive mutex twice.
    std::lock_guard lock(State().lock);
    if (const HRESULT hr = CopyOut(State().settings.proxyUser, outUser); FAILED(hr)) return hr;
    return CopyOut(State().settings.proxyPassword, outPassword);
  } catch (...) {
    return http::HresultFromException();
  }

  HRESULT GetSignInString(BSTR* outText) override try {
    if (!outText) return E_POINTER;
    *outText = nullptr;
    const PortalSignInSettings settings = Snapshot();
    // Without this case the text would be " @ " and the address, which looks like a sign-in.
    if (settings.signedInUser.empty()) return CopyOut(u"", outText);
    return CopyOut(settings.signedInUser + u" @ " + settings.portalUrl, outText);
  } catch (...) {
    return http::HresultFromException();
  }

 private:
  // A copy without the proxy password, which stays in the one guarded place.
  static PortalSignInSettings Snapshot() {
    std::lock_guard lock(State().lock);
    PortalSignInSettings copy = State().settings;
    // Wiped before clearing, since clear() sets the length to zero but need not erase the
    // characters.
    WipeBytes(copy.proxyPassword.data(), copy.proxyPassword.size() * sizeof(char16_t));
    copy.proxyPassword.clear();
    return copy;
  }
};

class PortalAppUpdater final : public ComponentObject<PortalAppUpdater, IUnknown> {
 public:
  // Counts creations only; releasing an object does not lower the number.
  PortalAppUpdater() { ++s_updaterRuns; }
};

}  // namespace

void SetPortalSignIn(PortalSignInSettings settings) {
  std::lock_guard lock(State().lock);
  // The old password is overwritten in place first, because the move below may free its buffer
  // with the characters still in it.
  std::u16string& old = State().settings.proxyPassword;
  WipeBytes(old.data(), old.size() * sizeof(char16_t));
  State().settings = std::move(settings);
}

LONG PortalAppUpdaterRuns() { return s_updaterRuns; }

// Reads one flag under the lock, which spares the copy of all settings that Snapshot makes.
bool ServiceUtilities::IsUserConnectedToLHB() {
  std::lock_guard lock(State().lock);
  return State().settings.connectedToPortal;
}

IClassFactory* PortalSignInFactory() { return ComponentFactory<PortalSignIn>::Get(); }
IClassFactory* PortalAppUpdaterFactory() { return ComponentFactory<PortalAppUpdater>::Get(); }

}  // namespace ltv::platform
