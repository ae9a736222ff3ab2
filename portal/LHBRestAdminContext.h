// LHBRestAdminContext: the portal administration's request state and binding.
#pragma once

#include "connection/AdminRequest.h"
#include "frame/ComPtr.h"
#include "platform/http/IRestRequester.h"

namespace ltv {

// The state every portal operation works on. The portal's address comes from the sign-in state
// on every call, so the connection gives nothing but its request object.
class LHBRestAdminContext {
 public:
  static constexpr LONG kTimeoutSeconds = 240;

  // NULL unbinds (S_OK). Otherwise takes the connection's request object in place of the one
  // held; E_FAIL for a connection without ILTVServerConnectionImpl2 (nothing changes) or
  // without a request object (none is held then).
  HRESULT BindConnection(IUnknown* connection);
  // Drops the request object and the connection, and the cached version becomes 0.0.
  void Unbind();

  IUnknown* Connection() const { return m_connection; }
  IRestRequester* Requester() const { return m_requester.Get(); }
  LONG Timeout() const { return m_timeout; }
  double CachedVersion() const { return m_version; }

  // Sends `call` below `portalUrl` (the signed-in portal's address; one trailing "/" is cut)
  // under the portal's time-out through the administrations' one request path (SendAdminCall).
  HRESULT Send(const platform::String& portalUrl, const AdminCall& call,
               ComPtr<IJsonObject>& outAnswer) const;

 private:
  ComPtr<IRestRequester> m_requester;
  LONG m_timeout = kTimeoutSeconds;
  double m_version = -1.0;
  IUnknown* m_connection = nullptr;
};

}  // namespace ltv
