// LTVServerObjectName: opening the named service, and its metadata document.
#include "LTVClient/admin/IRESTServerObjectAdmin.h"
#include "LTVClient/admin/IServerObjectAdmin.h"
#include "LTVClient/connection/ILTVServerConnectionAdmin.h"
#include "LTVClient/connection/ILTVServerConnectionImpl2.h"
#include "LTVClient/connection/ILTVServerConnectionName3.h"
#include "LTVClient/frame/INamedObject.h"
#include "connection/ConnectionProperties.h"
#include "connection/LTVServerObjectName.h"
#include "connection/RestServerInfo.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/StreamComponents.h"
#include "platform/http/IFileDownloader.h"
#include "platform/http/RedirectPolicy.h"
#include "platform/http/ServiceUtilities.h"

namespace ltv {

namespace keys = connection_keys;

// Opens the service a name refers to and reads or writes its metadata, going through the stored
// connection name each time. Open completes the URL, opens a connection, aligns the URL's scheme
// with it, may swap in a connection opened with credentials, and then asks that connection for the
// server object. The metadata calls use a separate connection that is opened once and kept in a
// member, so they share the connection name with Open but not the connection it opens.
static constexpr const char16_t* kCheckForAuthentication = u"checkForAuthentication";

// Takes scheme and port from the connection but host, path and remainder from the name. For
// example, an http URL on port 6080 with an https connection on port 6443 becomes https on 6443
// with its host and path intact. A URL that does not parse, or a connection that is not https,
// leaves the text as it was, so https is not lowered to http here.
std::u16string LTVServerObjectName::MatchScheme(std::u16string_view connectionUrl,
                                                std::u16string_view url) {
  namespace su = platform::ServiceUtilities;
  std::u16string scheme, host, port, path, rest;
  if (!su::ParseUrl(connectionUrl, scheme, host, port, path, rest) ||
      !EqualNoCase(scheme, u"https")) {
    return std::u16string(url);
  }
  std::u16string nameScheme, nameHost, namePort, namePath, nameRest;
  if (!su::ParseUrl(url, nameScheme, nameHost, namePort, namePath, nameRest) ||
      EqualNoCase(nameScheme, scheme)) {
    return std::u16string(url);
  }
  std::u16string moved = su::BuildUrl(scheme, nameHost, port, namePath, nameRest);
  // An empty result means no URL could be built, so the old text is kept rather than losing the
  // URL.
  return moved.empty() ? std::u16string(url) : moved;
}

// Each early return leaves the caller's connection as it was; it is replaced only at the end,
// after a successful reopen. Open calls this after aligning the scheme, because the request goes
// to m_url.
void LTVServerObjectName::ProbeAuthentication(ComPtr<IUnknown>& connection) try {
  ComPtr<IPropertySet> properties;
  m_connectionName->get_ConnectionProperties(properties.Put());
  if (!properties) return;
  Variant check;
  if (FAILED(properties->GetProperty(Bstr(kCheckForAuthentication).Get(), check.Put()))) return;
  // The flag is taken out of the set before its value is examined, so a flag that is false or of
  // another type is removed too.
  RemovePropertyQuietly(properties.Get(), kCheckForAuthentication);
  if (check.vt != VT_BOOL || check.boolVal == VARIANT_FALSE) return;

  ComPtr<ILTVServerConnectionImpl2> impl = TryAs<ILTVServerConnectionImpl2>(connection.Get());
  if (!impl) return;
  ComPtr<IUnknown> requester;
  impl->get_Requester(requester.Put());
  ComPtr<IFileDownloader> downloader = requester.TryAs<IFileDownloader>();
  if (!downloader) return;
  // The request object carries the connection's identity: it is sent to the connection's own
  // host only.
  ComPtr<IPropertySet> working;
  impl->get_ConnectionProperties(working.Put());
  platform::String connectionUrl;
  if (!working || !ReadTextProperty(working.Get(), keys::kUrl, connectionUrl)) return;
  if (!platform::RedirectPolicy::SameCredentialOrigin(connectionUrl.ToUtf8(), m_url.ToUtf8())) {
    return;
  }

  ComPtr<IStream> stream;
  if (FAILED(BqCreateInstance(CLSID_MemoryStream, nullptr, kConnectionCreateContext,
                              IidOf<IStream>(), stream.PutVoid()))) {
    return;
  }
  // The downloaded body is discarded with the stream; only the result code matters. Success and
  // failures other than the two codes tested next end the probe without a prompt.
  const HRESULT hr = downloader->DownloadToStream(m_url.Get(), stream.Get());
  if (hr != static_cast<HRESULT>(0x80040202) && hr != static_cast<HRESULT>(0x8004021A)) return;

  // A missing anonymous property leaves the prompt enabled, while a true or non-Boolean one turns
  // it off. A stored user text turns it off as well, even when anonymous is false.
  bool ask = true;
  Variant anonymous;
  if (SUCCEEDED(properties->GetProperty(Bstr(keys::kAnonymous).Get(), anonymous.Put()))) {
    ask = anonymous.vt == VT_BOOL && anonymous.boolVal != VARIANT_TRUE;
  }
  Variant user;
  if (SUCCEEDED(properties->GetProperty(Bstr(keys::kUser).Get(), user.Put())) &&
      user.vt == VT_BSTR) {
    ask = false;
  }
  if (!ask) return;
  // The connection name must hold the changed setting before it is opened again, since Open on it
  // takes no other input.
  properties->SetProperty(Bstr(keys::kAnonymous).Get(), Variant::FromBool(false));
  m_connectionName->put_ConnectionProperties(properties.Get());
  ComPtr<IName> name = m_connectionName.TryAs<IName>();
  ComPtr<IUnknown> reopened;
  if (name && SUCCEEDED(name->Open(reopened.Put())) && reopened) connection = std::move(reopened);
} catch (...) {
  // The probe never makes the open fail.
}

// On failure the output stays null, because it is set only once the server object exists and has
// been given its name.
HRESULT LTVServerObjectName::Open(IUnknown** outObject) try {
  RETURN_IF_NULL_ARG(outObject);
  *outObject = nullptr;
  RETURN_HR_IF(E_FAIL, !m_connectionName);
  // ComposeURL may return S_FALSE with the URL still empty; that counts as success here, which is
  // why emptiness is tested again before the scheme is matched.
  RETURN_IF_FAILED(ComposeURL());
  ComPtr<IName> connectionName = m_connectionName.TryAs<IName>();
  RETURN_HR_IF(E_FAIL, !connectionName);
  ComPtr<IUnknown> connection;
  RETURN_IF_FAILED(connectionName->Open(connection.Put()));
  RETURN_HR_IF(E_FAIL, !connection);

  ComPtr<ILTVServerConnectionImpl> impl = TryAs<ILTVServerConnectionImpl>(connection.Get());
  if (impl && !m_url.Empty()) {
    ComPtr<IPropertySet> working;
    impl->get_ConnectionProperties(working.Put());
    platform::String connectionUrl;
    if (working && ReadTextProperty(working.Get(), keys::kUrl, connectionUrl)) {
      const std::u16string moved = MatchScheme(connectionUrl, m_url.View());
      // The aligned URL replaces the member, so later calls and the probe below see it too.
      if (!moved.empty()) m_url = Bstr(moved.c_str());
    }
  }

  ProbeAuthentication(connection);
  // Queried again because the probe may have replaced the connection, and the earlier pointer
  // would still refer to the old one.
  impl = TryAs<ILTVServerConnectionImpl>(connection.Get());
  RETURN_HR_IF(E_FAIL, !impl);
  ComPtr<IUnknown> serverObject;
  RETURN_IF_FAILED(impl->CreateServerObject(m_name.Get(), m_type.Get(), m_parentType.Get(),
                                            m_url.Get(), serverObject.Put()));
  if (ComPtr<INamedObject> named = serverObject.TryAs<INamedObject>()) {
    named->putref_Name(static_cast<IName*>(this));
  }
  *outObject = serverObject.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// A getter that fails gives VARIANT_FALSE with S_OK, the same answer as an unsuitable kind or
// mode: kind 3 with mode 1 is editable, kind 3 with mode 0 is not.
HRESULT LTVServerObjectName::get_CanEditMetadata(VARIANT_BOOL* outCanEdit) {
  RETURN_IF_NULL_ARG(outCanEdit);
  *outCanEdit = VARIANT_FALSE;
  ComPtr<ILTVServerConnectionName3> name = m_connectionName.TryAs<ILTVServerConnectionName3>();
  RETURN_HR_IF(E_FAIL, !name);
  LONG kind = 0;
  LONG mode = 0;
  if (SUCCEEDED(name->get_ConnectionKind(&kind)) && SUCCEEDED(name->get_ConnectionMode(&mode)) &&
      kind == 3 && (mode == 1 || mode == 2)) {
    *outCanEdit = VARIANT_TRUE;
  }
  return S_OK;
}

HRESULT LTVServerObjectName::KeptConnection(ComPtr<ILTVServerConnection4>& outConnection) {
  if (!m_openedConnection) {
    ComPtr<IName> name = m_connectionName.TryAs<IName>();
    RETURN_HR_IF(E_FAIL, !name);
    ComPtr<IUnknown> connection;
    RETURN_IF_FAILED(name->Open(connection.Put()));
    // If the opened object lacks this interface the member stays null, so the next call tries to
    // open again.
    m_openedConnection = TryAs<ILTVServerConnection4>(connection.Get());
    RETURN_HR_IF(E_FAIL, !m_openedConnection);
  }
  outConnection = m_openedConnection;
  return S_OK;
}

HRESULT LTVServerObjectName::get_Metadata(IPropertySet** outMetadata) {
  RETURN_IF_NULL_ARG(outMetadata);
  *outMetadata = nullptr;
  ComPtr<ILTVServerConnection4> connection;
  RETURN_IF_FAILED(KeptConnection(connection));
  return connection->GetServiceMetadata(m_name.Get(), m_type.Get(), Bstr(u"").Get(), outMetadata);
}

HRESULT LTVServerObjectName::put_Metadata(IPropertySet* metadata) {
  RETURN_IF_NULL_ARG(metadata);
  VARIANT_BOOL canEdit = VARIANT_FALSE;
  // The result can be ignored because canEdit starts as false: a failed check ends in
  // E_ACCESSDENIED before a connection is opened.
  get_CanEditMetadata(&canEdit);
  RETURN_HR_IF(E_ACCESSDENIED, canEdit != VARIANT_TRUE);
  ComPtr<ILTVServerConnection4> connection;
  RETURN_IF_FAILED(KeptConnection(connection));
  ComPtr<ILTVServerConnectionAdmin> admin = connection.TryAs<ILTVServerConnectionAdmin>();
  RETURN_HR_IF(E_FAIL, !admin);
  ComPtr<IServerObjectAdmin> objectAdmin;
  admin->get_ServerObjectAdmin(objectAdmin.Put());
  ComPtr<IRESTServerObjectAdmin> rest = objectAdmin.TryAs<IRESTServerObjectAdmin>();
  RETURN_HR_IF(E_FAIL, !rest);
  return rest->UpdateServiceItemMetadata(m_name.Get(), m_type.Get(), Bstr(u"").Get(), metadata);
}

}  // namespace ltv
