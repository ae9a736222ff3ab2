// LHBRestAdminContext: the portal administration's request state and binding.
#pragma once

#include "LTVClient/frame/ICancelTracker.h"
#include "connection/AdminBinding.h"
#include "connection/AdminRequest.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "platform/http/IRestRequester.h"

namespace ltv {

// Whether a portal request puts the portal's time-out on the request object for its length, or
// runs under the request object's own.
enum class PortalTimeout { Scoped, RequestObjects };

// The state every portal operation works on. The portal's address comes from the sign-in state
// on every call, so the connection gives nothing but its request object (and, where it has one,
// its own address, which bounds where the portal requests may go), and every request names the
// portal's address (Send below, in place of the admin URL's).
class LHBRestAdminContext final : public RestAdminContext {
 public:
  static constexpr LONG kTimeoutSeconds = 240;

  LHBRestAdminContext() : RestAdminContext(kTimeoutSeconds) {}

  // NULL unbinds (S_OK). Otherwise takes the connection's request object in place of the one
  // held; E_FAIL for a connection without ILTVServerConnectionImpl2 (nothing changes) or
  // without a request object (none is held then). The connection's "adminUrl" (or "URL") is
  // kept when it has one.
  HRESULT BindConnection(IUnknown* connection);
  // The portal's version check is an operation of the account family; the context has none.
  HRESULT GetServerVersion(double*) override { return E_NOTIMPL; }
  // Drops the request object and the connection, and the cached version becomes 0.0.
  void Unbind();
  using RestAdminContext::SetCachedVersion;

  // Sends `call` below `portalUrl` (the signed-in portal's address; one trailing "/" is cut)
  // through the administrations' one request path (SendAdminCall), under the portal's time-out
  // unless `timeout` says otherwise; E_FAIL unbound. The request object puts the user's token
  // on every request, so the address must be one it may go to (PortalAddressAllowed):
  // E_ACCESSDENIED with an error text and no request otherwise. `parameters`, when given, is
  // sent as it is in place of "f" = "json" and the call's fields (SendAdminCallWithParameters).
  HRESULT Send(const platform::String& portalUrl, const AdminCall& call,
               ComPtr<IJsonObject>& outAnswer, PortalTimeout timeout = PortalTimeout::Scoped,
               IRequestParameterList* parameters = nullptr) const;

  // Whether requests may go below `portalUrl`: an http or https address with a host, of the
  // origin (scheme, host, port) of the bound connection's own address when it gave one, and
  // over https when it gave none.
  bool PortalAddressAllowed(const platform::String& portalUrl) const;

  // Shows `message` (NULL: none) on the tracker's progress sink, steps its indicator (back to 1
  // once it is full) and asks the tracker whether to go on: true only for VARIANT_TRUE. No
  // tracker: true.
  static bool ReportProgressAndContinue(ICancelTracker* tracker, const OLECHAR* message);
};

// Whether requests may go below `portalUrl` for a connection whose own address is
// `ownAddress` (empty: it named none); the rule of LHBRestAdminContext::PortalAddressAllowed.
bool PortalAddressAllowedFor(const platform::String& ownAddress, const platform::String& portalUrl);

// The signed-in user's name and the portal's base URL, each asked of the sign-in state (the user
// first); a failed lookup is returned unchanged.
HRESULT PortalUserAndUrl(Bstr& outUser, Bstr& outUrl);

// The refusal of a portal answer that lacks `member` (or holds it in a form that cannot be used):
// `hr` with "The portal's answer holds no \"<member>\"." as the only content of the error object.
HRESULT RefuseAnswerWithout(const char16_t* member, HRESULT hr = E_FAIL);

}  // namespace ltv
