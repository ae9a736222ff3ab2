// LHBRestAdminContext: the portal administration's request state and binding.
#pragma once

#include "connection/AdminBinding.h"
#include "connection/AdminRequest.h"
#include "frame/ComPtr.h"
#include "platform/http/IRestRequester.h"

namespace ltv {

// The state every portal operation works on. The portal's address comes from the sign-in state
// on every call, so the connection gives nothing but its request object, and every request
// names the portal's address (Send below, in place of the admin URL's).
class LHBRestAdminContext final : public RestAdminContext {
 public:
  static constexpr LONG kTimeoutSeconds = 240;

  LHBRestAdminContext() : RestAdminContext(kTimeoutSeconds) {}

  // NULL unbinds (S_OK). Otherwise takes the connection's request object in place of the one
  // held; E_FAIL for a connection without ILTVServerConnectionImpl2 (nothing changes) or
  // without a request object (none is held then).
  HRESULT BindConnection(IUnknown* connection);
  // The portal's version check is an operation of the account family; the context has none.
  HRESULT GetServerVersion(double*) override { return E_NOTIMPL; }
  // Drops the request object and the connection, and the cached version becomes 0.0.
  void Unbind();

  // Sends `call` below `portalUrl` (the signed-in portal's address; one trailing "/" is cut)
  // under the portal's time-out through the administrations' one request path (SendAdminCall).
  HRESULT Send(const platform::String& portalUrl, const AdminCall& call,
               ComPtr<IJsonObject>& outAnswer) const;
};

}  // namespace ltv
