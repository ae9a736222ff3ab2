// LTVServerObjectName: URL composition, the connection-string form, the stream form by document
// version and the XML form.
#include "connection/LTVServerObjectName.h"

#include <span>
#include <string>
#include <vector>

#include "frame/Result.h"
#include "frame/Variant.h"
#include "model/ModelHelpers.h"
#include "model/ValueFields.h"
#include "platform/com/ComApi.h"
#include "platform/core/DelimitedList.h"
#include "platform/core/HxCoreLib.h"
#include "platform/data/Persist.h"
#include "platform/http/ServiceUtilities.h"
#include "platform/xml/IXMLSerializeData.h"
#include "platform/xml/XmlNamespaceUtil.h"

namespace ltv {

using detail::GetObjectField;
using detail::GetTextField;
using detail::GetValueField;

namespace {

// Types that stand alone, without a parent type. The list is separate from the connection's
// kServiceTypes and shorter: FeatureServer, SceneServer and VectorTileServer are not in it, so
// this class treats them as extensions that need a parent type.
constexpr const OLECHAR* kKnownServiceTypes[] = {
    u"MapServer",    u"GlobeServer", u"GeoDataServer",  u"GeoCodeServer", u"GPServer",
    u"SearchServer", u"ImageServer", u"GeometryServer", u"WMServer"};

// Stream version by document version 0 to 3.
constexpr SHORT kSaveVersions[] = {-1, 1, 2, 3};
// Load refuses anything above this. A new stream version needs this value, the table above and the
// version branches in Save and Load changed together.
constexpr SHORT kNewestStreamVersion = 3;

constexpr const OLECHAR* kTypeName = u"LTVServerObjectName";
constexpr const OLECHAR* kConnectionNameType = u"LTVServerConnectionName";
// The XML elements in their order.
constexpr const OLECHAR* kNameElement = u"ServerObjectName";
constexpr const OLECHAR* kTypeElement = u"ServerObjectType";
constexpr const OLECHAR* kUrlElement = u"ServerObjectURL";
constexpr const OLECHAR* kConnectionElement = u"ServerConnectionName";
constexpr const OLECHAR* kParentTypeElement = u"ParentObjectType";
constexpr const OLECHAR* kCapabilitiesElement = u"Capabilities";
constexpr const OLECHAR* kDescriptionElement = u"Description";

// The connection-string keys of the service.
constexpr const OLECHAR* kNameKey = u"SONAME";
constexpr const OLECHAR* kTypeKey = u"SOTYPE";
constexpr const OLECHAR* kParentTypeKey = u"SOEPARENTTYPE";
constexpr const OLECHAR* kUrlKey = u"SERVICEURL";

// The view is copied because the comparison takes a terminated string, which a view need not be.
bool EqualNoCase(std::u16string_view a, const OLECHAR* b) {
  return platform::WideCompareNoCase(std::u16string(a).c_str(), b) == 0;
}

// `text` without its "/" at the very end (repeatedly), split at its last "/": the part before.
// NULL-free texts only; a text without "/" gives itself as `after` and "" as `before`.
void SplitAtLastSlash(std::u16string_view text, std::u16string_view& before,
                      std::u16string_view& after) {
  while (!text.empty() && text.back() == u'/') text.remove_suffix(1);
  // "B/rest/" has lost its final slash by now and splits into "B" and "rest".
  const std::size_t slash = text.rfind(u'/');
  if (slash == std::u16string_view::npos) {
    before = {};
    after = text;
    return;
  }
  before = text.substr(0, slash);
  after = text.substr(slash + 1);
}

// The site's services URL for a connection URL, by its last two path segments.
HRESULT ServicesUrl(const platform::String& base, platform::String& outUrl) {
  const platform::DelimitedList segments(base.c_str(), u"/", true, true);
  // Refuses short URLs before the last two segments are read.
  RETURN_HR_IF(E_FAIL, segments.Count() < 4);
  const platform::String last = segments.Get(segments.Count() - 1);
  const platform::String prev = segments.Get(segments.Count() - 2);
  std::u16string_view before;
  std::u16string_view after;
  // Accepts both the REST root and its services folder: "B/rest" and "B/rest/services" both lead
  // to "B/services".
  if (EqualNoCase(last, u"rest") ||
      (EqualNoCase(prev, u"rest") && EqualNoCase(last, u"services"))) {
    std::u16string_view root = base;
    SplitAtLastSlash(root, before, after);
    // For "B/rest/services" the first split drops "services" and leaves "B/rest"; for "B/rest" the
    // root stays as it is. Either way the second split then removes "rest" and leaves "B".
    if (after == u"services") root = before;
    SplitAtLastSlash(root, before, after);
    outUrl = platform::String(before) + u"/services";
  } else if (EqualNoCase(last, u"services")) {
    outUrl = base;
  } else if (EqualNoCase(last, u"admin")) {
    // "B/admin" becomes "B/services".
    SplitAtLastSlash(base, before, after);
    outUrl = platform::String(before) + u"/services";
  } else {
    // ComposeURL passes this on, so a connection URL that ends in none of the known segments makes
    // its callers fail, apart from those that ignore its result.
    return E_UNEXPECTED;
  }
  return S_OK;
}

// A null text becomes an empty view over a literal, so callers can search and append without a
// null check.
std::u16string_view View(const Bstr& text) {
  return std::u16string_view(text.Get() ? text.Get() : u"", text.Length());
}

// A type as one encoded path segment; false for a "/" in it or a "." or ".." type.
bool EncodeSegment(std::u16string_view text, std::u16string& outEncoded) {
  // EncodePathSegments takes whole paths, as it does for a name with a folder, so the slash has to
  // be ruled out here. Otherwise a type could add a level to the URL.
  return text.find(u'/') == std::u16string_view::npos &&
         platform::ServiceUtilities::EncodePathSegments(text, outEncoded);
}

// Appends ";KEY=VALUE".
void AppendPair(std::u16string& text, const OLECHAR* key, const Bstr& value) {
  text += u';';
  text += key;
  text += u'=';
  text += View(value);
}

HRESULT WriteText(IStream* stream, const Bstr& text) {
  return FAILED(platform::WriteString(stream, text.Get())) ? E_FAIL : S_OK;
}

// Reads into a local first, so the field keeps its value when the stream fails.
HRESULT ReadText(IStream* stream, Bstr& field) {
  Bstr text;
  if (FAILED(platform::ReadString(stream, text.Put()))) return E_FAIL;
  detail::SetTextField(field, text.Get());
  return S_OK;
}

}  // namespace

// Decides whether a parent type is needed; a null type counts as unknown.
bool IsKnownServiceType(const OLECHAR* type) {
  if (!type) return false;
  for (const OLECHAR* known : kKnownServiceTypes) {
    if (platform::WideCompareNoCase(type, known) == 0) return true;
  }
  return false;
}

// Fills m_url only while it is empty, so a URL that was given or loaded wins over a composed one.
// S_OK also stands for "nothing to compose", and S_FALSE for a name, type or parent type still
// missing. Neither is a failure, so Save and Serialize go on with an empty URL; only real errors
// stop them.
HRESULT LTVServerObjectName::ComposeURL() try {
  if (!m_url.Empty()) return S_OK;
  if (!m_connectionName) return S_OK;
  LONG kind = 0;
  // Only connection kinds 2 and 3 have a URL to build on. A kind that cannot be read is treated
  // like any other kind and is no error.
  if (FAILED(m_connectionName->get_ConnectionKind(&kind)) || (kind != 2 && kind != 3)) {
    return S_OK;
  }
  if (m_name.Empty() || m_type.Empty()) return S_FALSE;
  const bool service = IsKnownServiceType(m_type.Get());
  if (!service && m_parentType.Empty()) return S_FALSE;
  ComPtr<IPropertySet> properties;
  // From here on the texts are complete, so a missing property set or URL is reported as a
  // failure.
  RETURN_HR_IF(E_FAIL,
               FAILED(m_connectionName->get_ConnectionProperties(properties.Put())) || !properties);
  Variant base;
  RETURN_HR_IF(E_FAIL, FAILED(properties->GetProperty(Bstr(u"URL").Get(), base.Put())) ||
                           base.vt != VT_BSTR || SysStringLen(base.bstrVal) == 0);
  platform::String servicesUrl;
  RETURN_IF_FAILED(ServicesUrl(platform::String(base.bstrVal), servicesUrl));
  // The name's folder and name and each type become path segments: encoded, and "." or ".."
  // refused so that the URL cannot leave the site's services.
  std::u16string name;
  std::u16string type;
  std::u16string parentType;
  // The name may hold slashes, as in "Folder/Roads", and is encoded as a path; the types must be
  // single segments. The parent type is left out for a service, since its URL does not use it.
  RETURN_HR_IF(E_INVALIDARG, !platform::ServiceUtilities::EncodePathSegments(View(m_name), name) ||
                                 !EncodeSegment(View(m_type), type) ||
                                 (!service && !EncodeSegment(View(m_parentType), parentType)));
  // With services URL S, a service gives "S/Roads/MapServer" and an extension WMSServer of it
  // "S/Roads/MapServer/WMSServer".
  const platform::String url =
      service ? platform::String::Format(u"%s/%s/%s", servicesUrl, name, type)
              : platform::String::Format(u"%s/%s/%s/%s", servicesUrl, name, parentType, type);
  m_url = Bstr(url);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Name, type and parent type may be set in any order: each setter stores its text and tries to
// compose, and the URL appears once the last missing piece is there. Until then, with a connection
// of kind 2 or 3, the setter returns S_FALSE although the text was stored.
HRESULT LTVServerObjectName::StoreAndCompose(Bstr& field, BSTR text) try {
  detail::SetTextField(field, text);
  return ComposeURL();
} catch (...) {
  return HresultFromCaughtException();
}

// Takes over the texts of a listing by move and composes nothing, so filling many names stays
// cheap. If the listing gave no URL, get_URL composes it later.
void LTVServerObjectName::TakeListedTexts(Bstr&& name, Bstr&& type, Bstr&& url,
                                          Bstr&& capabilities) {
  const auto take = [](Bstr& field, Bstr& text) {
    // A null text becomes an empty one, so the field does not keep an earlier value.
    field = text.Get() ? std::move(text) : Bstr(u"");
  };
  take(m_url, url);
  take(m_name, name);
  take(m_type, type);
  take(m_capabilities, capabilities);
}

HRESULT LTVServerObjectName::put_Name(BSTR name) { return StoreAndCompose(m_name, name); }
HRESULT LTVServerObjectName::get_Name(BSTR* outName) { return GetTextField(m_name, outName); }
HRESULT LTVServerObjectName::put_Type(BSTR type) { return StoreAndCompose(m_type, type); }
HRESULT LTVServerObjectName::get_Type(BSTR* outType) { return GetTextField(m_type, outType); }

HRESULT LTVServerObjectName::put_URL(BSTR url) try {
  // Null is refused and the URL is stored as given, without composing.
  RETURN_HR_IF(E_INVALIDARG, !url);
  detail::SetTextField(m_url, url);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerObjectName::get_URL(BSTR* outUrl) {
  RETURN_IF_NULL_ARG(outUrl);
  // The result is ignored on purpose: when no URL can be composed, the getter still answers with
  // the text stored so far. This call also covers a connection that was set last, as
  // put_ServerConnectionName does not compose.
  ComposeURL();
  return GetTextField(m_url, outUrl);
}

HRESULT LTVServerObjectName::get_ServerConnectionName(ILTVServerConnectionName** outName) {
  RETURN_IF_NULL_ARG(outName);
  *outName = m_connectionName.Get();
  // The caller receives its own reference; without a connection the answer is null and still S_OK.
  if (*outName) (*outName)->AddRef();
  return S_OK;
}

HRESULT LTVServerObjectName::put_ServerConnectionName(ILTVServerConnectionName* name) {
  RETURN_IF_NULL_ARG(name);
  // The second interface is the one kept because the connect-string methods need its
  // get_ConnectionString and put_ConnectionString.
  m_connectionName = TryAs<ILTVServerConnectionName2>(name);
  return S_OK;
}

HRESULT LTVServerObjectName::get_ConnectString(BSTR* outText) try {
  RETURN_IF_NULL_ARG(outText);
  *outText = nullptr;
  // Without a connection, a name and a type the text could not be read back by put_ConnectString.
  RETURN_HR_IF(E_FAIL, !m_connectionName || m_name.Empty() || m_type.Empty());
  Bstr connection;
  RETURN_IF_FAILED(m_connectionName->get_ConnectionString(connection.Put()));
  // The connection's own text comes first and the service's keys follow, as in
  // "...;SONAME=Roads;SOTYPE=MapServer".
  std::u16string text(View(connection));
  AppendPair(text, kNameKey, m_name);
  AppendPair(text, kTypeKey, m_type);
  if (!m_parentType.Empty()) AppendPair(text, kParentTypeKey, m_parentType);
  // The URL is an optional part here, so a failure to compose it only leaves its key out.
  ComposeURL();
  if (!m_url.Empty()) AppendPair(text, kUrlKey, m_url);
  *outText = Bstr(text).Detach();
  return *outText ? S_OK : E_OUTOFMEMORY;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerObjectName::put_ConnectString(BSTR text) try {
  RETURN_HR_IF(E_INVALIDARG, !text || !*text);
  // Clearing first keeps old values from mixing with the new text when a key is absent. It also
  // means that a later failure leaves these five fields changed. Capabilities and description are
  // not part of the text and stay.
  for (Bstr* field : {&m_name, &m_type, &m_url, &m_parentType, &m_nameString}) {
    *field = Bstr(u"");
  }
  // The parser works on a copy, because the caller's text is needed whole for put_ConnectionString
  // below.
  std::u16string buffer(text, SysStringLen(text));
  std::vector<platform::ConnectStrToken> tokens;
  platform::HxCoreLib::ParseConnectString(buffer, tokens);
  for (const platform::ConnectStrToken& token : tokens) {
    Bstr* field = nullptr;
    // Keys are matched without regard to case. If a key comes twice the last value stays, and keys
    // not listed here are left for the connection name.
    if (platform::WideCompareNoCase(token.key, kNameKey) == 0) {
      field = &m_name;
    } else if (platform::WideCompareNoCase(token.key, kTypeKey) == 0) {
      field = &m_type;
    } else if (platform::WideCompareNoCase(token.key, kParentTypeKey) == 0) {
      field = &m_parentType;
    } else if (platform::WideCompareNoCase(token.key, kUrlKey) == 0) {
      field = &m_url;
    }
    if (field) *field = Bstr(token.value);
  }
  RETURN_HR_IF(E_INVALIDARG, m_name.Empty() || m_type.Empty());
  // The same rule as in ComposeURL: a type outside kKnownServiceTypes is an extension and needs
  // its parent type.
  RETURN_HR_IF(E_INVALIDARG, !IsKnownServiceType(m_type.Get()) && m_parentType.Empty());
  if (!m_connectionName) {
    // An existing connection name is reused and changed in place, so anyone else holding it sees
    // the new connection too.
    RETURN_IF_FAILED(BqCreateInstance(CLSID_LTVServerConnectionName, m_connectionName.Put()));
  }
  // The connection gets the entire text, service keys included. It has to be set before composing,
  // which reads its kind and URL.
  RETURN_IF_FAILED(m_connectionName->put_ConnectionString(text));
  return ComposeURL();
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerObjectName::put_ParentType(BSTR parentType) {
  // Null is refused here, whereas put_Name and put_Type hand it on to SetTextField.
  RETURN_HR_IF(E_INVALIDARG, !parentType);
  return StoreAndCompose(m_parentType, parentType);
}
HRESULT LTVServerObjectName::get_ParentType(BSTR* outParentType) {
  return GetTextField(m_parentType, outParentType);
}
HRESULT LTVServerObjectName::put_Capabilities(BSTR capabilities) {
  return detail::SetRequiredText(m_capabilities, capabilities);
}
HRESULT LTVServerObjectName::get_Capabilities(BSTR* outCapabilities) {
  return GetTextField(m_capabilities, outCapabilities);
}
HRESULT LTVServerObjectName::put_Description(BSTR description) {
  return detail::SetRequiredText(m_description, description);
}
HRESULT LTVServerObjectName::get_Description(BSTR* outDescription) {
  return GetTextField(m_description, outDescription);
}

HRESULT LTVServerObjectName::get_AuxObject(IUnknown** outObject) {
  return GetObjectField(m_auxObject, outObject);
}
HRESULT LTVServerObjectName::put_AuxObject(IUnknown* object) {
  // Null is accepted and drops the object held so far.
  m_auxObject = ComPtr<IUnknown>(object);
  return S_OK;
}
// The status, state and instance values from here on live in memory only: neither the stream nor
// the XML form carries them.
HRESULT LTVServerObjectName::get_HasStatus(VARIANT_BOOL* outHasStatus) {
  return GetValueField(m_hasStatus, outHasStatus);
}
HRESULT LTVServerObjectName::put_HasStatus(VARIANT_BOOL hasStatus) {
  m_hasStatus = hasStatus;
  return S_OK;
}
HRESULT LTVServerObjectName::get_RealTimeState(LONG* outState) {
  return GetValueField(m_realTimeState, outState);
}
HRESULT LTVServerObjectName::put_RealTimeState(LONG state) {
  m_realTimeState = state;
  return S_OK;
}
HRESULT LTVServerObjectName::get_ConfiguredState(LONG* outState) {
  return GetValueField(m_configuredState, outState);
}
HRESULT LTVServerObjectName::put_ConfiguredState(LONG state) {
  m_configuredState = state;
  return S_OK;
}
HRESULT LTVServerObjectName::get_BusyInstances(LONG* outCount) {
  return GetValueField(m_busyInstances, outCount);
}
HRESULT LTVServerObjectName::put_BusyInstances(LONG count) {
  m_busyInstances = count;
  return S_OK;
}
HRESULT LTVServerObjectName::get_FreeInstances(LONG* outCount) {
  return GetValueField(m_freeInstances, outCount);
}
HRESULT LTVServerObjectName::put_FreeInstances(LONG count) {
  m_freeInstances = count;
  return S_OK;
}

// The name string is not persisted either, and put_ConnectString empties it.
HRESULT LTVServerObjectName::SetNameString(BSTR name) {
  return detail::SetRequiredText(m_nameString, name);
}
HRESULT LTVServerObjectName::GetNameString(BSTR* outName) {
  return GetTextField(m_nameString, outName);
}

// Load reads back in exactly this order, so the two have to change together. The clear-dirty flag
// is not used.
HRESULT LTVServerObjectName::Save(IStream* stream, BOOL) try {
  RETURN_IF_NULL_ARG(stream);
  const LONG documentVersion = platform::BqStreamGetDocumentVersion(stream);
  // The table is indexed by document version, so a version 2 document gets stream version 2.
  const SHORT version = platform::BqStreamGetSaveVersion(
      documentVersion, static_cast<LONG>(std::size(kSaveVersions)), kSaveVersions);
  RETURN_IF_FAILED(platform::StreamWriteInt16(stream, version));
  RETURN_IF_FAILED(WriteText(stream, m_name));
  RETURN_IF_FAILED(WriteText(stream, m_type));
  // Composing has to come before the URL is written. S_FALSE passes, and the URL is then saved
  // empty.
  RETURN_IF_FAILED(ComposeURL());
  RETURN_IF_FAILED(WriteText(stream, m_url));
  RETURN_IF_FAILED(platform::SaveObject(m_connectionName.Get(), stream, TRUE));
  // Each layout extends the one before: version 1 ends with the connection, version 2 adds parent
  // type and capabilities, version 3 the description. Load makes the same cuts by the stream
  // version.
  if (documentVersion <= 1) return S_OK;
  RETURN_IF_FAILED(WriteText(stream, m_parentType));
  RETURN_IF_FAILED(WriteText(stream, m_capabilities));
  if (documentVersion == 2) return S_OK;
  return WriteText(stream, m_description);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerObjectName::Load(IStream* stream) try {
  RETURN_IF_NULL_ARG(stream);
  SHORT version = 0;
  // A stream newer than this class knows is refused, because its layout is unknown here.
  RETURN_HR_IF(E_FAIL, FAILED(platform::StreamReadInt16(stream, &version)) ||
                           version > kNewestStreamVersion);
  RETURN_IF_FAILED(ReadText(stream, m_name));
  RETURN_IF_FAILED(ReadText(stream, m_type));
  RETURN_IF_FAILED(ReadText(stream, m_url));
  // The stream itself names the class of the object to create, so loading is limited to the one
  // class that belongs here.
  static constexpr CLSID kAllowed[] = {CLSID_LTVServerConnectionName};
  ComPtr<ILTVServerConnectionName2> connectionName;
  RETURN_IF_FAILED(platform::LoadObject(connectionName.PutVoid(),
                                        IidOf<ILTVServerConnectionName2>(), stream, nullptr,
                                        std::span<const CLSID>(kAllowed)));
  // Replaced only once loading has succeeded, though the three texts above have already been taken
  // over by then.
  m_connectionName = std::move(connectionName);
  // Texts that an older stream does not contain are not touched and keep what the object held
  // before.
  if (version > 1) {
    RETURN_IF_FAILED(ReadText(stream, m_parentType));
    RETURN_IF_FAILED(ReadText(stream, m_capabilities));
  }
  if (version > 2) RETURN_IF_FAILED(ReadText(stream, m_description));
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerObjectName::IsSupportedAtVersion(LONG documentVersion,
                                                  VARIANT_BOOL* outSupported) {
  RETURN_IF_NULL_ARG(outSupported);
  *outSupported = documentVersion >= 1 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// Null with S_OK tells the caller that there is no substitute object for an older document.
HRESULT LTVServerObjectName::ConvertToSupportedObject(LONG, IUnknown** outObject) {
  RETURN_IF_NULL_ARG(outObject);
  *outObject = nullptr;
  return S_OK;
}

HRESULT LTVServerObjectName::Serialize(IXMLSerializeData* data) try {
  RETURN_IF_NULL_ARG(data);
  // As in Save, an incomplete name is written with an empty URL and only a real error stops here.
  RETURN_IF_FAILED(ComposeURL());
  data->SetTypeName(Bstr(kTypeName).Get());
  data->SetTypeNamespace(Bstr(platform::XmlNamespaceUtil::GetDocumentNamespace(data)).Get());
  data->WriteString(Bstr(kNameElement).Get(), m_name.Get());
  data->WriteString(Bstr(kTypeElement).Get(), m_type.Get());
  data->WriteString(Bstr(kUrlElement).Get(), m_url.Get());
  data->WriteObject(Bstr(kConnectionElement).Get(), m_connectionName.Get());
  data->WriteString(Bstr(kParentTypeElement).Get(), m_parentType.Get());
  data->WriteString(Bstr(kCapabilitiesElement).Get(), m_capabilities.Get());
  data->WriteString(Bstr(kDescriptionElement).Get(), m_description.Get());
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerObjectName::Deserialize(IXMLSerializeData* data) try {
  RETURN_IF_NULL_ARG(data);
  struct TextElement {
    const OLECHAR* name;
    Bstr* field;
  };
  // The texts are read in two groups with the connection between them, which follows the order in
  // which Serialize writes the elements.
  const TextElement before[] = {
      {kNameElement, &m_name}, {kTypeElement, &m_type}, {kUrlElement, &m_url}};
  const TextElement after[] = {{kParentTypeElement, &m_parentType},
                               {kCapabilitiesElement, &m_capabilities},
                               {kDescriptionElement, &m_description}};
  const auto readTexts = [data](std::span<const TextElement> elements) -> HRESULT {
    for (const TextElement& element : elements) {
      LONG index = -1;
      // An absent element is no error, and its field keeps the present value.
      if (data->Find(Bstr(element.name).Get(), &index) != S_OK) continue;
      Bstr text;
      RETURN_IF_FAILED(data->GetString(index, text.Put()));
      detail::SetTextField(*element.field, text.Get());
    }
    return S_OK;
  };
  RETURN_IF_FAILED(readTexts(before));
  LONG index = -1;
  // A missing connection element leaves the present connection in place, while an element that
  // yields no object clears it.
  if (data->Find(Bstr(kConnectionElement).Get(), &index) == S_OK) {
    ComPtr<IUnknown> object;
    RETURN_IF_FAILED(data->GetObject(index, platform::c_bstr_xml_ns_quor,
                                     Bstr(kConnectionNameType).Get(), object.Put()));
    m_connectionName = object ? object.TryAs<ILTVServerConnectionName2>() : nullptr;
  }
  return readTexts(after);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LTVServerObjectName::MinNamespaceSupported(BSTR* outNamespace) {
  RETURN_IF_NULL_ARG(outNamespace);
  *outNamespace = SysAllocString(platform::c_xml_ns_quor_10);
  return *outNamespace ? S_OK : E_OUTOFMEMORY;
}

}  // namespace ltv
