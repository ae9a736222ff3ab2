// LTVServerConnection: taking the identity of the request a server process serves.
#include "LTVClient/connection/ILTVServerConnectionAdmin.h"
#include "LTVClient/connection/ILTVServerConnectionFactory3.h"
#include "LTVClient/connection/ILTVServerConnectionName.h"
#include "LTVClient/frame/IName.h"
#include "LTVClient/siteadmin/IMeridonServerObjectAdmin.h"
#include "connection/ConnectionProperties.h"
#include "connection/LTVServerConnection.h"
#include "connection/LTVServerConnectionFactory.h"
#include "connection/ResponseJson.h"
#include "frame/Bstr.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/core/HxCoreUtil.h"
#include "platform/data/IJsonArray.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/IHttpRequest.h"
#include "platform/http/IHttpRequesterOptions.h"
#include "platform/http/IHttpResponse.h"
#include "platform/http/IHttpSender.h"
#include "platform/http/IJsonResponse.h"
#include "platform/http/IRequestParameterList.h"
#include "platform/http/PortalHelper.h"
#include "platform/http/ServiceUtilities.h"

namespace ltv {

namespace keys = connection_keys;
using platform::String;

// A property of this name on the connection is what turns federation on, and the portal's address
// comes from the server environment's entries under the next name.
static constexpr const char16_t* kConnectWithRequestIdentity = u"ConnectWithRequestIdentity";
static constexpr const char16_t* kOwningSystemPrivateUrl = u"OwningSystemPrivateURL";
static constexpr const char16_t* kTrustedCaFile = u"LTV_CA_FILE";
// 1440 minutes is 24 hours, sent as the "expiration" of the server token.
static constexpr LONG kServerTokenMinutes = 1440;

// A null text is stored as an empty string, so the key is present in the set even when the request
// had no token or referer.
static void SetText(IPropertySet* properties, const char16_t* key, BSTR text) {
  properties->SetProperty(Bstr(key).Get(), Variant::FromString(text ? text : u""));
}

// The length is in characters, so it is multiplied by the character size: a 10-character secret
// clears 10 * sizeof(OLECHAR) bytes. A null string is left alone.
static void Wipe(Bstr& secret) {
  if (secret.Get()) platform::WipeBytes(secret.Get(), secret.Length() * sizeof(OLECHAR));
}

// The portal's list of federated servers, asked with the request's identity and the portal
// secret key (a form field of a POST over https: never part of a URL).
static HRESULT AskFederatedServers(LTVServerConnection& connection, const String& portalUrl,
                                   BSTR requestToken, BSTR referer, IPropertySet* working,
                                   ComPtr<IJsonArray>& outServers) {
  // Cleared first, so the caller holds an array only when the result is S_OK.
  outServers = nullptr;
  Bstr key;
  RETURN_IF_FAILED(connection.ReadPortalSecretKey(key.Put()));
  // The guard is declared after the key and so is destroyed before it: the text is wiped while the
  // string still owns its memory, on early returns and exceptions alike.
  struct WipeOnExit {
    Bstr& secret;
    ~WipeOnExit() { Wipe(secret); }
  } wipe{key};
  // ReadPortalSecretKey succeeds with a null key when the configuration has none; here that
  // becomes a failure, since the request cannot be made without it.
  RETURN_HR_IF(E_FAIL, key.Empty());
  ComPtr<IPropertySet> settings;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_PropertySet, settings.Put()));
  SetText(settings.Get(), keys::kExternalToken, requestToken);
  SetText(settings.Get(), keys::kExternalReferer, referer);
  Variant trust;
  // The connection's own CA file setting is carried over to this request. When it is absent the
  // key is left out rather than written empty.
  if (ReadProperty(working, kTrustedCaFile, trust)) {
    settings->SetProperty(Bstr(kTrustedCaFile).Get(), trust);
  }
  const String url = String::Format(u"%s/sharing/rest/portals/self/servers", portalUrl);
  ComPtr<IMessageChannel> channel;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_HttpRequester, nullptr, kConnectionCreateContext,
                                    IID_IMessageChannel, channel.PutVoid()));
  RETURN_HR_IF(E_FAIL, !channel);
  RETURN_IF_FAILED(channel->put_Properties(settings.Get()));
  // One requester object is used through three interfaces: the channel takes the settings, the
  // options take the portal URL and the sender performs the request. All settings are in place
  // before Send.
  ComPtr<IHttpRequesterOptions> options = channel.TryAs<IHttpRequesterOptions>();
  ComPtr<IHttpSender> sender = channel.TryAs<IHttpSender>();
  RETURN_HR_IF(E_FAIL, !options || !sender);
  RETURN_IF_FAILED(options->put_OwningPortalUrl(Bstr(portalUrl).Get()));
  // A POST: its fields, the secret key among them, travel in the body.
  ComPtr<IHttpRequest> prepared;
  RETURN_IF_FAILED(NewJsonRequest(Bstr(url).Get(), 0, prepared.Put()));
  // AddServerKey checks the prepared request itself and refuses one that is not a body request
  // over https, so the key is added before sending and a refusal ends the call with nothing sent.
  RETURN_IF_FAILED(connection.AddServerKey(prepared.Get(), key.Get()));
  ComPtr<IHttpResponse> response;
  RETURN_IF_FAILED(sender->Send(prepared.Get(), 0, response.Put()));
  ComPtr<IJsonResponse> json = response.TryAs<IJsonResponse>();
  RETURN_HR_IF(E_UNEXPECTED, !json);
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(GetResponseJson(json.Get(), answer.Put()));
  outServers = detail::FindArray(answer.Get(), u"servers");
  RETURN_HR_IF(E_UNEXPECTED, !outServers);
  return S_OK;
}

// Swaps the request's identity for a server token in the connection's properties. It checks that
// the host asked for this, finds the owning portal, asks it for its federated servers through
// AskFederatedServers, and requests a token only if this connection's URL is among them. S_FALSE
// means that federation does not apply and the properties are unchanged; a failure code means that
// it was wanted but could not be completed.
HRESULT LTVServerConnection::ResolveFederatedIdentity() try {
  if (!m_properties || m_url.empty()) return S_FALSE;
  Variant wanted;
  // Only a true Boolean counts. An absent key, the text "true" or an integer 1 all read as not
  // asked for.
  if (!ReadProperty(m_properties.Get(), kConnectWithRequestIdentity, wanted) ||
      wanted.vt != VT_BOOL || wanted.boolVal != VARIANT_TRUE) {
    return S_FALSE;
  }
  ComPtr<IServerEnvironment> environment;
  platform::HxCoreUtil::GetServerEnvironment(environment.Put());
  // With no server environment there is no request whose identity could be taken, so this is
  // S_FALSE and not an error.
  if (!environment) return S_FALSE;
  ComPtr<IPropertySet> entries;
  RETURN_IF_FAILED(environment->GetProperties(entries.Put()));
  String portalUrl;
  if (!ReadTextProperty(entries.Get(), kOwningSystemPrivateUrl, portalUrl) || portalUrl.empty()) {
    return S_FALSE;
  }
  // The portal secret key and the request's token go to the portal only over https.
  if (!EqualNoCase(std::u16string_view(portalUrl).substr(0, 8), u"https://")) {
    return ReportErrorFromText(E_ACCESSDENIED,
                               u"The owning portal is reached only over https.", 0,
                               IID_ILTVServerConnection);
  }
  while (!portalUrl.empty() && portalUrl.back() == u'/') portalUrl.pop_back();
  Bstr requestToken, referer;
  RETURN_IF_FAILED(platform::ServiceUtilities::GetCurrRequestIdentity(
      environment.Get(), requestToken.Put(), referer.Put()));
  ComPtr<IJsonArray> servers;
  // The result is kept instead of being returned at once, so that the request token is wiped
  // whether the portal's answer was a success or a failure.
  const HRESULT asked = AskFederatedServers(*this, portalUrl, requestToken.Get(), referer.Get(),
                                            m_properties.Get(), servers);
  Wipe(requestToken);
  RETURN_IF_FAILED(asked);

  // A federated server is the connection's own only with the same scheme, host and port: a
  // server elsewhere on the same host is another server.
  const LONG count = detail::ElementCount(servers.Get());
  bool federated = false;
  // The search ends at the first match, so later elements are not examined. With an object that
  // matches at index 0 and a number at index 1 the call goes on; with the two swapped it returns
  // E_UNEXPECTED.
  for (LONG i = 0; i < count && !federated; ++i) {
    const ComPtr<IJsonObject> entry = detail::ElementObject(servers.Get(), i);
    RETURN_HR_IF(E_UNEXPECTED, !entry);
    Bstr adminUrl;
    // An entry with a missing or empty adminUrl is simply no match, and the search moves on.
    federated = detail::FindNonEmptyString(entry.Get(), u"adminUrl", adminUrl) &&
                detail::IsSameOrigin(adminUrl.View(), m_url);
  }
  if (!federated) return S_FALSE;

  ComPtr<IRequestParameterList> parameters;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_RequestParameterList, nullptr, kConnectionCreateContext,
                                    IID_IRequestParameterList, parameters.PutVoid()));
  RETURN_HR_IF(E_FAIL, !parameters);
  // The token is requested for this connection's own URL, not for the adminUrl that matched.
  parameters->AddString(Bstr(u"serverUrl").Get(), Bstr(m_url).Get());
  parameters->AddString(Bstr(u"f").Get(), Bstr(u"json").Get());
  parameters->AddLong(Bstr(u"expiration").Get(), kServerTokenMinutes);
  Bstr serverToken, serverReferer;
  // Nothing has been written to the connection's properties up to here, so a failure leaves its
  // earlier identity in place.
  RETURN_IF_FAILED(platform::PortalHelper::GetServerToken(parameters.Get(), serverToken.Put(),
                                                          serverReferer.Put()));
  // No certificate exception is written for the site: the token goes where the connection's
  // own certificate checks hold.
  SetText(m_properties.Get(), keys::kExternalToken, serverToken.Get());
  SetText(m_properties.Get(), keys::kExternalReferer, serverReferer.Get());
  // The wipe has to follow SetText, which reads the token from this same string.
  Wipe(serverToken);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Reads the secret key from the site's security configuration, reached over a separate in-server
// connection: the factory gives a name, the name opens the connection, and its admin object
// returns the configuration. A configuration without the key gives S_OK and a null *outKey, so
// callers must test the text as well as the result. The caller owns the string and is expected to
// wipe it.
HRESULT LTVServerConnection::ReadPortalSecretKey(BSTR* outKey) try {
  RETURN_IF_NULL_ARG(outKey);
  *outKey = nullptr;
  ComPtr<ILTVServerConnectionFactory3> factory;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_LTVServerConnectionFactory, nullptr,
                                    kConnectionCreateContext, IID_ILTVServerConnectionFactory3,
                                    factory.PutVoid()));
  RETURN_HR_IF(E_FAIL, !factory);
  ComPtr<ILTVServerConnectionName> name;
  factory->GetInServerConnectionName(name.Put());
  // The connection name is opened through its IName interface, and the opened object must offer
  // the admin interface or the call ends with E_FAIL.
  ComPtr<IName> openable = name.TryAs<IName>();
  RETURN_HR_IF(E_FAIL, !openable);
  ComPtr<IUnknown> opened;
  openable->Open(opened.Put());
  ComPtr<ILTVServerConnectionAdmin> connection = opened.TryAs<ILTVServerConnectionAdmin>();
  RETURN_HR_IF(E_FAIL, !connection);
  ComPtr<IServerObjectAdmin> admin;
  RETURN_HR_IF(E_FAIL, FAILED(connection->get_ServerObjectAdmin(admin.Put())) || !admin);
  ComPtr<IMeridonServerObjectAdmin> site = admin.TryAs<IMeridonServerObjectAdmin>();
  RETURN_HR_IF(E_FAIL, !site);
  ComPtr<IJsonObject> config;
  RETURN_IF_FAILED(site->GetSecurityConfig(config.Put()));
  RETURN_HR_IF(E_FAIL, !config);
  const ComPtr<IJsonObject> portal = detail::FindObject(config.Get(), u"portalProperties");
  RETURN_HR_IF(E_FAIL, !portal);
  Bstr key;
  // Detach hands the string over without leaving another copy of the key behind here.
  if (detail::FindString(portal.Get(), u"portalSecretKey", key)) *outKey = key.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Appends the secret key to a request's fields as "serverkey", after checking where the request
// would carry it. The request is unchanged when it is refused with E_ACCESSDENIED.
HRESULT LTVServerConnection::AddServerKey(IHttpRequest* request, BSTR key) try {
  RETURN_HR_IF(E_FAIL, !request);
  ComPtr<IHttpRequestParameters> fields;
  RETURN_HR_IF(E_FAIL, FAILED(request->get_Parameters(fields.Put())) || !fields);
  // Only in a request body, and only over https.
  LONG readRequest = 1;
  // The starting values make the check fail closed: if either getter fails to fill its value,
  // readRequest stays 1 or the URL stays empty, and both are refused.
  Bstr url;
  request->get_ReadRequest(&readRequest);
  request->get_Url(url.Put());
  RETURN_HR_IF(E_ACCESSDENIED,
               readRequest != 0 || !EqualNoCase(url.View().substr(0, 8), u"https://"));
  Bstr pair;
  RETURN_IF_FAILED(fields->EncodePair(Bstr(u"serverkey").Get(), key, pair.Put()));
  // The encoded pair contains the key too, so it is wiped before returning, whatever the append
  // gave.
  const HRESULT added = fields->AppendEncoded(pair.Get());
  Wipe(pair);
  return added;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
