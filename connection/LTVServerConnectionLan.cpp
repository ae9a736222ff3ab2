// LTVServerConnection: the local-network connect and the server objects (proxies) of services.
#include <utility>

#include "LTVClient/admin/IServerObjectAdmin.h"
#include "LTVClient/connection/ILanObjectManager.h"
#include "LTVClient/connection/ILanObjectManagerAdmin.h"
#include "LTVClient/connection/ILanServerObjectSource.h"
#include "LTVClient/connection/IMessageProxy.h"
#include "LTVClient/connection/IServerObjectManager.h"
#include "LTVClient/connection/IServerObjectProxy.h"
#include "LTVClient/connection/IServerObjectProxyInit.h"
#include "LTVClient/connection/IServerObjectProxyType.h"
#include "LTVClient/frame/IEnumBSTR.h"
#include "LTVClient/model/IEnumServerObjectConfigurationInfo.h"
#include "LTVClient/model/IServerObjectConfigurationInfo2.h"
#include "connection/LTVServerConnection.h"
#include "frame/Bstr.h"
#include "frame/ComponentModule.h"
#include "frame/Result.h"
#include "frame/StringIds.h"
#include "frame/Variant.h"
#include "platform/com/CategoryMgr.h"
#include "platform/com/ComApi.h"
#include "platform/ui/ComponentLocator.h"
#include "platform/xml/XmlNamespaceUtil.h"

namespace ltv {

// The proxy kinds of the category's classes.
static constexpr LONG kLanProxyKind = 1;
// Both kinds are asked of each registered class in LoadProxyClasses and fill separate tables.
static constexpr LONG kInternetProxyKind = 2;

// Filling and searching the proxy tables both go through this function, which makes type names
// match without regard to letter case. A null name becomes the empty string.
static platform::String LowerCased(BSTR text) {
  platform::String lower(text ? text : u"");
  for (char16_t& c : lower) c = platform::WideToLower(c);
  return lower;
}

// The string-table entry that explains a failed activation on the machine.
static UINT ActivationFailureText(HRESULT hr) {
  // HRESULT is signed, and these codes lie above its positive range; the cast lets them be
  // compared as the unsigned values they are written as.
  switch (static_cast<std::uint32_t>(hr)) {
    case 0x800706BA:  // the machine is unreachable
      return kStringManagerUnreachable;
    case 0x80040154:  // the manager is not registered there
      return kStringManagerNotRegistered;
    case 0x80070005:  // access denied
      return kStringManagerAccessDenied;
    case 0x80070422:  // the service is disabled
      return kStringManagerDisabled;
    default:
      return kStringManagerUnspecified;
  }
}

// Activates the object manager on the remote machine through DCOM and keeps its server object
// manager, plus the administration object if there is one. What is stored before a later step
// fails is released by Connect.
HRESULT LTVServerConnection::ConnectLan() try {
  // The name is borrowed from m_machineName for the length of the call, and the const_cast is
  // there because the structure's field is not const. With a null pointer for the authentication
  // data, COM uses its default security settings.
  COSERVERINFO server{0, const_cast<LPWSTR>(m_machineName.c_str()), nullptr, 0};
  MULTI_QI requested{&IID_ILanObjectManager, nullptr, S_OK};
  const HRESULT activated = CoCreateInstanceEx(CLSID_LanObjectManager, nullptr,
                                               CLSCTX_REMOTE_SERVER, &server, 1, &requested);
  // Takes over the reference that COM returned without adding another, and does so before the
  // result is tested, so it is released on every path.
  ComPtr<ILanObjectManager> lanManager =
      ComPtr<ILanObjectManager>::Adopt(static_cast<ILanObjectManager*>(requested.pItf));
  // There are two results: one for the activation as a whole and one for the requested interface.
  // The first is reported when it failed, since it says why the machine could not be reached or
  // used.
  const HRESULT result = FAILED(activated) ? activated : requested.hr;
  if (FAILED(result) || !lanManager) {
    // A null pointer beside a success code would otherwise be reported as success; E_NOINTERFACE
    // makes it a failure and selects the unspecified text.
    const HRESULT failure = FAILED(result) ? result : E_NOINTERFACE;
    platform::String text;
    text.LoadStringW(ComponentModule::ResourceModule(), ActivationFailureText(failure));
    const platform::String description = platform::String::Format(text.c_str(), m_machineName);
    return ReportErrorFromText(failure, description.c_str(), 0, IID_ILTVServerConnection);
  }
  ComPtr<IServerObjectManager> manager;
  RETURN_IF_FAILED(lanManager->get_ServerObjectManager(manager.Put()));
  m_serverObjectManager = ComPtr<IUnknown>(manager.Get());
  // The site may answer without an administration object; that is no failure.
  ComPtr<IServerObjectAdmin> admin;
  lanManager->get_ServerObjectAdmin(admin.Put());
  m_serverObjectAdmin = std::move(admin);
  lanManager = nullptr;

  // Version 1 stands when the manager has no ILanObjectManagerAdmin, or gives no VT_I4 under
  // "MessageVersion". A failing GetServerProperties, by contrast, fails the connect.
  LONG messageVersion = 1;
  if (ComPtr<ILanObjectManagerAdmin> managerAdmin = manager.TryAs<ILanObjectManagerAdmin>()) {
    ComPtr<IPropertySet> serverProperties;
    RETURN_IF_FAILED(managerAdmin->GetServerProperties(serverProperties.Put()));
    Variant value;
    if (serverProperties &&
        serverProperties->GetProperty(Bstr(u"MessageVersion").Get(), value.Put()) == S_OK &&
        value.vt == VT_I4) {
      messageVersion = value.lVal;
    }
  }
  m_messageVersion = messageVersion;
  // CreateLanServerObject passes this namespace to each proxy it initializes, so it must be set
  // before server objects are created.
  m_xmlNamespace = platform::XmlNamespaceUtil::MapVersionToNamespace(messageVersion);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Walks the classes registered in the proxy category and notes, by lower-cased type name, which
// class serves each connection kind. A class that yields no type name is skipped and the walk goes
// on.
void LTVServerConnection::LoadProxyClasses() try {
  platform::CategoryMgr category(CATID_ServerObjectProxies);
  ComPtr<IServerObjectProxyType> proxyType;
  while (category.CreateNext(IID_IServerObjectProxyType, proxyType.PutVoid())) {
    if (!proxyType) continue;
    Bstr typeName;
    if (FAILED(proxyType->get_TypeName(typeName.Put()))) continue;
    const platform::String key = LowerCased(typeName.Get());
    ComPtr<IUidValue> internetClass;
    // The two kinds are independent: a type may have a proxy for the internet and none for the
    // local network, and then appears in one table only. If two classes give the same type name,
    // the later one replaces the earlier.
    if (SUCCEEDED(proxyType->GetProxyClass(kInternetProxyKind, internetClass.Put())) &&
        internetClass) {
      m_internetProxyClasses[key] = std::move(internetClass);
    }
    ComPtr<IUidValue> lanClass;
    if (SUCCEEDED(proxyType->GetProxyClass(kLanProxyKind, lanClass.Put())) && lanClass) {
      m_lanProxyClasses[key] = std::move(lanClass);
    }
  }
} catch (...) {
  // The tables stay as far as they were filled: a proxy class missing from them is refused
  // when it is asked for, as one that was never registered.
}

// Creates a bare proxy for the type; URL, channel or source are set by the caller. A type missing
// from the table of this connection's kind gives E_FAIL.
HRESULT LTVServerConnection::CreateServerObjectProxy(BSTR type, IServerObjectProxy** outProxy) try {
  RETURN_IF_NULL_ARG(outProxy);
  *outProxy = nullptr;
  const std::map<platform::String, ComPtr<IUidValue>>* table = nullptr;
  if (m_connectionKind == ConnectionKind::LocalNetwork) {
    table = &m_lanProxyClasses;
  } else if (m_connectionKind == ConnectionKind::InternetConsumer ||
             m_connectionKind == ConnectionKind::InternetAdmin) {
    table = &m_internetProxyClasses;
  }
  RETURN_HR_IF(E_FAIL, !table);
  const auto found = table->find(LowerCased(type));
  RETURN_HR_IF(E_FAIL, found == table->end() || !found->second);
  Bstr classText;
  // The table holds the class identifier as a UID object, so it goes through its text form to
  // become a CLSID. Empty or malformed text is refused before anything is created.
  RETURN_IF_FAILED(found->second->get_Text(classText.Put()));
  CLSID clsid = CLSID_NULL;
  RETURN_HR_IF(E_FAIL, classText.Empty() || FAILED(CLSIDFromString(classText.Get(), &clsid)));
  ComPtr<IUnknown> object;
  RETURN_IF_FAILED(BqCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, object.PutVoid()));
  // QueryInterface adds the caller's own reference, so the proxy outlives the local pointer.
  return object->QueryInterface(IID_IServerObjectProxy, reinterpret_cast<void**>(outProxy));
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerConnection::CreateServerObject(BSTR name, BSTR type, BSTR parentType, BSTR url,
                                                IUnknown** outObject) {
  RETURN_IF_NULL_ARG(outObject);
  *outObject = nullptr;
  ComPtr<IUnknown> cached;
  // Name, type and URL identify a cached object. The parent type takes no part, so requests that
  // differ in it alone receive the same object.
  RETURN_IF_FAILED(LookupServerObject(name, type, url, cached.Put()));
  if (cached) {
    *outObject = cached.Detach();
    return S_OK;
  }
  switch (m_connectionKind) {
    case ConnectionKind::LocalNetwork:
      return CreateLanServerObject(name, type, url, outObject);
    case ConnectionKind::InternetConsumer:
    case ConnectionKind::InternetAdmin:
      return CreateInternetServerObject(name, type, parentType, url, outObject);
  }
  return E_FAIL;
}

ComPtr<IEnumBSTR> LTVServerConnection::EntryExtensionNames(IServerObjectConfigurationInfo* entry) {
  ComPtr<IServerObjectConfigurationInfo2> entry2 = TryAs<IServerObjectConfigurationInfo2>(entry);
  ComPtr<IUnknown> extensions;
  // Null covers an entry without the newer interface, one whose auxiliary object cannot be read,
  // and one whose object is no string enumerator. HasExtensionType takes each of them as "no
  // extensions".
  if (!entry2 || FAILED(entry2->get_AuxObject(extensions.Put())) || !extensions) return nullptr;
  return extensions.TryAs<IEnumBSTR>();
}

// Whether the entry lists `type` among its extension types (exact comparison).
static bool HasExtensionType(IServerObjectConfigurationInfo* entry, BSTR type) {
  ComPtr<IEnumBSTR> names = LTVServerConnection::EntryExtensionNames(entry);
  if (!names) return false;
  const std::u16string_view wanted(type ? type : u"");
  for (;;) {
    Bstr extension;
    // The end of the list and a failing enumerator look alike here: both mean that the type was
    // not found.
    if (names->Next(extension.Put()) != S_OK) return false;
    if (extension.View() == wanted) return true;
  }
}

// Keeps the proxy in the server-object cache and hands it out, as the cache will hand it again.
static HRESULT HandOutServerObject(LTVServerConnection& connection, BSTR name, BSTR type, BSTR url,
                                   const ComPtr<IServerObjectProxy>& proxy, IUnknown** outObject) {
  const ComPtr<IUnknown> object(proxy.Get());
  // Cached before it is handed out: if the cache refuses it, the caller gets the failure and no
  // object, so no proxy is in use that a second request would not find.
  RETURN_IF_FAILED(connection.CacheServerObject(name, type, url, object.Get()));
  return object.CopyTo(outObject);
}

static bool TextEquals(const Bstr& text, BSTR wanted) {
  // A null BSTR counts as the empty string, by COM convention. The comparison is exact, unlike the
  // proxy tables, which ignore letter case.
  return text.View() == std::u16string_view(wanted ? wanted : u"");
}

HRESULT LTVServerConnection::CreateLanServerObject(BSTR name, BSTR type, BSTR url,
                                                   IUnknown** outObject) {
  RETURN_IF_NULL_ARG(outObject);
  *outObject = nullptr;
  // ConnectLan sets the manager, so E_UNEXPECTED is the answer before a local-network connect has
  // succeeded.
  ComPtr<IServerObjectManager> manager = m_serverObjectManager.TryAs<IServerObjectManager>();
  RETURN_HR_IF(E_UNEXPECTED, !manager);
  ComPtr<IEnumServerObjectConfigurationInfo> entries;
  RETURN_IF_FAILED(manager->GetConfigurationInfos(entries.Put()));
  RETURN_HR_IF(E_INVALIDARG, !entries);
  ComPtr<IServerObjectConfigurationInfo> match;
  for (;;) {
    ComPtr<IServerObjectConfigurationInfo> entry;
    if (entries->Next(entry.Put()) != S_OK || !entry) break;
    Bstr entryName;
    Bstr entryType;
    entry->get_Name(entryName.Put());
    entry->get_TypeName(entryType.Put());
    // A service that offers the type as an extension stands for it too; its name must match
    // as well, or any service with that extension would answer for every name.
    if (TextEquals(entryName, name) &&
        (TextEquals(entryType, type) || HasExtensionType(entry.Get(), type))) {
      match = std::move(entry);
      break;
    }
  }
  RETURN_HR_IF(E_INVALIDARG, !match);
  VARIANT_BOOL entryValue = VARIANT_FALSE;
  // The pooling flag stays VARIANT_FALSE if the entry does not supply it, and is handed on to the
  // proxy's source below.
  match->get_IsPooled(&entryValue);
  ComPtr<IServerObjectProxy> proxy;
  // The proxy class follows the type asked for, not the entry's own. If "Roads" is of type "A" and
  // lists "B" as an extension, a request for "Roads" as "B" matches that entry and creates the
  // proxy for "B".
  RETURN_HR_IF(E_FAIL, FAILED(CreateServerObjectProxy(type, proxy.Put())) || !proxy);
  ComPtr<ILanServerObjectSource> source = proxy.TryAs<ILanServerObjectSource>();
  RETURN_HR_IF(E_FAIL, !source);
  RETURN_IF_FAILED(source->Initialize(entryValue, name, type,
                                      static_cast<ILTVServerConnectionImpl2*>(this),
                                      Bstr(m_xmlNamespace).Get()));
  return HandOutServerObject(*this, name, type, url, proxy, outObject);
}

HRESULT LTVServerConnection::CreateInternetServerObject(BSTR name, BSTR type, BSTR, BSTR url,
                                                        IUnknown** outObject) {
  RETURN_IF_NULL_ARG(outObject);
  *outObject = nullptr;
  // SOAP proxies need a server found through a service catalog, which means the Classic and
  // Meridon types. Connections of the VDP or LHB type are refused with an explanatory text.
  if (m_serverType != static_cast<LONG>(ServerType::Classic) &&
      m_serverType != static_cast<LONG>(ServerType::Meridon)) {
    return ReportErrorFromResource(E_FAIL, kStringProxyOnlyForSite, 0, IID_ILTVServerConnection);
  }
  ComPtr<IServerObjectProxy> proxy;
  RETURN_HR_IF(E_FAIL, FAILED(CreateServerObjectProxy(type, proxy.Put())) || !proxy);
  ComPtr<IMessageProxy> messageProxy = proxy.TryAs<IMessageProxy>();
  RETURN_HR_IF(E_FAIL, !messageProxy);
  // The proxy checks what it is given when it sends; these results are not ours to judge.
  messageProxy->put_URL(url);
  // Proxies made by this connection are given its current requester, whose properties include what
  // the handshake wrote; no channel is created per proxy.
  messageProxy->put_Channel(m_requester.Get());
  messageProxy->put_Namespace(Bstr(m_xmlNamespace).Get());
  ComPtr<IServerObjectProxyInit> init = proxy.TryAs<IServerObjectProxyInit>();
  RETURN_HR_IF(E_UNEXPECTED, !init);
  // Comes after URL, channel and namespace are set, so the proxy already has them when it is
  // introduced to the connection.
  init->Initialize(static_cast<ILTVServerConnection4*>(this));
  return HandOutServerObject(*this, name, type, url, proxy, outObject);
}

}  // namespace ltv
