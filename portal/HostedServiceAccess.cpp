// HostedServiceAccess: a hosted service's item id, its hosting server addresses and the rule
// for where the user's credentials may be sent.
#include "portal/HostedServiceAccess.h"

#include "LTVClient/connection/ILTVServerConnectionImpl2.h"
#include "LTVClient/model/ILHBServerObjectConfiguration.h"
#include "LTVClient/model/IServerObjectConfiguration.h"
#include "frame/AdminRefusals.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "platform/core/DelimitedList.h"
#include "portal/HostedItemLookups.h"
#include "portal/PortalSignInLookups.h"

namespace ltv {

// Leads from a hosted service to its portal item and to its address on the hosting server, and
// sends calls there. For the address, ReadHostedServiceValues collects name, type and URL,
// HostingServiceName cuts the server-side name out of the URL, and the bound connection turns that
// name and the type into the admin URL. SendToHostingServer compares the target with the portal
// and its listed servers before it sends the call, so requests to a hosting server belong there.
HRESULT FindServiceItemId(const LHBRestAdminContext& context, const OLECHAR* name,
                          const OLECHAR* type, Bstr& outItemId) {
  outItemId = Bstr();
  const platform::String portalType = ToPortalServiceType(type ? type : u"");
  ComPtr<IJsonObject> item;
  // A success without an item means that nothing matched, so it leads to the title search just as
  // a failure does.
  if (FAILED(FindHostedServiceItem(context, name, portalType.c_str(), item)) || !item) {
    // Clearing the item lets a failed and a fruitless title search end in the same test below.
    if (FAILED(FindItemByTitle(context, name, portalType.c_str(), item))) item = nullptr;
  }
  RETURN_HR_IF(E_FAIL, !item);
  RETURN_HR_IF(E_FAIL, !detail::FindNonEmptyString(item.Get(), u"id", outItemId));
  return S_OK;
}

HRESULT ReadHostedServiceValues(IServerObjectConfiguration* configuration,
                                HostedServiceValues& outValues) {
  outValues = {};
  ComPtr<ILHBServerObjectConfiguration> hosted =
      TryAs<ILHBServerObjectConfiguration>(configuration);
  if (!hosted) return RefuseWith(E_FAIL, refusal_texts::kConfiguration);
  // The results of the three getters are not looked at; a caller that needs a value tests it for
  // empty, as HostingAdminServiceUrl does.
  configuration->get_Name(outValues.name.Put());
  configuration->get_TypeName(outValues.type.Put());
  hosted->get_ServiceURL(outValues.url.Put());
  return S_OK;
}

bool HostingServiceName(const platform::String& url, platform::String& outName) {
  outName.clear();
  const platform::DelimitedList segments(url.c_str(), u"/", true, true);
  if (segments.Count() < 2) return false;
  // For a URL ending in "Roads/FeatureServer" this is "Roads". The count test above keeps the
  // index from going below zero.
  outName = segments.Get(segments.Count() - 2);
  return true;
}

HRESULT ServiceUrlFromConnection(const LHBRestAdminContext& context, const platform::String& name,
                                 const platform::String& type, Bstr& outUrl) {
  outUrl = Bstr();
  RETURN_HR_IF(E_FAIL, !context.Connection());
  ComPtr<ILTVServerConnectionImpl2> connection =
      TryAs<ILTVServerConnectionImpl2>(context.Connection());
  RETURN_HR_IF(E_FAIL, !connection);
  // Kind 2: the service's admin URL.
  return connection->GetServiceUrl(2, Bstr(name).Get(), Bstr(type).Get(), nullptr, outUrl.Put());
}

HRESULT HostingAdminServiceUrl(const LHBRestAdminContext& context,
                               const HostedServiceValues& values, Bstr& outUrl) {
  outUrl = Bstr();
  // The configuration's name has to be present but is not what the connection is asked for: the
  // name comes from the URL, and only the type is taken from the configuration.
  RETURN_HR_IF(E_FAIL, values.name.Empty() || values.type.Empty() || values.url.Empty());
  platform::String serviceName;
  RETURN_HR_IF(E_FAIL, !HostingServiceName(values.url.ToString(), serviceName));
  return ServiceUrlFromConnection(context, serviceName, values.type.ToString(), outUrl);
}

// Whether `target` is https and of the origin of the portal or of a server it lists.
static HRESULT HostingAddressAllowed(const LHBRestAdminContext& context,
                                     const platform::String& target, bool& outAllowed) {
  outAllowed = false;
  // Ruled out first, so no request is made for a target that cannot pass.
  if (!PortalAddressAllowedFor(u"", target)) return S_OK;  // not https
  Bstr portalUrl;
  RETURN_IF_FAILED(GetPortalUrl(portalUrl.Put()));
  // The portal's own origin needs no server list, which saves the request below.
  if (PortalAddressAllowedFor(portalUrl.ToString(), target)) {
    outAllowed = true;
    return S_OK;
  }
  ComPtr<IJsonObject> answer;
  // If the list cannot be fetched, its error is returned with outAllowed still false, so the
  // caller sends nothing.
  RETURN_IF_FAILED(context.Send(portalUrl.ToString(),
                                {.path = {u"sharing", u"portals", u"self", u"servers"}}, answer));
  ComPtr<IJsonArray> servers = detail::FindArray(answer.Get(), u"servers");
  // An answer without "servers" counts as an empty list, and the target stays refused.
  const LONG count = servers ? detail::ElementCount(servers.Get()) : 0;
  for (LONG i = 0; i < count && !outAllowed; ++i) {
    ComPtr<IJsonObject> server = detail::ElementObject(servers.Get(), i);
    // A match with either address is enough. Entries that are no objects or lack a member are
    // passed over.
    for (const char16_t* member : {u"url", u"adminUrl"}) {
      Bstr listed;
      if (server && detail::FindNonEmptyString(server.Get(), member, listed) &&
          PortalAddressAllowedFor(listed.ToString(), target)) {
        outAllowed = true;
      }
    }
  }
  return S_OK;
}

HRESULT SendToHostingServer(const LHBRestAdminContext& context, const platform::String& baseUrl,
                            const AdminCall& call, ComPtr<IJsonObject>& outAnswer) {
  outAnswer = nullptr;
  // Comes before the address check, because that check may itself send a request.
  RETURN_IF_FAILED(context.RequireRequester());
  bool allowed = false;
  RETURN_IF_FAILED(HostingAddressAllowed(context, baseUrl, allowed));
  if (!allowed) {
    InstallDescriptionOnly(
        u"The hosted service's address is neither the portal's own https address nor that of a "
        u"server the portal lists; no request was sent to it.");
    return E_ACCESSDENIED;
  }
  platform::String base = baseUrl;
  // Takes off one trailing slash at most; the empty test keeps back() from being called on an
  // empty string.
  if (!base.empty() && base.back() == u'/') base.pop_back();
  return SendAdminCall(context.Requester(), base, context.Timeout(), call, outAnswer);
}

}  // namespace ltv
