// AdminBinding: what an administration object takes from the connection that binds it.
#pragma once

#include "connection/AdminRequest.h"
#include "frame/ComPtr.h"
#include "platform/core/String.h"
#include "platform/data/IJsonObject.h"
#include "platform/http/IRestRequester.h"

struct ILTVServerConnectionImpl2;

namespace ltv {

// The request object, the connection and its admin URL as an administration object holds them.
// The connection is a plain pointer: the connection owns the administration object and tells it
// to forget the pointer before it goes away (IRESTServerObjectAdminImpl2::ForgetConnection).
struct AdminBinding {
  IUnknown* connection = nullptr;
  ComPtr<IRestRequester> requester;
  platform::String adminUrl;

  // Takes, in this order, the connection's request object, its working properties, the
  // connection pointer and "adminUrl" (text; one trailing "/" cut). E_FAIL for NULL, a
  // connection without ILTVServerConnectionImpl2, request object or properties, and a missing
  // or empty "adminUrl"; what was taken before the failing step is kept.
  HRESULT TakeRequesterAndAdminUrl(IUnknown* bound);
  void ForgetConnection() { connection = nullptr; }
};

// The request state of the administrations (site, spatial data server, portal): the binding, the
// request time-out and the server's version once a server check read one above 0.
class RestAdminContext {
 public:
  // Takes the connection's request object, working properties and "adminUrl" (one trailing "/"
  // cut), then checks the server (GetServerVersion); E_FAIL for a connection it cannot use, the
  // check's failure unchanged (what was taken before a failing step is kept). On success the
  // time-out is the family's again.
  HRESULT BindConnection(IUnknown* connection);
  // The server check of the family.
  virtual HRESULT GetServerVersion(double* outVersion) = 0;
  void ForgetConnection() { m_binding.ForgetConnection(); }

  IUnknown* Connection() const { return m_binding.connection; }
  IRestRequester* Requester() const { return m_binding.requester.Get(); }
  // S_OK while a request object is held; otherwise `unbound` with the administrations' text
  // for an object that is not bound (RefuseUnbound).
  HRESULT RequireRequester(HRESULT unbound = E_FAIL) const {
    return Requester() ? S_OK : RefuseUnbound(unbound);
  }
  const platform::String& AdminUrl() const { return m_binding.adminUrl; }
  LONG Timeout() const { return m_timeout; }
  double CachedVersion() const { return m_version; }

  // Sends `call` below the admin URL under the context's time-out (SendAdminCall): every site and
  // spatial data server operation goes through here.
  HRESULT Send(const AdminCall& call, ComPtr<IJsonObject>& outAnswer) const {
    return SendAdminCall(Requester(), AdminUrl(), m_timeout, call, outAnswer);
  }

 protected:
  explicit RestAdminContext(LONG timeoutSeconds)
      : m_familyTimeout(timeoutSeconds), m_timeout(timeoutSeconds) {}
  ~RestAdminContext() = default;
  // The check's first steps: E_POINTER for NULL; true (S_OK) when a version above 0 is known
  // and was handed out; E_FAIL without a requester; otherwise the reading request with
  // `call` (Send), whose failure is returned unchanged.
  HRESULT AskServer(double* outVersion, const AdminCall& call, bool& outKnown,
                    ComPtr<IJsonObject>& outAnswer);
  // Reads "currentVersion" of the answer, keeps it when it is above 0 and hands it out; E_FAIL
  // when the lookup fails or finds nothing.
  HRESULT TakeVersion(IJsonObject* answer, double* outVersion);
  // For a family that binds in its own way (the portal takes the request object only).
  AdminBinding& Binding() { return m_binding; }
  void RestoreFamilyTimeout() { m_timeout = m_familyTimeout; }
  void SetCachedVersion(double version) { m_version = version; }

 private:
  AdminBinding m_binding;
  LONG m_familyTimeout;
  LONG m_timeout;
  double m_version = -1.0;
};

// The request object of `connection` as IRestRequester, or NULL when it has none.
ComPtr<IRestRequester> ConnectionRequester(ILTVServerConnectionImpl2* connection);

// Reads the string member `name` of `answer`; false when the lookup fails or finds nothing.
bool ReadJsonString(IJsonObject* answer, const char16_t* name, platform::String& outText);

}  // namespace ltv
