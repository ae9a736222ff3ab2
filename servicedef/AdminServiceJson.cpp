// AdminServiceJson: the admin service JSON of a configuration (both directions) and the plain
// conversions it is built from.
#include "servicedef/AdminServiceJson.h"

#include <utility>

#include "LTVClient/model/ILHBServerObjectConfiguration.h"
#include "LTVClient/model/IMeridonServerObjectConfiguration.h"
#include "LTVClient/model/IMeridonServicePortalProperties.h"
#include "LTVClient/model/IServerObjectConfiguration5.h"
#include "LTVClient/servicedef/SVCEnums.h"
#include "frame/ComPtr.h"
#include "frame/JsonStrings.h"
#include "frame/PropertySetWalk.h"
#include "frame/Result.h"
#include "frame/ServiceNames.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/data/IJsonValue.h"
#include "servicedef/ConfigurationHelper.h"

namespace ltv {

namespace {

// One object member by name, built with InlineBstr so the names stay written where they are
// used, in the member order of the document.
struct JsonOut {
  IJsonObject* json;
  // A null text is written as "", so the member is present even when a getter gave nothing.
  void String(const OLECHAR* name, BSTR text) const {
    json->AddString(InlineBstr(name).Get(), text ? text : InlineBstr(u"").Get());
  }
  void Text(const OLECHAR* name, const OLECHAR* text) const {
    // Both temporaries live until the end of the full expression, so their pointers stay valid for
    // the whole call.
    json->AddString(InlineBstr(name).Get(), InlineBstr(text).Get());
  }
  void Long(const OLECHAR* name, LONG value) const { json->AddLong(InlineBstr(name).Get(), value); }
  void Object(const OLECHAR* name, IJsonObject* value) const {
    json->AddObject(InlineBstr(name).Get(), value);
  }
  void Array(const OLECHAR* name, IJsonArray* value) const {
    json->AddArray(InlineBstr(name).Get(), value);
  }
};

}  // namespace

// Writes outText only when the member is found, so a default set by the caller survives a missing
// member. A found member without text becomes "". Callers that reuse one variable for several
// members must therefore look at the return value before they use the text.
static bool FindJsonString(IJsonObject* json, const OLECHAR* name, Bstr& outText) {
  VARIANT_BOOL found = VARIANT_FALSE;
  Bstr text;
  json->GetString(InlineBstr(name).Get(), text.Put(), &found);
  if (found != VARIANT_TRUE) return false;
  outText = text.Get() ? std::move(text) : Bstr(u"");
  return true;
}

static bool FindJsonLong(IJsonObject* json, const OLECHAR* name, LONG& outValue) {
  // The call's HRESULT is dropped and this flag decides; starting it as false makes a call that
  // fails without answering count as a missing member.
  VARIANT_BOOL found = VARIANT_FALSE;
  LONG value = 0;
  json->GetLong(InlineBstr(name).Get(), &value, &found);
  if (found != VARIANT_TRUE) return false;
  outValue = value;
  return true;
}

static ComPtr<IJsonObject> FindJsonObject(IJsonObject* json, const OLECHAR* name) {
  VARIANT_BOOL found = VARIANT_FALSE;
  ComPtr<IJsonObject> object;
  json->GetObject(InlineBstr(name).Get(), object.Put(), &found);
  // The flag outranks the pointer: an object handed out without VARIANT_TRUE is released and null
  // is returned.
  return found == VARIANT_TRUE ? object : ComPtr<IJsonObject>();
}

static ComPtr<IJsonArray> FindJsonArray(IJsonObject* json, const OLECHAR* name) {
  VARIANT_BOOL found = VARIANT_FALSE;
  ComPtr<IJsonArray> array;
  json->GetArray(InlineBstr(name).Get(), array.Put(), &found);
  return found == VARIANT_TRUE ? array : ComPtr<IJsonArray>();
}

static bool IsText(BSTR text, const OLECHAR* expected) {
  // Case does not matter, so "True" matches "true", and a null text compares as "".
  return platform::WideCompareNoCase(text ? text : u"", expected) == 0;
}

static ComPtr<IPropertySet> NewPropertySet() {
  ComPtr<IPropertySet> set;
  // A failed creation shows only as a null pointer in the result.
  BqCreateInstance(CLSID_PropertySet, set.Put());
  return set;
}

// A new set holding only "WebCapabilities" = `capabilities`.
static ComPtr<IPropertySet> CapabilitiesSet(BSTR capabilities) {
  ComPtr<IPropertySet> set = NewPropertySet();
  if (set) {
    set->SetProperty(InlineBstr(u"WebCapabilities").Get(),
                     Variant::FromString(capabilities ? capabilities : u""));
  }
  return set;
}

// The "WebCapabilities" text of an info set; "" without one.
static Bstr CapabilitiesOf(IPropertySet* info) {
  Bstr text;
  // The result can be dropped because GetStringProperty clears its place first: a null set, a
  // missing property and a value that is not text all end as "".
  ConfigurationHelper::GetStringProperty(info, u"WebCapabilities", text.Put());
  return text.Get() ? std::move(text) : Bstr(u"");
}

HRESULT VariantToJSONValue(const VARIANT& value, BSTR* outText) {
  RETURN_IF_NULL_ARG(outText);
  *outText = nullptr;
  // SysStringLen counts embedded null characters and gives 0 for a null BSTR, so such text is
  // copied whole and a null one becomes an allocated empty string instead of an error.
  if (value.vt == VT_BSTR) {
    *outText = SysAllocStringLen(value.bstrVal, SysStringLen(value.bstrVal));
    return *outText ? S_OK : E_OUTOFMEMORY;
  }
  // Other types, such as dates, arrays or VT_EMPTY, are refused before the converter is created.
  // This check is also what lets the default case below stand for VT_BOOL alone; a type added here
  // needs its own case there.
  if (value.vt != VT_I2 && value.vt != VT_I4 && value.vt != VT_R4 && value.vt != VT_R8 &&
      value.vt != VT_BOOL) {
    return E_FAIL;
  }
  ComPtr<IJsonValue> converter;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonValue, converter.Put()));
  switch (value.vt) {
    case VT_I2:
      return converter->ShortToText(value.iVal, outText);
    case VT_I4:
      // A DOUBLE holds each 32-bit LONG exactly, so even 2147483647 loses nothing on this route.
      return converter->DoubleToText(static_cast<DOUBLE>(value.lVal), outText);
    case VT_R4:
      return converter->FloatToText(value.fltVal, outText);
    case VT_R8:
      return converter->DoubleToText(value.dblVal, outText);
    default:
      return converter->BooleanToText(value.boolVal, outText);
  }
}

// Copies a set with the first character of each name lowered: "MaxRecordCount" becomes
// "maxRecordCount", while "URL" becomes "uRL". Nothing is returned, so a caller sees a failure
// only as an output pointer left as it was; PropertySetToJson starts with an empty one and tests
// it.
void CopyPropertySetLowerFirst(IPropertySet* source, IPropertySet** outCopy) {
  if (!source || !outCopy) return;
  ComPtr<IPropertySet> copy = NewPropertySet();
  if (!copy) return;
  Variant names;
  Variant values;
  source->GetAllProperties(names.Put(), values.Put());
  if (names.vt == (VT_ARRAY | VT_BSTR) && names.parray) {
    LONG lower = 0;
    // Starting at 0 and -1 makes the loop run zero times when the bounds cannot be read.
    LONG upper = -1;
    SafeArrayGetLBound(names.parray, 1, &lower);
    SafeArrayGetUBound(names.parray, 1, &upper);
    for (LONG i = lower; i <= upper; ++i) {
      Bstr name;
      // The next line writes to the first character, so an empty name must not get that far; it
      // stays in the array unchanged.
      if (FAILED(SafeArrayGetElement(names.parray, &i, name.Put())) || name.Empty()) continue;
      name.Get()[0] = platform::WideToLower(name.Get()[0]);
      // SafeArrayPutElement stores a copy of the string, so `name` still owns and frees its own.
      SafeArrayPutElement(names.parray, &i, name.Get());
    }
    // Names were replaced at their own index, so they still line up with the untouched values
    // array.
    copy->SetProperties(names, values);
  }
  *outCopy = copy.Detach();
}

// Writes each property as a JSON string, numbers and booleans included, under the name with its
// first letter lowered. The object is built in a local and handed over only when each value could
// be converted, so one value of an unsupported type fails the whole set.
HRESULT PropertySetToJson(IPropertySet* properties, IJsonObject** outJson) try {
  RETURN_HR_IF(E_FAIL, !properties || !outJson);
  ComPtr<IPropertySet> copy;
  CopyPropertySetLowerFirst(properties, copy.Put());
  *outJson = nullptr;
  ComPtr<IJsonObject> json;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonObject, json.Put()));
  RETURN_HR_IF(E_FAIL, !copy);
  Variant names;
  Variant values;
  RETURN_IF_FAILED(copy->GetAllProperties(names.Put(), values.Put()));
  HRESULT result = S_OK;
  // Names that do not come back as an array give an empty object, not a failure.
  if (names.vt & VT_ARRAY) {
    WalkPropertyArrays(names.parray, values.parray,
                       [&](HRESULT read, const Bstr& name, const Variant& value) {
                         // The callback has no way to stop the walk, so after a failure the
                         // remaining entries are passed over here and the first error is the one
                         // returned.
                         if (FAILED(result)) return;
                         if (FAILED(read)) {
                           result = read;
                           return;
                         }
                         Bstr text;
                         result = VariantToJSONValue(value, text.Put());
                         if (SUCCEEDED(result)) json->AddString(name.Get(), text.Get());
                       });
  }
  RETURN_IF_FAILED(result);
  *outJson = json.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Not an exact mirror of PropertySetToJson: names are taken as they stand, without raising the
// first letter again, and each value keeps the type GetMember gives it. Properties already in the
// set that the JSON does not name are left there, so callers wanting only the JSON's members pass
// a new set.
HRESULT JsonObjectToPropertySet(IJsonObject* json, IPropertySet* properties) {
  RETURN_IF_NULL_ARG(json);
  RETURN_IF_NULL_ARG(properties);
  LONG count = 0;
  json->get_MemberCount(&count);
  for (LONG i = 0; i < count; ++i) {
    Bstr name;
    Variant value;
    json->GetMember(i, name.Put(), value.Put());
    properties->SetProperty(name.Get(), value);
  }
  return S_OK;
}

// A null list is an E_FAIL, not an empty array. WriteSiteMembers relies on this to leave
// "datasets" out when the configuration has no list.
HRESULT StringListToJsonArray(IStringList* list, IJsonArray** outArray) {
  RETURN_HR_IF(E_FAIL, !list || !outArray);
  *outArray = nullptr;
  ComPtr<IJsonArray> array;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonArray, array.Put()));
  LONG count = 0;
  list->Count(&count);
  for (LONG i = 0; i < count; ++i) {
    Bstr text;
    list->Element(i, text.Put());
    // A null element becomes "" instead of being skipped, which keeps the array as long as the
    // list and its positions the same.
    array->AddString(text.Get() ? text.Get() : InlineBstr(u"").Get());
  }
  *outArray = array.Detach();
  return S_OK;
}

// "Maps" and "Roads" give "Maps/Roads"; with an empty folder the result is "Roads", without a
// leading slash.
Bstr JoinFolderAndName(const Bstr& folder, const Bstr& name) {
  if (folder.Empty()) return Bstr(name.View());
  return Bstr(platform::FormatWide(u"%s/%s", folder.ToString().c_str(), name.ToString().c_str()));
}

// Accepts only a property that already is text: a missing one or a VT_I4 gives E_FAIL, and nothing
// is converted. An empty text counts as success, so callers that need content must test for it
// themselves. The place is cleared before the checks, which leaves null after each failure.
HRESULT ConfigurationHelper::GetStringProperty(IPropertySet* properties, const OLECHAR* name,
                                               BSTR* outText) {
  if (outText) *outText = nullptr;
  RETURN_HR_IF(E_FAIL, !properties || !outText);
  Variant value;
  properties->GetProperty(InlineBstr(name).Get(), value.Put());
  RETURN_HR_IF(E_FAIL, value.vt != VT_BSTR);
  *outText = SysAllocStringLen(value.bstrVal, SysStringLen(value.bstrVal));
  return *outText ? S_OK : E_OUTOFMEMORY;
}

// The "properties" member of a set: the set through PropertySetToJson, an empty object for none.
static HRESULT AddPropertiesMember(const JsonOut& out, IPropertySet* properties) {
  ComPtr<IPropertySet> set(properties);
  if (!set) set = NewPropertySet();
  ComPtr<IJsonObject> json;
  RETURN_IF_FAILED(PropertySetToJson(set.Get(), json.Put()));
  out.Object(u"properties", json.Get());
  return S_OK;
}

// A new extension entry appended to `extensions`, holding "enabled" and "typeName".
static ComPtr<IJsonObject> AddExtensionEntry(IJsonArray* extensions, BSTR typeName,
                                             VARIANT_BOOL enabled) {
  ComPtr<IJsonObject> entry;
  extensions->AddNewObject(entry.Put());
  // Both callers must expect null here: WriteSiteMembers turns it into E_OUTOFMEMORY, and
  // WriteShortExtensions leaves the capabilities out.
  if (!entry) return entry;
  const JsonOut entryOut{entry.Get()};
  // The flag is written as text, not as a JSON boolean, and ReadCommonMembers looks it up as a
  // string; both sides have to change together.
  entryOut.Text(u"enabled", enabled == VARIANT_TRUE ? u"true" : u"false");
  entryOut.String(u"typeName", typeName);
  return entry;
}

// The pooling, state, recycling, dataset and extension members of a site configuration.
static HRESULT WriteSiteMembers(const JsonOut& out, IServerObjectConfiguration5* site) {
  // The getters' results are not checked, so one that fails without writing leaves 0 in the
  // document. For the coded values that reads as isolation "HIGH", balancing "ROUND_ROBIN" and
  // state "STARTED".
  LONG minInstances = 0, maxInstances = 0, waitTimeout = 0, usageTimeout = 0, idleTimeout = 0;
  LONG isolation = 0, instancesPerContainer = 0, keepAlive = 0, startupTimeout = 0;
  LONG loadBalancing = 0, startupType = 0;
  site->get_MinInstances(&minInstances);
  site->get_MaxInstances(&maxInstances);
  site->get_WaitTimeout(&waitTimeout);
  site->get_UsageTimeout(&usageTimeout);
  site->get_IdleTimeout(&idleTimeout);
  site->get_Isolation(&isolation);
  site->get_InstancesPerContainer(&instancesPerContainer);
  site->get_KeepAliveInterval(&keepAlive);
  site->get_StartupTimeout(&startupTimeout);
  site->get_LoadBalancing(&loadBalancing);
  site->get_StartupType(&startupType);
  Bstr cluster;
  site->get_TargetCluster(cluster.Put());

  // An unnamed cluster is written as "default", the same name ReadSiteMembers puts in place of an
  // empty one.
  if (cluster.Empty()) {
    out.Text(u"clusterName", u"default");
  } else {
    out.String(u"clusterName", cluster.Get());
  }
  out.Long(u"maxIdleTime", idleTimeout);
  // Only 1 is "LOW"; other values become "HIGH". ReadSiteMembers maps "HIGH" to 0 and the rest to
  // 1, so 0 and 1 survive a round trip.
  out.Text(u"isolationLevel", isolation == 1 ? u"LOW" : u"HIGH");
  // A value other than 0 is written as "", which ReadSiteMembers passes over without calling the
  // setter.
  out.Text(u"loadBalancing", loadBalancing == 0 ? u"ROUND_ROBIN" : u"");
  out.Text(u"configuredState", startupType == 0 ? u"STARTED" : u"STOPPED");
  out.Long(u"minInstancesPerNode", minInstances);
  out.Long(u"maxInstancesPerNode", maxInstances);
  out.Long(u"maxWaitTime", waitTimeout);
  out.Long(u"maxUsageTime", usageTimeout);
  out.Long(u"maxStartupTime", startupTimeout);
  out.Long(u"instancesPerContainer", instancesPerContainer);
  out.Long(u"keepAliveInterval", keepAlive);

  ComPtr<IPropertySet> recycle;
  site->get_RecycleProperties(recycle.Put());
  if (recycle) {
    Bstr start;
    // The test is for text, not for content: an empty "Start" is still written as "", and the
    // reader later treats it as not given.
    if (SUCCEEDED(ConfigurationHelper::GetStringProperty(recycle.Get(), u"Start", start.Put()))) {
      out.String(u"recycleStartTime", start.Get());
    }
    Bstr interval;
    if (SUCCEEDED(
            ConfigurationHelper::GetStringProperty(recycle.Get(), u"Interval", interval.Put()))) {
      out.String(u"recycleInterval", interval.Get());
    }
  }

  ComPtr<IStringList> datasets;
  site->get_Datasets(datasets.Put());
  ComPtr<IJsonArray> datasetArray;
  // No list, or one that cannot be converted, leaves the member out without failing the document.
  if (SUCCEEDED(StringListToJsonArray(datasets.Get(), datasetArray.Put())) && datasetArray) {
    out.Array(u"datasets", datasetArray.Get());
  }

  ComPtr<IJsonArray> extensions;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonArray, extensions.Put()));
  ComPtr<IStringList> names;
  site->get_ExtensionNames(names.Put());
  // An error from the walk ends the conversion before "extensions" is added, and
  // ConfigurationToJSON passes it on with no document.
  RETURN_IF_FAILED(
      ForEachExtension(names.Get(), site, [&](const Bstr& typeName, VARIANT_BOOL enabled) {
        ComPtr<IPropertySet> info;
        site->GetExtensionInfo(typeName.Get(), info.Put());
        const ComPtr<IJsonObject> entry =
            AddExtensionEntry(extensions.Get(), typeName.Get(), enabled);
        if (!entry) return E_OUTOFMEMORY;
        const JsonOut entryOut{entry.Get()};
        // Written for each entry here, as "" when the info set has no such text.
        // WriteShortExtensions leaves the member out in that case.
        entryOut.String(u"capabilities", CapabilitiesOf(info.Get()).Get());
        ComPtr<IPropertySet> properties;
        site->GetExtensionProperties(typeName.Get(), properties.Put());
        return AddPropertiesMember(entryOut, properties.Get());
      }));
  out.Array(u"extensions", extensions.Get());
  return S_OK;
}

// The provider, the two held JSON objects and the portal properties of a site configuration.
static void WriteMeridonMembers(const JsonOut& out, IMeridonServerObjectConfiguration* meridon) {
  Bstr provider;
  meridon->get_Provider(provider.Put());
  if (!provider.Empty()) out.String(u"provider", provider.Get());
  // The two getters share one signature, so a single loop over member pointers serves both. A held
  // object that is null or does not offer IJsonObject leaves its member out.
  for (const auto& [name, get] :
       {std::pair{u"frameworkProperties",
                  &IMeridonServerObjectConfiguration::get_FrameworkProperties},
        std::pair{u"jsonProperties", &IMeridonServerObjectConfiguration::get_JsonProperties}}) {
    ComPtr<IUnknown> held;
    (meridon->*get)(held.Put());
    const ComPtr<IJsonObject> object = TryAs<IJsonObject>(held.Get());
    if (object) out.Object(name, object.Get());
  }
  ComPtr<IUnknown> portalHeld;
  meridon->get_PortalProperties(portalHeld.Put());
  const ComPtr<IMeridonServicePortalProperties> portal =
      TryAs<IMeridonServicePortalProperties>(portalHeld.Get());
  // Without portal properties the whole member is absent, not written as an empty object.
  if (!portal) return;
  ComPtr<IJsonObject> entry;
  if (FAILED(BqCreateInstance(CLSID_JsonObject, entry.Put()))) return;
  VARIANT_BOOL hosted = VARIANT_FALSE;
  portal->get_IsHosted(&hosted);
  entry->AddBoolean(InlineBstr(u"isHosted").Get(), hosted);
  ComPtr<IJsonArray> items;
  entry->AddNewArray(InlineBstr(u"portalItems").Get(), items.Put());
  ComPtr<IMeridonPortalItemRefs> refs;
  portal->get_PortalItems(refs.Put());
  LONG count = 0;
  // The count stays 0 unless both the source list and the target array exist, so the loop can use
  // them without testing again.
  if (refs && items) refs->Count(&count);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IMeridonPortalItemRef> item;
    refs->Element(i, item.Put());
    ComPtr<IJsonObject> itemJson;
    items->AddNewObject(itemJson.Put());
    // The entry is already in the array at this point, so an item that cannot be fetched leaves an
    // empty object there. ReadPortalProperties passes over such an object because it has no
    // "itemID".
    if (!item || !itemJson) continue;
    Bstr id, type, derived;
    item->get_ItemID(id.Put());
    item->get_Type(type.Put());
    item->get_Derived(derived.Put());
    const JsonOut itemOut{itemJson.Get()};
    itemOut.String(u"itemID", id.Get());
    itemOut.String(u"type", type.Get());
    // Written only for "true" in any case, with its own spelling kept; "false", an empty text and
    // null all leave the member out.
    if (IsText(derived.Get(), u"true")) itemOut.String(u"derived", derived.Get());
  }
  out.Object(u"portalProperties", entry.Get());
}

// The portal's extension entries: the flag, the type name and, only when the extension's info
// set holds it as text, its capabilities; no properties.
static void WriteShortExtensions(const JsonOut& out, ILHBServerObjectConfiguration* portal,
                                 IServerObjectConfiguration2* second) {
  ComPtr<IJsonArray> extensions;
  if (FAILED(BqCreateInstance(CLSID_JsonArray, extensions.Put()))) return;
  ComPtr<IStringList> names;
  portal->get_ExtensionNames(names.Put());
  ForEachExtension(names.Get(), second, [&](const Bstr& typeName, VARIANT_BOOL enabled) {
    const ComPtr<IJsonObject> entry = AddExtensionEntry(extensions.Get(), typeName.Get(), enabled);
    ComPtr<IPropertySet> info;
    second->GetExtensionInfo(typeName.Get(), info.Put());
    Bstr capabilities;
    // Testing the result, where CapabilitiesOf would return "", keeps a missing text apart from an
    // empty one: the first writes no member, the second writes "". The lambda returns S_OK either
    // way, so one entry without capabilities does not hold up the rest.
    if (entry && info &&
        SUCCEEDED(ConfigurationHelper::GetStringProperty(info.Get(), u"WebCapabilities",
                                                         capabilities.Put()))) {
      JsonOut{entry.Get()}.String(u"capabilities", capabilities.Get());
    }
    return S_OK;
  });
  out.Array(u"extensions", extensions.Get());
}

// Builds the document in layers, by the interfaces the configuration offers. Name, type and
// description come first, then capabilities and properties, the site members, the provider and
// portal members, and last the short extension list. An error in the properties or the site
// members ends the conversion; the later layers leave out what they cannot read. The document is
// handed over only at the end, so *outJson stays null on failure.
HRESULT ConfigurationHelper::ConfigurationToJSON(IServerObjectConfiguration* configuration,
                                                 BSTR* outFolder, IJsonObject** outJson) try {
  RETURN_HR_IF(E_INVALIDARG, !configuration || !outFolder || !outJson);
  *outFolder = nullptr;
  *outJson = nullptr;

  Bstr fullName;
  configuration->get_Name(fullName.Put());
  platform::String folder;
  platform::String name;
  SplitFolderAndName(fullName.Get(), folder, name);
  // The folder travels beside the document, which holds the bare name only. A configuration
  // without a folder gives null, not an empty string.
  if (!folder.empty()) *outFolder = Bstr(folder).Detach();

  Bstr typeName;
  Bstr description;
  configuration->get_TypeName(typeName.Put());
  configuration->get_Description(description.Put());
  ComPtr<IJsonObject> json;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonObject, json.Put()));
  const JsonOut out{json.Get()};
  out.Text(u"serviceName", name.c_str());
  out.String(u"type", typeName.Get());
  out.String(u"description", description.Get());

  if (const auto second = TryAs<IServerObjectConfiguration2>(configuration)) {
    ComPtr<IPropertySet> info;
    second->get_Info(info.Put());
    out.String(u"capabilities", CapabilitiesOf(info.Get()).Get());
    ComPtr<IPropertySet> properties;
    second->get_Properties(properties.Put());
    RETURN_IF_FAILED(AddPropertiesMember(out, properties.Get()));
  }
  if (const auto site = TryAs<IServerObjectConfiguration5>(configuration)) {
    RETURN_IF_FAILED(WriteSiteMembers(out, site.Get()));
  }
  if (const auto meridon = TryAs<IMeridonServerObjectConfiguration>(configuration)) {
    WriteMeridonMembers(out, meridon.Get());
  }
  const auto portal = TryAs<ILHBServerObjectConfiguration>(configuration);
  const auto second = TryAs<IServerObjectConfiguration2>(configuration);
  // Both interfaces are needed: the first gives the extension names, the second the state and info
  // of each extension.
  if (portal && second) WriteShortExtensions(out, portal.Get(), second.Get());
  *outJson = json.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// The site's pooling and state members, read in the order in which the setters depend on each
// other (isolation before instances per container).
static void ReadSiteMembers(IJsonObject* json, IServerObjectConfiguration5* site) {
  Bstr text;
  LONG value = 0;
  // The pattern for this whole function: a setter is called only when its member is found, so a
  // missing member leaves what the configuration already has.
  if (FindJsonString(json, u"description", text)) site->put_Description(text.Get());
  if (FindJsonString(json, u"clusterName", text)) {
    site->put_TargetCluster(text.Empty() ? InlineBstr(u"default").Get() : text.Get());
  }
  using Setter = HRESULT (IServerObjectConfiguration5::*)(LONG);
  // Each row pairs a member with a setter taking one LONG, and the rows are applied from top to
  // bottom, the minimum before the maximum. A further count of this kind needs only a row.
  static const std::pair<const OLECHAR*, Setter> kCountsBeforeBalancing[] = {
      {u"minInstancesPerNode", &IServerObjectConfiguration5::put_MinInstances},
      {u"maxInstancesPerNode", &IServerObjectConfiguration5::put_MaxInstances},
      {u"maxWaitTime", &IServerObjectConfiguration5::put_WaitTimeout},
      {u"maxIdleTime", &IServerObjectConfiguration5::put_IdleTimeout},
      {u"maxUsageTime", &IServerObjectConfiguration5::put_UsageTimeout},
      {u"maxStartupTime", &IServerObjectConfiguration5::put_StartupTimeout},
  };
  for (const auto& [name, put] : kCountsBeforeBalancing) {
    if (FindJsonLong(json, name, value)) (site->*put)(value);
  }
  // Only this text has a value to set; an empty or unknown one leaves the balancing as it is.
  if (FindJsonString(json, u"loadBalancing", text) && !text.Empty() &&
      IsText(text.Get(), u"ROUND_ROBIN")) {
    site->put_LoadBalancing(0);
  }
  if (FindJsonString(json, u"isolationLevel", text)) {
    // Text other than "HIGH" becomes 1, so "LOW" gives 1 and so does an empty or unknown word.
    site->put_Isolation(IsText(text.Get(), u"HIGH") ? 0 : 1);
  }
  if (FindJsonLong(json, u"instancesPerContainer", value)) site->put_InstancesPerContainer(value);
  if (FindJsonLong(json, u"keepAliveInterval", value)) site->put_KeepAliveInterval(value);
  Bstr start;
  Bstr interval;
  // The results can be dropped: both texts start empty, so a missing member and an empty one are
  // treated alike.
  FindJsonString(json, u"recycleStartTime", start);
  FindJsonString(json, u"recycleInterval", interval);
  // With neither text the recycling settings are left alone. With one of them the new set holds
  // just that property, for example "Interval" without "Start".
  if (!start.Empty() || !interval.Empty()) {
    ComPtr<IPropertySet> recycle = NewPropertySet();
    if (recycle) {
      if (!start.Empty())
        recycle->SetProperty(InlineBstr(u"Start").Get(), Variant::FromString(start.Get()));
      if (!interval.Empty()) {
        recycle->SetProperty(InlineBstr(u"Interval").Get(), Variant::FromString(interval.Get()));
      }
      site->put_RecycleProperties(recycle.Get());
    }
  }
  if (FindJsonString(json, u"configuredState", text)) {
    // "STARTED" gives 0 and other text gives 1, the reverse of the mapping in WriteSiteMembers for
    // these two states.
    site->put_StartupType(IsText(text.Get(), u"STARTED") ? 0 : 1);
  }
}

// Capabilities, service properties and extension entries.
static void ReadCommonMembers(IJsonObject* json, IServerObjectConfiguration2* second) {
  Bstr capabilities;
  FindJsonString(json, u"capabilities", capabilities);
  // Runs even when the member is missing: the info set is then replaced by one whose
  // "WebCapabilities" is "".
  second->put_Info(CapabilitiesSet(capabilities.Get()).Get());
  if (const ComPtr<IJsonObject> properties = FindJsonObject(json, u"properties")) {
    ComPtr<IPropertySet> set = NewPropertySet();
    if (set) {
      JsonObjectToPropertySet(properties.Get(), set.Get());
      second->put_Properties(set.Get());
    }
  }
  const ComPtr<IJsonArray> extensions = FindJsonArray(json, u"extensions");
  LONG count = 0;
  if (extensions) extensions->get_Count(&count);
  for (LONG i = 0; i < count; ++i) {
    VARIANT_BOOL isObject = VARIANT_FALSE;
    ComPtr<IJsonObject> entry;
    extensions->GetObject(i, entry.Put(), &isObject);
    // The first element that is not an object ends the reading; the entries before it have already
    // been applied.
    if (isObject != VARIANT_TRUE || !entry) break;
    // Starts as "" because FindJsonString does not touch it for a missing member, so the setters
    // below get an empty text in that case, not null.
    Bstr typeName(u"");
    Bstr entryCapabilities;
    Bstr enabled;
    FindJsonString(entry.Get(), u"typeName", typeName);
    FindJsonString(entry.Get(), u"capabilities", entryCapabilities);
    FindJsonString(entry.Get(), u"enabled", enabled);
    // Made anew for each entry, so properties of one extension cannot carry over to the next. An
    // entry without "properties" passes on the empty set.
    ComPtr<IPropertySet> properties = NewPropertySet();
    if (const ComPtr<IJsonObject> members = FindJsonObject(entry.Get(), u"properties")) {
      if (properties) JsonObjectToPropertySet(members.Get(), properties.Get());
    }
    second->SetExtensionProperties(typeName.Get(), properties.Get());
    // Only "false" turns an extension off; a missing flag or other text turns it on.
    second->SetExtensionEnabled(typeName.Get(),
                                IsText(enabled.Get(), u"false") ? VARIANT_FALSE : VARIANT_TRUE);
    // An entry without capabilities leaves the extension's info alone, unlike the service's own
    // info set above, which is replaced regardless.
    if (!entryCapabilities.Empty()) {
      second->SetExtensionInfo(typeName.Get(), CapabilitiesSet(entryCapabilities.Get()).Get());
    }
  }
}

// The portal properties entry: the configuration's object (or a new one) reset, then filled.
static void ReadPortalProperties(IJsonObject* json, IMeridonServerObjectConfiguration* meridon) {
  ComPtr<IUnknown> held;
  meridon->get_PortalProperties(held.Put());
  ComPtr<IMeridonServicePortalProperties> portal =
      TryAs<IMeridonServicePortalProperties>(held.Get());
  if (!portal && FAILED(BqCreateInstance(CLSID_MeridonServicePortalProperties, portal.Put()))) {
    return;
  }
  // The held object is changed in place, so it is reset before anything is read: each early return
  // below then leaves it not hosted and without items, not with old values. An object created just
  // above is simply released on those paths.
  portal->put_IsHosted(VARIANT_FALSE);
  portal->put_PortalItems(nullptr);
  const ComPtr<IJsonObject> entry = FindJsonObject(json, u"portalProperties");
  if (!entry) return;
  VARIANT_BOOL found = VARIANT_FALSE;
  VARIANT_BOOL hosted = VARIANT_FALSE;
  entry->GetBoolean(InlineBstr(u"isHosted").Get(), &hosted, &found);
  // Both "isHosted" and "portalItems" must be present, though the array may be empty. An entry
  // with only "isHosted": true ends like a missing entry, with the object as reset.
  if (found != VARIANT_TRUE) return;
  const ComPtr<IJsonArray> items = FindJsonArray(entry.Get(), u"portalItems");
  if (!items) return;
  LONG count = 0;
  items->get_Count(&count);
  ComPtr<IMeridonPortalItemRefs> refs;
  // An empty array makes no list, so put_PortalItems below gets null. The same happens when the
  // list cannot be created; the loop is then skipped, but the hosted flag is still stored.
  if (count > 0) BqCreateInstance(CLSID_MeridonPortalItemRefs, refs.Put());
  for (LONG i = 0; i < count && refs; ++i) {
    VARIANT_BOOL isObject = VARIANT_FALSE;
    ComPtr<IJsonObject> itemJson;
    items->GetObject(i, itemJson.Put(), &isObject);
    if (isObject != VARIANT_TRUE || !itemJson) continue;
    Bstr id, type, derived;
    FindJsonString(itemJson.Get(), u"itemID", id);
    FindJsonString(itemJson.Get(), u"type", type);
    // An item needs both its ID and its type. One that lacks either is skipped without ending the
    // loop, so the items after it are still read.
    if (id.Empty() || type.Empty()) continue;
    FindJsonString(itemJson.Get(), u"derived", derived);
    ComPtr<IMeridonPortalItemRef> item;
    if (FAILED(BqCreateInstance(CLSID_MeridonPortalItemRef, item.Put()))) continue;
    item->put_ItemID(id.Get());
    item->put_Type(type.Get());
    if (!derived.Empty()) item->put_Derived(derived.Get());
    refs->Add(item.Get());
  }
  portal->put_IsHosted(hosted);
  portal->put_PortalItems(refs.Get());
  // Needed for an object created here, which the configuration does not hold yet; it is passed
  // over only once it is completely filled.
  meridon->put_PortalProperties(portal.Get());
}

static void ReadMeridonMembers(IJsonObject* json, IMeridonServerObjectConfiguration* meridon) {
  // Called without looking for the member first, because the reset of the held object has to
  // happen even when the JSON has no "portalProperties".
  ReadPortalProperties(json, meridon);
  if (const ComPtr<IJsonObject> held = FindJsonObject(json, u"jsonProperties")) {
    meridon->put_JsonProperties(held.Get());
  }
  Bstr provider;
  // An empty provider is treated as a missing one, matching WriteMeridonMembers, which does not
  // write an empty provider.
  if (FindJsonString(json, u"provider", provider) && !provider.Empty()) {
    meridon->put_Provider(provider.Get());
  }
  if (const ComPtr<IJsonObject> held = FindJsonObject(json, u"frameworkProperties")) {
    meridon->put_FrameworkProperties(held.Get());
  }
}

// A dataset list only when every element is a string; a missing member gives an empty list.
static void ReadDatasets(IJsonObject* json, IServerObjectConfiguration5* site) {
  ComPtr<IStringList> list;
  if (FAILED(BqCreateInstance(CLSID_StringList, list.Put()))) return;
  if (const ComPtr<IJsonArray> datasets = FindJsonArray(json, u"datasets")) {
    LONG count = 0;
    datasets->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
      Bstr text;
      // Returning here drops the partly filled list before put_Datasets is reached: "a", 5, "b"
      // leaves the configuration's datasets as they were, while an empty array replaces them with
      // an empty list.
      if (!detail::ElementString(datasets.Get(), i, text)) return;
      list->Add(text.Get() ? text.Get() : InlineBstr(u"").Get());
    }
  }
  site->put_Datasets(list.Get());
}

// Maps a server type to the class to create. The pointer refers to a constant and must not be
// freed; null means no class for that type, which ConfigurationFromJSON reports as E_FAIL before
// it creates anything.
const CLSID* ConfigurationClassOf(LONG serverType) {
  switch (serverType) {
    case quorSVCServerType_FullServer:
      return &CLSID_MeridonServerObjectConfiguration;
    case quorSVCServerType_LightweightOnline:
      return &CLSID_LHBServerObjectConfiguration;
    case quorSVCServerType_VDP:
      return &CLSID_VDPServerObjectConfiguration;
    default:
      return nullptr;
  }
}

// The way back from ConfigurationToJSON: the server type picks the class, then each group of
// members is read when the new object offers the matching interface. The setters' results are not
// checked, so S_OK says that the object was made, not that it accepted each member. The object
// stays in a local until the end, so an exception releases it and *outConfiguration remains null.
HRESULT ConfigurationHelper::ConfigurationFromJSON(
    IJsonObject* json, BSTR folder, LONG serverType,
    IServerObjectConfiguration** outConfiguration) try {
  RETURN_IF_NULL_ARG(json);
  RETURN_IF_NULL_ARG(outConfiguration);
  *outConfiguration = nullptr;
  const CLSID* clsid = ConfigurationClassOf(serverType);
  RETURN_HR_IF(E_FAIL, !clsid);
  ComPtr<IServerObjectConfiguration> configuration;
  RETURN_IF_FAILED(BqCreateInstance(*clsid, configuration.Put()));

  const auto site = TryAs<IServerObjectConfiguration5>(configuration.Get());
  // Pooling and state are read for a full server alone, even if another class offers the same
  // interface. The datasets below have no such limit.
  if (serverType == quorSVCServerType_FullServer && site) ReadSiteMembers(json, site.Get());

  Bstr text;
  if (FindJsonString(json, u"serviceName", text) && !text.Empty()) {
    // The JSON holds only the bare name, so the folder has to come from the caller: "Maps" with
    // "Roads" gives "Maps/Roads". Without a service name the folder is not used either.
    configuration->put_Name(JoinFolderAndName(Bstr(folder), text).Get());
  }
  if (FindJsonString(json, u"type", text)) configuration->put_TypeName(text.Get());
  // Server types other than the full server get their description only here; for a full server
  // ReadSiteMembers has already set the same text.
  if (FindJsonString(json, u"description", text)) configuration->put_Description(text.Get());

  if (const auto second = TryAs<IServerObjectConfiguration2>(configuration.Get())) {
    ReadCommonMembers(json, second.Get());
  }
  if (const auto meridon = TryAs<IMeridonServerObjectConfiguration>(configuration.Get())) {
    ReadMeridonMembers(json, meridon.Get());
  }
  if (site) ReadDatasets(json, site.Get());
  *outConfiguration = configuration.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
