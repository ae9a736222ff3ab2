// AdminBinding: taking the request object and admin URL from a connection.
#include "connection/AdminBinding.h"

#include "LTVClient/connection/ILTVServerConnectionImpl2.h"
#include "connection/ConnectionProperties.h"
#include "connection/RestServerInfo.h"
#include "frame/Bstr.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/StringIds.h"

namespace ltv {

// Draws from a connection what an administration object needs to reach its server, and keeps the
// server version once one is read. BindConnection has the binding take the request object and
// admin URL first, so that the family's virtual server check already finds them in place.
// AskServer and TakeVersion are the two halves offered for such a check: the first answers from
// the kept version or sends the call, the second reads the answer and fills the kept version.
ComPtr<IRestRequester> ConnectionRequester(ILTVServerConnectionImpl2* connection) {
  ComPtr<IUnknown> requester;
  if (!connection || FAILED(connection->get_Requester(requester.Put())) || !requester) {
    return nullptr;
  }
  return requester.TryAs<IRestRequester>();
}

// Why a connection cannot bind an administration object.
static constexpr const char16_t* kConnectionUnusable =
    u"The connection gives no request object, no properties or no admin URL.";

HRESULT AdminBinding::TakeRequesterAndAdminUrl(IUnknown* bound) try {
  if (!bound) return RefuseWith(E_FAIL, refusal_texts::kArgument);
  ComPtr<ILTVServerConnectionImpl2> impl = TryAs<ILTVServerConnectionImpl2>(bound);
  if (!impl) return RefuseWith(E_FAIL, kConnectionUnusable);
  requester = ConnectionRequester(impl.Get());
  if (!requester) return RefuseWith(E_FAIL, kConnectionUnusable);
  ComPtr<IPropertySet> properties;
  if (FAILED(impl->get_ConnectionProperties(properties.Put())) || !properties) {
    return RefuseWith(E_FAIL, kConnectionUnusable);
  }
  connection = bound;
  adminUrl.clear();
  ReadTextProperty(properties.Get(), connection_keys::kAdminUrl, adminUrl);
  if (adminUrl.empty()) return RefuseWith(E_FAIL, kConnectionUnusable);
  // AdminCallUrl puts a "/" before each segment, so "/admin/" is held as "/admin" and the segment
  // "info" gives "/admin/info" rather than "/admin//info".
  if (adminUrl.back() == u'/') adminUrl.pop_back();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT RestAdminContext::BindConnection(IUnknown* connection) {
  RETURN_IF_FAILED(m_binding.TakeRequesterAndAdminUrl(connection));
  double version = -1.0;
  RETURN_IF_FAILED(GetServerVersion(&version));
  // Reset only after the check has succeeded, so a failed check leaves the time-out as it was.
  m_timeout = m_familyTimeout;
  return S_OK;
}

HRESULT RestAdminContext::AskServer(double* outVersion, const AdminCall& call, bool& outKnown,
                                    ComPtr<IJsonObject>& outAnswer) {
  outKnown = false;
  outAnswer = nullptr;
  if (!outVersion) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  if (m_version > 0.0) {
    *outVersion = m_version;
    // The caller must stop here when outKnown is true: nothing was sent and outAnswer is still
    // null, so there is no answer for TakeVersion.
    outKnown = true;
    return S_OK;
  }
  RETURN_IF_FAILED(RequireRequester());
  return Send(call, outAnswer);
}

// Writes through outVersion without testing it, so it relies on AskServer having refused a null
// pointer first.
HRESULT RestAdminContext::TakeVersion(IJsonObject* answer, double* outVersion) {
  double version = 0.0;
  if (!detail::FindDouble(answer, u"currentVersion", version)) {
    return RefuseWithString(E_FAIL, kStringNoServerVersion);
  }
  // A version of 0 or less is not kept, so such a server is asked again next time.
  if (version > 0.0) m_version = version;
  *outVersion = version;
  return S_OK;
}

bool ReadJsonString(IJsonObject* answer, const char16_t* name, platform::String& outText) {
  outText.clear();
  Bstr text;
  if (!detail::FindString(answer, name, text)) return false;
  outText = text.ToString();
  return true;
}

}  // namespace ltv
