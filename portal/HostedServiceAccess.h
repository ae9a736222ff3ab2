// HostedServiceAccess: reaching a hosted service: its portal item, its addresses on the hosting
// server and the rule for where the user's credentials may go.
#pragma once

#include <vector>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "platform/core/String.h"
#include "platform/data/IJsonObject.h"
#include "portal/LHBRestAdminContext.h"

struct IServerObjectConfiguration;

namespace ltv {

// The portal item id of the user's hosted service `name` of the server-object type `type`:
// searched as a hosted service, then by title; E_FAIL when neither finds it.
HRESULT FindServiceItemId(const LHBRestAdminContext& context, const OLECHAR* name,
                          const OLECHAR* type, Bstr& outItemId);

// What a hosted service configuration names: its name, type name and URL (any may be empty).
struct HostedServiceValues {
  Bstr name;
  Bstr type;
  Bstr url;
};
// E_FAIL, with its text, for a configuration that does not answer ILHBServerObjectConfiguration.
HRESULT ReadHostedServiceValues(IServerObjectConfiguration* configuration,
                                HostedServiceValues& outValues);
// The service's name on the hosting server: the "/" segment of `url` before the last; false when
// the URL has fewer than two segments.
bool HostingServiceName(const platform::String& url, platform::String& outName);

// The admin URL of the service `name` of type `type` as the bound connection gives it: E_FAIL
// without a connection that answers ILTVServerConnectionImpl2, its failure unchanged.
HRESULT ServiceUrlFromConnection(const LHBRestAdminContext& context, const platform::String& name,
                                 const platform::String& type, Bstr& outUrl);

// The admin URL of the configuration's service (named by its URL) from the connection: E_FAIL
// for an empty name, type name or URL, or a URL of fewer than two segments.
HRESULT HostingAdminServiceUrl(const LHBRestAdminContext& context,
                               const HostedServiceValues& values, Bstr& outUrl);

// Sends `call` below `baseUrl`, an address on the portal's hosting server, with the user's
// credentials. They may go only over https to the signed-in portal's own origin or to a server
// the portal lists (sharing/portals/self/servers, by "url" or "adminUrl"): any other address is
// E_ACCESSDENIED with an error text before anything is sent to it. E_FAIL unbound.
HRESULT SendToHostingServer(const LHBRestAdminContext& context, const platform::String& baseUrl,
                            const AdminCall& call, ComPtr<IJsonObject>& outAnswer);

}  // namespace ltv

namespace ltv {

// The service's JSON description: through its admin URL from the connection (`useAdminUrl`), or
// read below "<part of its URL before "/rest/">/rest/services/<name>.<type>" (E_FAIL for a URL
// without "/rest/").
HRESULT ServiceDescriptionJson(const LHBRestAdminContext& context,
                               IServerObjectConfiguration* configuration, bool useAdminUrl,
                               ComPtr<IJsonObject>& outAnswer);

}  // namespace ltv
