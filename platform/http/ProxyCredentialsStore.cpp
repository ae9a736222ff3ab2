// ProxyCredentialsStore: the COM face of the process-wide proxy credentials.
#include "platform/com/ComponentObject.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/HttpHolders.h"
#include "platform/http/IProxyCredentialsStore.h"
#include "platform/http/ProxyCredentials.h"

namespace ltv::platform {

using namespace http;

namespace {

// Every instance shows the same process-wide state.
class ProxyCredentialsStore final
    : public ComponentObject<ProxyCredentialsStore, IProxyCredentialsStore> {
 public:
  // Accessors that build texts catch all exceptions and turn them into an HRESULT, because a C++
  // exception must not cross a COM interface.
  HRESULT get_User(BSTR* outUser) override try {
    if (!outUser) return E_POINTER;
    return CopyOut(Utf8ToUtf16(Shared().Read().user), outUser);
  } catch (...) {
    return HresultFromException();
  }
  HRESULT put_User(BSTR user) override try {
    Shared().SetUser(Utf8Of(user));
    return S_OK;
  } catch (...) {
    return HresultFromException();
  }
  HRESULT get_Password(BSTR* outPassword) override try {
    if (!outPassword) return E_POINTER;
    // User and password are fetched by separate calls, each with its own Read(), so a change
    // between them can yield a mismatched pair. ProxyPolicy::Apply takes both from one snapshot.
    const ProxyCredentials::Snapshot snapshot = Shared().Read();
    std::u16string wide = Utf8ToUtf16(snapshot.password.View());
    const HRESULT hr = CopyOut(wide, outPassword);
    // The UTF-16 copy of the password is overwritten before its buffer is freed. The size is in
    // bytes, hence the factor. The BSTR handed out is a further copy that stays with the caller.
    WipeBytes(wide.data(), wide.size() * sizeof(char16_t));
    return hr;
  } catch (...) {
    return HresultFromException();
  }
  HRESULT put_Password(BSTR password) override try {
    std::string text = Utf8Of(password);
    Shared().SetPassword(text);
    // SetPassword has finished with the UTF-8 copy by now, so it can be overwritten.
    WipeBytes(text.data(), text.size());
    return S_OK;
  } catch (...) {
    return HresultFromException();
  }
  HRESULT get_ProxyServer(BSTR* outUrl) override try {
    if (!outUrl) return E_POINTER;
    return CopyOut(Utf8ToUtf16(Shared().Read().server), outUrl);
  } catch (...) {
    return HresultFromException();
  }
  HRESULT put_ProxyServer(BSTR url) override try {
    // A non-empty server takes precedence over the environment and its no_proxy list in
    // ProxyPolicy::Apply; an empty one makes Apply use the environment again.
    Shared().SetServer(Utf8Of(url));
    return S_OK;
  } catch (...) {
    return HresultFromException();
  }
  HRESULT get_Accepted(VARIANT_BOOL* outAccepted) override {
    if (!outAccepted) return E_POINTER;
    *outAccepted = Shared().Read().accepted ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT put_Accepted(VARIANT_BOOL accepted) override {
    // Any non-zero value counts as true, so a caller passing 1 instead of VARIANT_TRUE (-1) is
    // understood. Until this flag is set, Apply sends neither user nor password.
    Shared().SetAccepted(accepted != VARIANT_FALSE);
    return S_OK;
  }
  HRESULT Clear() override {
    Shared().Clear();
    return S_OK;
  }
  HRESULT Remember() override {
    Shared().SetRemembered(true);
    return S_OK;
  }
  HRESULT get_PromptCancelled(VARIANT_BOOL* outCancelled) override {
    if (!outCancelled) return E_POINTER;
    *outCancelled = Shared().PromptCancelled() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT put_PromptCancelled(VARIANT_BOOL cancelled) override {
    Shared().SetPromptCancelled(cancelled != VARIANT_FALSE);
    return S_OK;
  }
  HRESULT KeepUntilRefused() override {
    // The counterpart of Remember(): both write the same flag, so the later call wins.
    Shared().SetRemembered(false);
    return S_OK;
  }

 private:
  static ProxyCredentials& Shared() { return ProxyCredentials::Instance(); }
};

}  // namespace

IClassFactory* ProxyCredentialsStoreFactory() {
  return ComponentFactory<ProxyCredentialsStore>::Get();
}

}  // namespace ltv::platform
