// DefinitionConfigurations: service-definition configurations made from server object
// configurations and back.
#include "LTVClient/model/IMeridonServerObjectConfiguration.h"
#include "LTVClient/model/IServerObjectConfiguration5.h"
#include "LTVClient/servicedef/SVCEnums.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/PropertySetWalk.h"
#include "frame/Result.h"
#include "frame/ServiceNames.h"
#include "frame/Variant.h"
#include "model/SitePooling.h"
#include "platform/com/ComApi.h"
#include "platform/data/IJsonValue.h"
#include "servicedef/AdminServiceJson.h"
#include "servicedef/ConfigurationHelper.h"

namespace ltv {

// Carries service settings between two models: the service definition, which keeps them as named
// texts in property sets, and the server object configuration, which has typed getters and
// setters. FillSVCConfiguration writes a configuration into a definition and
// CreateServerObjectConfiguration goes the other way; each does the parts common to all server
// types itself and leaves the rest to a helper for the full server or the portal. Most getter and
// setter results are ignored, so a value that cannot be read arrives as zero, empty or absent
// instead of stopping the transfer. The helpers at the top make, read, merge and empty the
// property sets for both directions.
static ComPtr<IPropertySet> NewSet() {
  ComPtr<IPropertySet> set;
  BqCreateInstance(CLSID_PropertySet, set.Put());
  return set;
}

static void SetText(IPropertySet* set, const OLECHAR* name, const OLECHAR* text) {
  set->SetProperty(InlineBstr(name).Get(), Variant::FromString(text));
}

// The text of a property; "" when it is missing or not text.
static Bstr TextOf(IPropertySet* set, const OLECHAR* name) {
  Bstr text;
  // The result is not checked: a failed read leaves the text NULL, which the next line turns into
  // "".
  ConfigurationHelper::GetStringProperty(set, name, text.Put());
  return text.Get() ? std::move(text) : Bstr(u"");
}

// A property's text read as a 32-bit integer; 0 when it is missing, not text or no number.
static LONG IntegerOf(IPropertySet* set, const OLECHAR* name) {
  Bstr text;
  if (FAILED(ConfigurationHelper::GetStringProperty(set, name, text.Put()))) return 0;
  ComPtr<IJsonValue> converter;
  if (FAILED(BqCreateInstance(CLSID_JsonValue, converter.Put()))) return 0;
  LONG value = 0;
  // The value counts only when the conversion succeeds, so a half-read number cannot get through.
  return SUCCEEDED(converter->TextToLong(text.Get(), &value)) ? value : 0;
}

// Every name and value of `from` set into `to` as they are.
static void SetAll(IPropertySet* from, IPropertySet* to) {
  Variant names;
  Variant values;
  // When the source cannot be read, the target is left alone. Names that only the target has are
  // kept, which makes this a merge and not a replacement.
  if (FAILED(from->GetAllProperties(names.Put(), values.Put()))) return;
  to->SetProperties(names, values);
}

// Removes every property but keeps the set object, so that whoever holds the same set sees it
// emptied as well.
static void ClearPropertySet(IPropertySet* set) {
  LONG count = 0;
  set->get_Count(&count);
  if (count <= 0) return;
  Variant names;
  Variant values;
  // Names are taken as a snapshot first, so removing properties during the walk does not disturb
  // the walk.
  set->GetAllProperties(names.Put(), values.Put());
  if (!(names.vt & VT_ARRAY)) return;
  WalkPropertyArrays(names.parray, values.parray,
                     [&](HRESULT read, const Bstr& name, const Variant&) {
                       if (SUCCEEDED(read)) set->RemoveProperty(name.Get());
                     });
}

// `source` copied into the definition's set (emptied first, or new), which is put back.
template <class Get, class Put>
static void ReplaceDefinitionSet(ISVCConfigurationDefinition* definition, IPropertySet* source,
                                 Get get, Put put) {
  // The getter and setter come as member pointers, so the same steps serve both Info and
  // ConfigurationProperties. The source must not be the definition's own set: it would be emptied
  // before it is read.
  ComPtr<IPropertySet> destination;
  (definition->*get)(destination.Put());
  if (destination) {
    ClearPropertySet(destination.Get());
  } else {
    destination = NewSet();
  }
  if (!destination) return;
  LONG count = 0;
  if (source) source->get_Count(&count);
  // A NULL or empty source leaves the destination empty, so old values do not survive.
  if (count > 0) SetAll(source, destination.Get());
  (definition->*put)(destination.Get());
}

static ComPtr<ISVCExtensions> ExtensionsOf(ISVCConfigurationDefinition* definition) {
  ComPtr<ISVCExtensions> extensions;
  definition->get_Extensions(extensions.Put());
  // A new collection is put into the definition at once, so that extensions added through the
  // returned pointer belong to it. The result is NULL when none can be made.
  if (!extensions && SUCCEEDED(BqCreateInstance(CLSID_SVCExtensions, extensions.Put()))) {
    definition->put_Extensions(extensions.Get());
  }
  return extensions;
}

// The element of `typeName` updated (sets merged into its own), or a new element holding the
// given sets themselves appended.
static HRESULT AddOrUpdateSVCExtension(ISVCExtensions* extensions, BSTR typeName,
                                       VARIANT_BOOL enabled, IPropertySet* properties,
                                       IPropertySet* info) {
  // SysStringLen gives 0 for a NULL BSTR, so this turns away a missing type name as well as an
  // empty one.
  RETURN_HR_IF(E_FAIL, !extensions || SysStringLen(typeName) == 0);
  LONG count = 0;
  extensions->Count(&count);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<ISVCExtension> element;
    extensions->Element(i, element.Put());
    if (!element) continue;
    Bstr name;
    element->get_TypeName(name.Put());
    // Type names are compared without regard to case, and a NULL name counts as "". The first
    // match is updated and ends the search, so a later duplicate is left untouched.
    if (platform::WideCompareNoCase(name.Get() ? name.Get() : u"", typeName) != 0) continue;
    element->put_Enabled(enabled);
    using Get = HRESULT (ISVCExtension::*)(IPropertySet**);
    using Put = HRESULT (ISVCExtension::*)(IPropertySet*);
    for (const auto& [source, get, put] :
         {std::tuple<IPropertySet*, Get, Put>{properties, &ISVCExtension::get_Props,
                                              &ISVCExtension::put_Props},
          std::tuple<IPropertySet*, Get, Put>{info, &ISVCExtension::get_Info,
                                              &ISVCExtension::put_Info}}) {
      // A set the caller does not give leaves the element's own set as it is.
      if (!source) continue;
      ComPtr<IPropertySet> held;
      (element.Get()->*get)(held.Put());
      if (!held) {
        held = NewSet();
        if (!held) continue;
        (element.Get()->*put)(held.Get());
      }
      // Merging keeps the names the source lacks: an element with a and b that receives b and c
      // ends up with a, b and c.
      SetAll(source, held.Get());
    }
    return S_OK;
  }
  ComPtr<ISVCExtension> element;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_SVCExtension, element.Put()));
  element->put_TypeName(typeName);
  element->put_Enabled(enabled);
  element->put_Props(properties);
  element->put_Info(info);
  extensions->Add(element.Get());
  return S_OK;
}

// Reads all site settings first and then writes them as text into Props. A configuration without
// the site interface adds nothing, and the caller is not told.
static void FillFullServerPart(IServerObjectConfiguration* configuration,
                               ISVCConfigurationDefinition* definition) {
  const auto site = TryAs<IServerObjectConfiguration5>(configuration);
  if (!site) return;
  Bstr cluster;
  site->get_TargetCluster(cluster.Put());
  definition->put_Cluster(cluster.Get());
  // The zeros stand wherever a getter fails without writing, and are then written out as "0".
  LONG minInstances = 0, maxInstances = 0, waitTimeout = 0, usageTimeout = 0;
  LONG startupTimeout = 0, idleTimeout = 0, isolation = 0, instancesPerContainer = 0;
  LONG keepAlive = 0, startupType = 0;
  site->get_MinInstances(&minInstances);
  site->get_MaxInstances(&maxInstances);
  site->get_WaitTimeout(&waitTimeout);
  site->get_UsageTimeout(&usageTimeout);
  site->get_StartupTimeout(&startupTimeout);
  site->get_IdleTimeout(&idleTimeout);
  site->get_Isolation(&isolation);
  site->get_InstancesPerContainer(&instancesPerContainer);
  site->get_KeepAliveInterval(&keepAlive);
  ComPtr<IPropertySet> recycle;
  site->get_RecycleProperties(recycle.Put());
  const Bstr start = recycle ? TextOf(recycle.Get(), u"Start") : Bstr(u"");
  const Bstr interval = recycle ? TextOf(recycle.Get(), u"Interval") : Bstr(u"");
  site->get_StartupType(&startupType);
  ComPtr<IUnknown> framework;
  Bstr provider;
  // Framework properties and the provider exist only on this further interface; without it both
  // stay empty and are not written below.
  if (const auto meridon = TryAs<IMeridonServerObjectConfiguration>(configuration)) {
    meridon->get_FrameworkProperties(framework.Put());
    meridon->get_Provider(provider.Put());
  }

  ComPtr<IPropertySet> props;
  // An existing Props set is reused without being emptied, so names that this function does not
  // write stay in it.
  definition->get_Props(props.Put());
  if (!props) {
    props = NewSet();
    if (!props) return;
    definition->put_Props(props.Get());
  }
  const std::pair<const OLECHAR*, LONG> counts[] = {
      {u"MinInstances", minInstances},     {u"MaxInstances", maxInstances},
      {u"WaitTimeout", waitTimeout},       {u"UsageTimeout", usageTimeout},
      {u"StartupTimeout", startupTimeout}, {u"IdleTimeout", idleTimeout},
  };
  for (const auto& [name, value] : counts) {
    // Numbers become decimal text, the form that IntegerOf reads back on the return path.
    SetText(props.Get(), name, platform::FormatWide(u"%d", value).c_str());
  }
  SetText(
      props.Get(), u"Isolation",
      isolation == site_pooling::kHighIsolation ? site_pooling::kHighWord : site_pooling::kLowWord);
  SetText(props.Get(), u"InstancesPerContainer",
          platform::FormatWide(u"%d", instancesPerContainer).c_str());
  SetText(props.Get(), u"keepAliveInterval", platform::FormatWide(u"%d", keepAlive).c_str());
  SetText(props.Get(), u"recycleStartTime", start.Get() ? start.Get() : u"");
  SetText(props.Get(), u"recycleInterval", interval.Get() ? interval.Get() : u"");
  // Only automatic startup is written as started; every other value becomes stopped.
  SetText(props.Get(), u"configuredState",
          startupType == site_pooling::kStartAutomatic ? site_pooling::kStartedWord
                                                       : site_pooling::kStoppedWord);
  // The framework properties are kept as JSON text, and only when the object really is a JSON
  // object. ApplyFullServerProps parses the text again.
  if (const auto frameworkJson = TryAs<IJsonObject>(framework.Get())) {
    Bstr text;
    frameworkJson->ToText(0, text.Put());
    SetText(props.Get(), u"frameworkProperties", text.Get() ? text.Get() : u"");
  }
  // An empty provider is not written, so a provider already in Props remains.
  if (!provider.Empty()) SetText(props.Get(), u"provider", provider.Get());

  const ComPtr<ISVCExtensions> extensions = ExtensionsOf(definition);
  ComPtr<IStringList> names;
  site->get_ExtensionNames(names.Put());
  // Each extension is brought over with its flag, properties and info. The outcome of the update
  // is dropped and S_OK is returned whatever happened to the single extension.
  ForEachExtension(names.Get(), site.Get(), [&](const Bstr& typeName, VARIANT_BOOL enabled) {
    ComPtr<IPropertySet> properties;
    ComPtr<IPropertySet> info;
    site->GetExtensionProperties(typeName.Get(), properties.Put());
    site->GetExtensionInfo(typeName.Get(), info.Put());
    AddOrUpdateSVCExtension(extensions.Get(), typeName.Get(), enabled, properties.Get(),
                            info.Get());
    return S_OK;
  });
}

// A portal configuration contributes only its feature access extension.
static void FillPortalPart(IServerObjectConfiguration* configuration,
                           ISVCConfigurationDefinition* definition) {
  // Handles FeatureServer alone. It copies the extension when the configuration knows it, and
  // otherwise adds a disabled one with default editing capabilities.
  const auto second = TryAs<IServerObjectConfiguration2>(configuration);
  if (!second) return;
  const ComPtr<ISVCExtensions> extensions = ExtensionsOf(definition);
  const InlineBstr featureServer(u"FeatureServer");
  VARIANT_BOOL enabled = VARIANT_FALSE;
  ComPtr<IPropertySet> properties;
  ComPtr<IPropertySet> info;
  // The comparison with S_OK is deliberate in effect: a success code such as S_FALSE also counts
  // as "not there", which SUCCEEDED would let through.
  if (second->GetExtensionEnabled(featureServer.Get(), &enabled) == S_OK) {
    second->GetExtensionProperties(featureServer.Get(), properties.Put());
    second->GetExtensionInfo(featureServer.Get(), info.Put());
    // An extension without info of its own takes over the "WebCapabilities" of the service.
    if (!info) {
      info = NewSet();
      ComPtr<IPropertySet> serviceInfo;
      second->get_Info(serviceInfo.Put());
      if (info && serviceInfo) {
        Variant capabilities;
        serviceInfo->GetProperty(InlineBstr(u"WebCapabilities").Get(), capabilities.Put());
        info->SetProperty(InlineBstr(u"WebCapabilities").Get(), capabilities);
      }
    }
  } else {
    // The flag is set back because the call above may have written it before returning something
    // other than S_OK.
    enabled = VARIANT_FALSE;
    properties = NewSet();
    info = NewSet();
    if (info) SetText(info.Get(), u"WebCapabilities", u"Query,Create,Update,Delete");
  }
  AddOrUpdateSVCExtension(extensions.Get(), featureServer.Get(), enabled, properties.Get(),
                          info.Get());
}

// Fills the target from a configuration in a fixed order: names, description, the part for the
// server type, then Info and the configuration properties. A definition the target already has is
// reused and updated. The target is changed step by step, so a failure midway leaves it partly
// filled.
HRESULT ConfigurationHelper::FillSVCConfiguration(IServerObjectConfiguration* configuration,
                                                  LONG serverType, ISVCConfiguration* target) try {
  RETURN_HR_IF(E_INVALIDARG, !configuration || !target);
  Bstr fullName;
  Bstr typeName;
  configuration->get_Name(fullName.Put());
  configuration->get_TypeName(typeName.Put());
  // Both names are required, and this is checked before anything is written to the target.
  RETURN_HR_IF(E_FAIL, fullName.Empty() || typeName.Empty());
  platform::String folder;
  platform::String name;
  SplitFolderAndName(fullName.Get(), folder, name);
  target->put_ServiceFolder(Bstr(folder).Get());
  target->put_Name(Bstr(name).Get());
  target->put_TypeName(typeName.Get());

  ComPtr<ISVCConfigurationDefinition> definition;
  target->get_Definition(definition.Put());
  if (!definition) {
    RETURN_IF_FAILED(BqCreateInstance(CLSID_SVCConfigurationDefinition, definition.Put()));
    target->put_Definition(definition.Get());
  }
  Bstr description;
  configuration->get_Description(description.Put());
  // The temporary empty string lives until the end of the whole statement, so its pointer stays
  // valid for the call.
  definition->put_Description(description.Get() ? description.Get() : InlineBstr(u"").Get());

  // Any other server type gets no extensions or pooling values here, only the common parts.
  if (serverType == quorSVCServerType_FullServer) {
    FillFullServerPart(configuration, definition.Get());
  } else if (serverType == quorSVCServerType_LightweightOnline) {
    FillPortalPart(configuration, definition.Get());
  }

  const auto second = TryAs<IServerObjectConfiguration2>(configuration);
  // The second interface is needed for Info. By this point the names, the description and the
  // server type's part have already been written.
  RETURN_HR_IF(E_FAIL, !second);
  ComPtr<IPropertySet> info;
  second->get_Info(info.Put());
  // Info is replaced, while Props was merged: names the configuration lacks disappear from Info.
  ReplaceDefinitionSet(definition.Get(), info.Get(), &ISVCConfigurationDefinition::get_Info,
                       &ISVCConfigurationDefinition::put_Info);
  ComPtr<IPropertySet> props;
  definition->get_Props(props.Put());
  // Makes sure the definition has a Props object even when the server type's part made none.
  if (!props) definition->put_Props(NewSet().Get());
  ComPtr<IPropertySet> properties;
  configuration->get_Properties(properties.Put());
  ReplaceDefinitionSet(definition.Get(), properties.Get(),
                       &ISVCConfigurationDefinition::get_ConfigurationProperties,
                       &ISVCConfigurationDefinition::put_ConfigurationProperties);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Fills a newly made configuration and hands it over only when that succeeded. Every failure after
// the argument check is reported as E_FAIL, so the original code is lost, and the output stays
// NULL.
HRESULT ConfigurationHelper::CreateSVCConfiguration(IServerObjectConfiguration* configuration,
                                                    LONG serverType,
                                                    ISVCConfiguration** outConfiguration) {
  RETURN_HR_IF(E_INVALIDARG, !configuration || !outConfiguration);
  *outConfiguration = nullptr;
  ComPtr<ISVCConfiguration> made;
  BqCreateInstance(CLSID_SVCConfiguration, made.Put());
  if (!made || FAILED(FillSVCConfiguration(configuration, serverType, made.Get()))) return E_FAIL;
  *outConfiguration = made.Detach();
  return S_OK;
}

// Each extension of the definition given its flag, info and properties (its type's defaults
// first when it has none, which changes the definition's own extension).
static void ApplyExtensions(IConfigurationHelper* helper, ISVCConfigurationDefinition* definition,
                            IServerObjectConfiguration* configuration, BSTR serviceName,
                            BSTR folder) {
  if (!definition || !configuration) return;
  const auto second = TryAs<IServerObjectConfiguration2>(configuration);
  if (!second) return;
  ComPtr<ISVCExtensions> extensions;
  definition->get_Extensions(extensions.Put());
  LONG count = 0;
  if (extensions) extensions->Count(&count);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<ISVCExtension> extension;
    extensions->Element(i, extension.Put());
    if (!extension) continue;
    VARIANT_BOOL enabled = VARIANT_FALSE;
    Bstr typeName;
    extension->get_Enabled(&enabled);
    extension->get_TypeName(typeName.Put());
    // The flag is set for each element of the collection, so when two share a type name, the later
    // one is applied last.
    second->SetExtensionEnabled(typeName.Get(), enabled);
    ComPtr<IPropertySet> info;
    extension->get_Info(info.Put());
    if (!info) info = NewSet();
    ComPtr<IPropertySet> infoCopy;
    // The configuration is given a set made by CopyPropertySetLowerFirst, not the definition's own
    // set.
    CopyPropertySetLowerFirst(info.Get(), infoCopy.Put());
    second->SetExtensionInfo(typeName.Get(), infoCopy.Get());
    ComPtr<IPropertySet> props;
    extension->get_Props(props.Put());
    if (!props) {
      // The values -1 and the NULL connection mean that no server kind, service type or connection
      // is passed on; only the extension's type, the service name and the folder are.
      helper->SetDefaultExtensionProperties(
          -1, -1, typeName.Get() ? typeName.Get() : InlineBstr(u"").Get(),
          serviceName ? serviceName : InlineBstr(u"").Get(), folder, nullptr, props.Put());
      // Stored in the definition's extension, so that the definition and the new configuration
      // carry the same defaults.
      extension->put_Props(props.Get());
    }
    ComPtr<IPropertySet> propsCopy;
    CopyPropertySetLowerFirst(props.Get(), propsCopy.Put());
    second->SetExtensionProperties(typeName.Get(), propsCopy.Get());
  }
}

// The pooling, state and framework settings of a definition's Props written to a new site
// configuration, isolation before instances per container (its setter resets them).
static void ApplyFullServerProps(IConfigurationHelper* helper, ISVCConfiguration* source,
                                 ISVCConfigurationDefinition* definition,
                                 IServerObjectConfiguration* configuration) {
  const auto site = TryAs<IServerObjectConfiguration5>(configuration);
  if (!site) return;
  Bstr cluster;
  Bstr description;
  definition->get_Cluster(cluster.Put());
  definition->get_Description(description.Put());
  ComPtr<IPropertySet> props;
  definition->get_Props(props.Put());
  IPropertySet* p = props.Get();
  // All values are read before the first setter runs. A missing or non-numeric text gives 0, and
  // that 0 is then set like any other number.
  const LONG minInstances = IntegerOf(p, u"MinInstances");
  const LONG maxInstances = IntegerOf(p, u"MaxInstances");
  const LONG waitTimeout = IntegerOf(p, u"WaitTimeout");
  const LONG idleTimeout = IntegerOf(p, u"IdleTimeout");
  const LONG usageTimeout = IntegerOf(p, u"UsageTimeout");
  const LONG startupTimeout = IntegerOf(p, u"StartupTimeout");
  const Bstr isolation = TextOf(p, u"Isolation");
  const LONG instancesPerContainer = IntegerOf(p, u"InstancesPerContainer");
  const LONG keepAlive = IntegerOf(p, u"keepAliveInterval");
  const Bstr start = TextOf(p, u"recycleStartTime");
  const Bstr interval = TextOf(p, u"recycleInterval");
  const Bstr state = TextOf(p, u"configuredState");
  const Bstr provider = TextOf(p, u"provider");
  const Bstr framework = TextOf(p, u"frameworkProperties");

  site->put_Description(description.Get());
  // An empty cluster falls back to "default".
  site->put_TargetCluster(cluster.Empty() ? InlineBstr(u"default").Get() : cluster.Get());
  site->put_MinInstances(minInstances);
  site->put_MaxInstances(maxInstances);
  site->put_WaitTimeout(waitTimeout);
  site->put_IdleTimeout(idleTimeout);
  site->put_UsageTimeout(usageTimeout);
  site->put_StartupTimeout(startupTimeout);
  // Only the stopped word, letter case ignored, makes startup manual; a missing or unknown state
  // therefore starts automatically.
  site->put_StartupType(platform::WideCompareNoCase(state.Get(), site_pooling::kStoppedWord) == 0
                            ? site_pooling::kStartManual
                            : site_pooling::kStartAutomatic);
  site->put_KeepAliveInterval(keepAlive);
  if (const auto meridon = TryAs<IMeridonServerObjectConfiguration>(configuration)) {
    ComPtr<IJsonObject> parsed;
    // Framework text that is empty or does not parse is passed over, and the configuration keeps
    // what it had.
    if (!framework.Empty() && SUCCEEDED(BqCreateInstance(CLSID_JsonObject, parsed.Put())) &&
        SUCCEEDED(parsed->Parse(framework.Get()))) {
      meridon->put_FrameworkProperties(parsed.Get());
    }
    if (!provider.Empty()) meridon->put_Provider(provider.Get());
  }
  // A recycle set is put only when there is a start or an interval, and it holds just the ones
  // that are not empty.
  if (!start.Empty() || !interval.Empty()) {
    const ComPtr<IPropertySet> recycle = NewSet();
    if (recycle) {
      if (!start.Empty()) SetText(recycle.Get(), u"Start", start.Get());
      if (!interval.Empty()) SetText(recycle.Get(), u"Interval", interval.Get());
      site->put_RecycleProperties(recycle.Get());
    }
  }
  // Low isolation must be named explicitly; other words, "any" and a missing text among them,
  // become high isolation.
  site->put_Isolation(platform::WideCompareNoCase(isolation.Get(), site_pooling::kLowWord) == 0
                          ? site_pooling::kLowIsolation
                          : site_pooling::kHighIsolation);
  site->put_InstancesPerContainer(instancesPerContainer);
  Bstr name;
  Bstr folder;
  source->get_Name(name.Put());
  source->get_ServiceFolder(folder.Put());
  // The short name and the folder are needed only to work out default properties for extensions
  // that have none.
  ApplyExtensions(helper, definition, configuration, name.Get(), folder.Get());
}

// Builds a configuration of the class that belongs to the server type and copies the definition
// into it. The object is handed over at the end, so a failure after the argument check leaves the
// output NULL and releases what was made.
HRESULT ConfigurationHelper::CreateServerObjectConfiguration(
    ISVCConfiguration* configuration, LONG serverType,
    IServerObjectConfiguration** outConfiguration) try {
  RETURN_HR_IF(E_FAIL, !configuration || !outConfiguration);
  *outConfiguration = nullptr;
  Bstr folder;
  Bstr shortName;
  Bstr typeName;
  configuration->get_ServiceFolder(folder.Put());
  configuration->get_Name(shortName.Put());
  configuration->get_TypeName(typeName.Put());
  // A missing short name is replaced by an empty one before joining.
  const Bstr name = JoinFolderAndName(folder, shortName.Get() ? shortName : Bstr(u""));
  ComPtr<ISVCConfigurationDefinition> definition;
  configuration->get_Definition(definition.Put());
  RETURN_HR_IF(E_FAIL, !definition);
  Bstr description;
  definition->get_Description(description.Put());

  const CLSID* clsid = ConfigurationClassOf(serverType);
  // A server type for which no configuration class is known ends here.
  RETURN_HR_IF(E_FAIL, !clsid);
  ComPtr<IServerObjectConfiguration> made;
  BqCreateInstance(*clsid, made.Put());
  RETURN_HR_IF(E_FAIL, !made);
  // Pooling values apply to the full server alone. ApplyFullServerProps applies the extensions
  // itself, while the portal branch calls ApplyExtensions directly; other types get no extensions.
  if (serverType == quorSVCServerType_FullServer) {
    ApplyFullServerProps(this, configuration, definition.Get(), made.Get());
  } else if (serverType == quorSVCServerType_LightweightOnline) {
    ApplyExtensions(this, definition.Get(), made.Get(), shortName.Get(), folder.Get());
  }
  made->put_Name(name.Get());
  made->put_TypeName(typeName.Get());
  // For a full server this sets the same description a second time; for the other types it is the
  // only place.
  made->put_Description(description.Get());
  // Without this interface, Info and the properties are not carried over, and the call still
  // succeeds.
  if (const auto second = TryAs<IServerObjectConfiguration2>(made.Get())) {
    ComPtr<IPropertySet> info;
    ComPtr<IPropertySet> properties;
    definition->get_Info(info.Put());
    definition->get_ConfigurationProperties(properties.Put());
    ComPtr<IPropertySet> infoCopy;
    ComPtr<IPropertySet> propertiesCopy;
    // Both sets are copied, so the definition's own sets are not the ones handed to the
    // configuration.
    CopyPropertySetLowerFirst(info.Get(), infoCopy.Put());
    CopyPropertySetLowerFirst(properties.Get(), propertiesCopy.Put());
    second->put_Info(infoCopy.Get());
    second->put_Properties(propertiesCopy.Get());
  }
  *outConfiguration = made.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
