// LTVEnumServerObjectName: turns configurations, list entries and catalog descriptions into
// server object names.
#include "connection/LTVEnumServerObjectName.h"

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVServerObjectExtension.h"
#include "LTVClient/connection/ILTVServerObjectName3.h"
#include "LTVClient/connection/ILTVServerObjectNameImpl.h"
#include "LTVClient/connection/IServiceDescription3.h"
#include "LTVClient/model/ILHBServerObjectConfiguration.h"
#include "LTVClient/model/ILHBServerObjectConfigurationInfo.h"
#include "LTVClient/model/IMeridonServerObjectConfigurationInfo.h"
#include "LTVClient/model/IServerObjectConfiguration.h"
#include "LTVClient/model/IServerObjectConfigurationInfo2.h"
#include "LTVClient/model/IServerObjectConfigurationInfoImpl.h"
#include "connection/AnswerLimits.h"
#include "connection/ConnectionProperties.h"
#include "connection/LTVServerObjectName.h"
#include "connection/RestServerInfo.h"
#include "connection/RestServiceList.h"
#include "frame/Bstr.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/RedirectPolicy.h"

namespace ltv {

// Extension types that have endpoints of their own and are never listed as extensions.
static bool IsUnlistedExtensionType(const Bstr& type) {
  // Letter case is ignored, and a null type matches nothing, so an extension without a type name
  // stays listed.
  for (const char16_t* unlisted :
       {u"KmlServer", u"WMSServer", u"WFSServer", u"WCSServer", u"MobileServer"}) {
    if (type.Get() && platform::WideCompareNoCase(type.Get(), unlisted) == 0) return true;
  }
  return false;
}

// A copy of a text from the source: one that ran out of memory fails the entry instead of
// listing it without that text; a source without the text (any other failure) gives none.
static HRESULT Copied(HRESULT hr) { return hr == E_OUTOFMEMORY ? hr : S_OK; }

// Carries one entry from the reader that fetched it to Next, which moves the texts into a name
// object. Each source fills only what it knows and leaves the rest empty. The four numbers count
// only when hasStatus is true.
struct LTVEnumServerObjectName::Texts {
  Bstr name, type, url, parentType, capabilities, description;
  bool listed = false;  // a REST listing's checked texts: a name, type, URL and capabilities
  bool hasStatus = false;
  LONG realTimeState = 0, configuredState = 0, busy = 0, free = 0;
};

// Each constructor sets exactly one of the three sources, and Next picks its reader by which one
// is set. Here extensions, if given, are listed after the configurations.
LTVEnumServerObjectName::LTVEnumServerObjectName(ILTVServerConnectionName* connectionName,
                                                 IEnumServerObjectConfiguration* configurations,
                                                 ILTVEnumServerObjectExtension* extensions)
    : m_connectionName(connectionName), m_configurations(configurations), m_extensions(extensions) {
  InitBaseUrl();
}

LTVEnumServerObjectName::LTVEnumServerObjectName(ILTVServerConnectionName* connectionName,
                                                 IEnumServerObjectConfigurationInfo* entries,
                                                 ILTVEnumServerObjectExtension* extensions)
    : m_connectionName(connectionName), m_entries(entries), m_extensions(extensions) {
  InitBaseUrl();
}

// The count is read once and bounds every later walk. This form takes no extensions, so the
// enumeration ends with the last description.
LTVEnumServerObjectName::LTVEnumServerObjectName(ILTVServerConnectionName* connectionName,
                                                 IServiceDescriptionArray* descriptions)
    : m_connectionName(connectionName), m_descriptions(descriptions) {
  // A list that cannot tell its count is treated as empty.
  if (m_descriptions && FAILED(m_descriptions->get_Count(&m_descriptionCount))) {
    m_descriptionCount = 0;
  }
  InitBaseUrl();
}

// Derives m_baseUrl and m_host, which ListedUrl uses to place catalog URLs on the connection's own
// server. Both stay empty unless the connection is of kind 2 or 3 and has a URL property.
void LTVEnumServerObjectName::InitBaseUrl() try {
  LONG kind = 0;
  if (!m_connectionName || FAILED(m_connectionName->get_ConnectionKind(&kind)) ||
      (kind != 2 && kind != 3)) {
    return;
  }
  ComPtr<IPropertySet> properties;
  m_connectionName->get_ConnectionProperties(properties.Put());
  if (!properties || !ReadTextProperty(properties.Get(), connection_keys::kUrl, m_baseUrl)) return;
  const std::size_t scheme = m_baseUrl.find(u"://");
  if (scheme == platform::String::npos) return;
  // Skips the three characters of "://". With "https" the separator stands at 5, so the host
  // starts at 8; if the next slash is at 12, the host is the four characters 8 to 11. A port,
  // standing before that slash, counts as part of the host.
  const std::size_t start = scheme + 3;
  const std::size_t end = m_baseUrl.find(u'/', start);
  m_host = platform::String(m_baseUrl.substr(
      start, end == platform::String::npos ? platform::String::npos : end - start));
} catch (...) {
  // Runs inside the constructors, so memory running out must not escape; both texts are emptied
  // together so that no half-derived pair remains.
  m_baseUrl.clear();
  m_host.clear();
}

// Replaces what stands between "://" and the next slash, port included, and keeps the scheme and
// the path. A text without "://" comes back unchanged; one without a slash after its host becomes
// scheme and host alone.
platform::String LTVEnumServerObjectName::RebaseUrl(std::u16string_view url,
                                                    std::u16string_view host) {
  const std::size_t scheme = url.find(u"://");
  if (scheme == std::u16string_view::npos) return platform::String(url);
  const std::size_t path = url.find(u'/', scheme + 3);
  platform::String rebased(url.substr(0, scheme + 3));
  rebased += host;
  if (path != std::u16string_view::npos) rebased += url.substr(path);
  return rebased;
}

// An absolute URL keeps its own scheme and path but gets the connection's host. Anything else is
// appended to the base URL and kept only if the origin is still the same. The scheme test is
// case-sensitive, so an upper-case scheme takes the second way.
platform::String LTVEnumServerObjectName::ListedUrl(const platform::String& url) const {
  const bool absolute = url.starts_with(u"http://") || url.starts_with(u"https://");
  if (absolute) return RebaseUrl(url, m_host);
  platform::String joined = m_baseUrl + url;
  // Joined without a separator, a relative URL could otherwise name another host.
  const std::string origin = platform::RedirectPolicy::Origin(m_baseUrl.ToUtf8());
  // A base ending in the host "gis" joined with ".other/x" would name the host "gis.other"; the
  // origins differ, so the answer is empty. A base with no origin of its own is turned down too,
  // since there is nothing to compare with.
  if (origin.empty() || platform::RedirectPolicy::Origin(joined.ToUtf8()) != origin) {
    return platform::String();
  }
  return joined;
}

// Takes the name object as well as the texts, because the configuration itself is attached to it
// as its auxiliary object.
HRESULT LTVEnumServerObjectName::NextConfiguration(ILTVServerObjectName3* name, Texts& texts) {
  ComPtr<IServerObjectConfiguration> configuration;
  const HRESULT hr = m_configurations->Next(configuration.Put());
  // S_OK without an object counts as the end, so the pointer can be used below without another
  // check.
  if (hr != S_OK || !configuration) return hr == S_OK ? S_FALSE : hr;
  RETURN_IF_FAILED(Copied(configuration->get_Name(texts.name.Put())));
  RETURN_IF_FAILED(Copied(configuration->get_TypeName(texts.type.Put())));
  RETURN_IF_FAILED(Copied(configuration->get_Description(texts.description.Put())));
  // Only a configuration with this interface has a URL to give; for others the text stays empty
  // and Next skips put_URL.
  if (ComPtr<ILHBServerObjectConfiguration> hosted =
          configuration.TryAs<ILHBServerObjectConfiguration>()) {
    hosted->get_ServiceURL(texts.url.Put());
  }
  if (ComPtr<ILTVServerObjectNameImpl> impl = TryAs<ILTVServerObjectNameImpl>(name)) {
    impl->put_AuxObject(configuration.Get());
  }
  return S_OK;
}

HRESULT LTVEnumServerObjectName::NextEntry(Texts& texts) {
  // A REST listing hands out its texts without an entry object between.
  if (auto* services = dynamic_cast<RestServiceList*>(m_entries.Get())) {
    const HRESULT hr = services->NextTexts(texts.name, texts.type, texts.url, texts.capabilities);
    // Set only for a delivered entry; it lets Next move the texts over instead of storing them one
    // by one.
    texts.listed = hr == S_OK;
    return hr;
  }
  ComPtr<IServerObjectConfigurationInfo> entry;
  const HRESULT hr = m_entries->Next(entry.Put());
  if (hr != S_OK || !entry) return hr == S_OK ? S_FALSE : hr;
  RETURN_IF_FAILED(Copied(entry->get_Name(texts.name.Put())));
  RETURN_IF_FAILED(Copied(entry->get_TypeName(texts.type.Put())));
  RETURN_IF_FAILED(Copied(entry->get_Description(texts.description.Put())));
  if (ComPtr<IServerObjectConfigurationInfo2> entry2 =
          entry.TryAs<IServerObjectConfigurationInfo2>()) {
    ComPtr<IUnknown> info;
    entry2->get_Info(info.Put());
    if (ComPtr<IPropertySet> set = info.TryAs<IPropertySet>()) {
      Variant value;
      // A value that is missing or is not text leaves the capabilities empty.
      if (set->GetProperty(Bstr(u"WebCapabilities").Get(), value.Put()) == S_OK &&
          value.vt == VT_BSTR) {
        texts.capabilities = Bstr(value.bstrVal);
      }
    }
  }
  if (ComPtr<IServerObjectConfigurationInfoImpl> impl =
          entry.TryAs<IServerObjectConfigurationInfoImpl>()) {
    impl->get_URL(texts.url.Put());
  }
  // Asked after the interface above, so for an entry that supports both, this URL is the one
  // written last.
  if (ComPtr<ILHBServerObjectConfigurationInfo> hosted =
          entry.TryAs<ILHBServerObjectConfigurationInfo>()) {
    hosted->get_URL(texts.url.Put());
  }
  if (ComPtr<IMeridonServerObjectConfigurationInfo> site =
          entry.TryAs<IMeridonServerObjectConfigurationInfo>()) {
    VARIANT_BOOL available = VARIANT_FALSE;
    // Without a reported status the numbers stay zero and hasStatus false, which keeps Next from
    // presenting those zeros as a real state.
    if (SUCCEEDED(site->get_HasStatus(&available)) && available == VARIANT_TRUE) {
      texts.hasStatus = true;
      site->get_RealTimeState(&texts.realTimeState);
      site->get_ConfiguredState(&texts.configuredState);
      site->get_BusyInstances(&texts.busy);
      site->get_FreeInstances(&texts.free);
    }
  }
  return S_OK;
}

// Loops past null extensions and unlisted types, so a skipped one neither ends the enumeration nor
// yields an empty entry. The name and parent type are those of the server object the extension
// belongs to.
HRESULT LTVEnumServerObjectName::NextExtension(Texts& texts) {
  for (;;) {
    ComPtr<ILTVServerObjectExtension> extension;
    const HRESULT hr = m_extensions->Next(extension.Put());
    if (hr != S_OK) return hr;
    if (!extension) continue;
    // The type is read first because it alone decides whether the extension is listed.
    Bstr type;
    RETURN_IF_FAILED(Copied(extension->get_TypeName(type.Put())));
    if (IsUnlistedExtensionType(type)) continue;
    RETURN_IF_FAILED(Copied(extension->get_ServerObjectName(texts.name.Put())));
    RETURN_IF_FAILED(Copied(extension->get_ServerObjectType(texts.parentType.Put())));
    texts.type = std::move(type);
    return S_OK;
  }
}

HRESULT LTVEnumServerObjectName::NextDescription(Texts& texts) try {
  if (m_descriptionIndex >= m_descriptionCount) return S_FALSE;
  ComPtr<IServiceDescription> element;
  // The index moves on before anything can fail, so an entry that fails is not met again by the
  // next call.
  m_descriptions->get_Element(m_descriptionIndex++, element.Put());
  ComPtr<IServiceDescription3> description = element.TryAs<IServiceDescription3>();
  // An element without this interface still counts as an entry: S_OK with empty texts gives a name
  // object without texts, where S_FALSE would end the list early.
  if (!description) return S_OK;
  RETURN_IF_FAILED(Copied(description->get_Name(texts.name.Put())));
  RETURN_IF_FAILED(Copied(description->get_Type(texts.type.Put())));
  RETURN_IF_FAILED(Copied(description->get_Url(texts.url.Put())));
  RETURN_IF_FAILED(Copied(description->get_ParentType(texts.parentType.Put())));
  RETURN_IF_FAILED(Copied(description->get_Capabilities(texts.capabilities.Put())));
  RETURN_IF_FAILED(Copied(description->get_Description(texts.description.Put())));
  // ListedUrl answers an empty text for a URL it turns down; the entry is then still listed, but
  // without a URL.
  if (!texts.url.Empty()) texts.url = Bstr(ListedUrl(texts.url.ToString()));
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Creates the name object, lets the reader of the one set source fill the texts, then stores them.
// Until the very end *outName stays null, and the ComPtr releases the object on every early
// return. With no source set the answer is S_FALSE.
HRESULT LTVEnumServerObjectName::Next(ILTVServerObjectName** outName) {
  RETURN_IF_NULL_ARG(outName);
  *outName = nullptr;
  ComPtr<ILTVServerObjectName3> name;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_LTVServerObjectName, nullptr, kConnectionCreateContext,
                                    IidOf<ILTVServerObjectName3>(), name.PutVoid()));
  Texts texts;
  HRESULT hr = S_FALSE;
  if (m_configurations || m_entries) {
    hr = m_configurations ? NextConfiguration(name.Get(), texts) : NextEntry(texts);
    if (hr != S_OK) {
      // Extensions continue the same enumeration once the source has no more entries. The source
      // is asked again first on each later call, so it has to go on reporting its end.
      if (!m_extensions) return hr;
      hr = NextExtension(texts);
    }
  } else if (m_descriptions) {
    hr = NextDescription(texts);
  }
  if (hr != S_OK) return hr;

  name->put_ServerConnectionName(m_connectionName.Get());
  // The texts of a REST listing were checked when it was read: the name object takes them over.
  if (auto* own = dynamic_cast<LTVServerObjectName*>(name.Get());
      own && texts.listed && !texts.url.Empty()) {
    // NextTexts delivers just these four texts, so no parent type, description or status is lost
    // by returning here. The texts are moved from and must not be read afterwards.
    own->TakeListedTexts(std::move(texts.name), std::move(texts.type), std::move(texts.url),
                         std::move(texts.capabilities));
    *outName = name.Detach();
    return S_OK;
  }
  // A text the name object refuses (a name whose URL would leave the site's services) or cannot
  // store ends this entry with the failure; the next call goes on with the next entry. An empty
  // text is not a text to lose.
  const auto refused = [](HRESULT stored, const Bstr& text) {
    return !text.Empty() && (stored == E_INVALIDARG || stored == E_OUTOFMEMORY);
  };
  // With an empty URL, hr is still the S_OK of the reader and the check below passes.
  if (!texts.url.Empty()) hr = name->put_URL(texts.url.Get());
  if (refused(hr, texts.url)) return RefusedEntry(hr, texts.name.View());
  // The braced list runs its calls in the order written, and all five are made before the first
  // result is looked at.
  const std::pair<HRESULT, const Bstr*> stored[] = {
      {name->put_Name(texts.name.Get()), &texts.name},
      {name->put_Type(texts.type.Get()), &texts.type},
      {name->put_ParentType(texts.parentType.Get()), &texts.parentType},
      {name->put_Capabilities(texts.capabilities.Get()), &texts.capabilities},
      {name->put_Description(texts.description.Get()), &texts.description}};
  // Only a refused or unstorable text ends the entry; any other failure of a put call is passed
  // over and the name is still handed out.
  for (const auto& [result, text] : stored) {
    if (refused(result, *text)) return RefusedEntry(result, texts.name.View());
  }
  if (texts.hasStatus) {
    if (ComPtr<ILTVServerObjectNameImpl> impl = name.TryAs<ILTVServerObjectNameImpl>()) {
      impl->put_HasStatus(VARIANT_TRUE);
      impl->put_RealTimeState(texts.realTimeState);
      impl->put_ConfiguredState(texts.configuredState);
      impl->put_BusyInstances(texts.busy);
      impl->put_FreeInstances(texts.free);
    }
  }
  *outName = name.Detach();
  return S_OK;
}

HRESULT LTVEnumServerObjectName::RefusedEntry(HRESULT hr, std::u16string_view name) {
  return ReportRefusedEntry(hr,
                            u"The listed service \"%s\" cannot be named: its name or type would "
                            u"lead its URL away from the site's services.",
                            name);
}

// Rewinds every source that is set, and the extensions with it, so the next call starts at the
// first entry again. The description count is not read anew.
HRESULT LTVEnumServerObjectName::Reset() {
  if (m_configurations) m_configurations->Reset();
  if (m_entries) m_entries->Reset();
  if (m_extensions) m_extensions->Reset();
  m_descriptionIndex = 0;
  return S_OK;
}

}  // namespace ltv
