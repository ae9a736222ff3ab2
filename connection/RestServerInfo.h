// RestServerInfo: a connection's REST catalog record, and the JSON requests the connection sends.
#pragma once

#include "frame/ComPtr.h"
#include "platform/core/String.h"
#include "platform/data/IJsonObject.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/IRestRequester.h"

struct ILTVServerConnection4;

namespace ltv {

// Every component the connection side creates is created with this class context.
inline constexpr DWORD kConnectionCreateContext =
    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// A new request component that takes its settings from `properties` (the object itself).
HRESULT CreateRequester(IPropertySet* properties, ComPtr<IRestRequester>& outRequester);
// One GET of `url` with "f" = "json"; the request's failure (and its error object) unchanged.
HRESULT SendJsonRequest(IRestRequester* requester, const platform::String& url,
                        ComPtr<IJsonObject>& outJson);

// The REST endpoint of a connection's site and its current version. It refers back to its
// connection as a plain pointer and never keeps the connection alive.
class RestServerInfo {
 public:
  // Binds to `connection`: its request object and "restUrl" (a "/" appended), then reads the
  // current version; E_FAIL for a missing connection, request object, set or URL; the version
  // request's failure leaves the record unbound.
  HRESULT Bind(ILTVServerConnection4* connection);
  // The current version, asked once with "f" = "json"; E_POINTER for NULL, E_FAIL without a
  // request object or without "currentVersion" in the answer.
  HRESULT GetCurrentVersion(double* outVersion);
  bool Bound() const { return m_bound; }

 private:
  ILTVServerConnection4* m_connection = nullptr;
  ComPtr<IRestRequester> m_requester;
  platform::String m_restUrl;
  bool m_bound = false;
  double m_version = -1.0;
};

}  // namespace ltv
