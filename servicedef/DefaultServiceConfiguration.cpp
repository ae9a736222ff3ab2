// ManifestBuilder: the default configuration of a new service per service type and server kind:
// identity, configuration properties, service information and properties, extensions.
#include <iterator>
#include <string>
#include <utility>

#include "LTVClient/Clsids.h"
#include "LTVClient/admin/IServerObjectAdmin2.h"
#include "LTVClient/model/IEnumServerObjectExtensionType.h"
#include "LTVClient/model/IEnumServerObjectType.h"
#include "LTVClient/model/IServerObjectConfiguration5.h"
#include "LTVClient/model/IServerObjectExtensionType3.h"
#include "LTVClient/model/IServerObjectType.h"
#include "LTVClient/model/IServerObjectType4.h"
#include "LTVClient/servicedef/ISVCConfigurationDefinition.h"
#include "LTVClient/servicedef/ISVCExtension.h"
#include "LTVClient/servicedef/ISVCExtensions.h"
#include "LTVClient/vdpadmin/IVDPServerObjectConfiguration.h"
#include "connection/ConnectionProperties.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "model/SitePooling.h"
#include "platform/com/ComApi.h"
#include "platform/core/ServiceConstants.h"
#include "platform/crypto/Encrypt.h"
#include "platform/data/IWorkspaceNames.h"
#include "platform/http/SecretText.h"
#include "platform/http/ServiceUtilities.h"
#include "servicedef/DefinitionFiles.h"
#include "servicedef/ManifestBuilder.h"
#include "servicedef/PublishingTargetQueries.h"
#include "servicedef/WebCapabilities.h"

namespace ltv::detail {

namespace SC = platform::ServiceConstants;

// Builds the starting definition of a new service from its service type, its server kind and the
// headless flag. BuildConfigurationDefinition opens a type catalog in m_typeCatalog, lets
// CreateDefaultDefinition fill the configuration properties, Info and Props for the server kind,
// then adds extensions and releases the catalog. The info steps and the extension step read that
// member, so they work only while the build is running. Most steps make a fresh property set, fill
// it and put it into the definition last, so a step that fails early leaves its part unset. The
// results of these steps are dropped, and a definition can come back with parts missing.
static constexpr LONG kGeodataService = 1;
static constexpr LONG kGlobeService = 3;
static constexpr LONG kGeoprocessingService = 4;
static constexpr LONG kImageService = 5;
static constexpr LONG kSceneService = 10;
static constexpr LONG kSiteKind = 0;
static constexpr LONG kHostedPortalKind = 1;
static constexpr LONG kSpatialDataServerKind = 2;

// Per service type: the catalog name of its information and the name its extension types are
// asked for by; the two differ from the configuration's type name for some types.
struct ServiceTypeNames {
  // When NULL, SetFullServerInfo fails for the type and the definition keeps no Info from it.
  const char16_t* catalogName;  // NULL: the catalog holds no entry
  const char16_t* extensionTypesName;
};
// Indexed directly by service type, so the order of the entries is fixed: entry 1 is
// kGeodataService, 5 is kImageService and 10 is kSceneService. An entry put in the middle would
// shift the names of all types after it.
static constexpr ServiceTypeNames kServiceTypeNames[] = {
    {nullptr, u"GeoCodeServer"},         {u"GeoDataServer", u"GeoDataServer"},
    {nullptr, u"GeometryService"},       {u"GlobeServer", u"GlobeServer"},
    {u"GPServer", u"GPServer"},          {u"ImageServer", u"ImageServer"},
    {u"MapServer", u"MapServer"},        {nullptr, u"SearchServer"},
    {nullptr, u""},                      {u"TDServer", u"TaskDeskService"},
    {u"SceneServer", u"SceneService"},
};

// Bounds the table lookup: with 11 entries, types 0 to 10 give an entry, while -1 and 11 give
// NULL. Callers use the NULL to reject an unknown type.
static const ServiceTypeNames* NamesOf(LONG serviceType) {
  if (serviceType < 0 || serviceType >= static_cast<LONG>(std::size(kServiceTypeNames))) {
    return nullptr;
  }
  return &kServiceTypeNames[serviceType];
}

// Gives "" rather than NULL for an unknown type, so the result can go straight into a string. For
// type 9 it gives "TaskDeskService", not the catalog name "TDServer".
static const char16_t* ServiceTypeToTypeName(LONG serviceType) {
  const ServiceTypeNames* names = NamesOf(serviceType);
  return names ? names->extensionTypesName : u"";
}

static HRESULT NewPropertySet(ComPtr<IPropertySet>& outSet) {
  return BqCreateInstance(CLSID_PropertySet, outSet.Put());
}

static void SetText(IPropertySet* set, const char16_t* name, const char16_t* text) {
  set->SetProperty(InlineBstr(name).Get(), Variant::FromString(text));
}

static bool EndsWithNoCase(std::u16string_view text, std::u16string_view end) {
  // The length is compared first because the subtraction is unsigned: a text shorter than the
  // ending would wrap round to a huge offset and make substr throw.
  return text.size() >= end.size() && EqualNoCase(text.substr(text.size() - end.size()), end);
}

// Gives a configuration its identity: two separately generated GUID texts, one as ID and one as
// resource ID, an empty name and the type name of m_serviceType. The fields are written as they
// are made, so after a failure the object may be partly filled.
HRESULT ManifestBuilder::FillNewConfiguration(ISVCConfiguration* configuration) {
  RETURN_IF_NULL_ARG(configuration);
  Bstr id;
  RETURN_IF_FAILED(NewGuidText(false, id));
  configuration->put_ID(id.Get());
  configuration->put_Name(InlineBstr(u"").Get());
  const std::u16string typeName = platform::ServiceUtilities::ToString(m_serviceType);
  // A service type without a type name cannot be configured; by now the ID and the empty name have
  // already been written.
  RETURN_HR_IF(E_FAIL, typeName.empty());
  configuration->put_TypeName(Bstr(typeName).Get());
  Bstr resourceId;
  RETURN_IF_FAILED(NewGuidText(false, resourceId));
  configuration->put_ResourceID(resourceId.Get());
  return S_OK;
}

// Runs the whole build and hands the caller an owned definition. The output is set to NULL first
// and filled only at the end, so it stays NULL on every failure after the argument check.
HRESULT ManifestBuilder::BuildConfigurationDefinition(ISVCConfigurationDefinition** outDefinition) {
  RETURN_IF_NULL_ARG(outDefinition);
  *outDefinition = nullptr;
  // The catalog has to exist before CreateDefaultDefinition, because the info steps fail without
  // it.
  RETURN_IF_FAILED(BqCreateInstance(CLSID_MeridonDefaultServerTypes, m_typeCatalog.Put()));
  ComPtr<ISVCConfigurationDefinition> definition;
  if (const HRESULT hr = CreateDefaultDefinition(definition.Put()); FAILED(hr)) {
    // The catalog is released on this path as well, so that the builder does not hold on to it
    // after a failed build.
    m_typeCatalog.Reset();
    return hr;
  }
  // Globe and scene services and spatial data servers get no default extensions; the other
  // combinations go through AddDefaultExtensions, whose result is not checked, so a service can be
  // built without them.
  if (m_serviceType != kGlobeService && m_serviceType != kSceneService &&
      m_serverKind != kSpatialDataServerKind) {
    AddDefaultExtensions(definition.Get());
  }
  m_typeCatalog.Reset();
  if (!definition) return E_FAIL;
  *outDefinition = definition.Detach();
  return S_OK;
}

// Makes the definition and lets the server kind choose the pair of steps for Info and Props. Only
// a missing output pointer or a definition that cannot be created makes it fail.
HRESULT ManifestBuilder::CreateDefaultDefinition(ISVCConfigurationDefinition** outDefinition) {
  RETURN_HR_IF(E_INVALIDARG, !outDefinition);
  *outDefinition = nullptr;
  ComPtr<ISVCConfigurationDefinition> definition;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_SVCConfigurationDefinition, definition.Put()));
  definition->put_Cluster(InlineBstr(u"default").Get());
  // A step that fails leaves its part of the definition unset; the others still run.
  SetDefaultConfigurationProperties(definition.Get());
  switch (m_serverKind) {
    case kSiteKind:
      SetFullServerInfo(definition.Get());
      SetFullServerProps(definition.Get());
      break;
    case kSpatialDataServerKind:
      SetVDPInfo(definition.Get());
      SetVDPProps(definition.Get());
      break;
    case kHostedPortalKind:
      SetLightweightInfo(definition.Get());
      SetLightweightProps(definition.Get());
      break;
    // An unknown server kind keeps the cluster and the configuration properties but gets neither
    // Info nor Props.
    default:
      break;
  }
  *outDefinition = definition.Detach();
  return S_OK;
}

// Fills the configuration properties in three layers: the data source, then whatever the helper
// adds, then drawing and scale defaults. The set is put into the definition last, so an exception
// on the way leaves the definition without it.
HRESULT ManifestBuilder::SetDefaultConfigurationProperties(
    ISVCConfigurationDefinition* definition) try {
  RETURN_HR_IF(E_INVALIDARG, !definition);
  ComPtr<IPropertySet> properties;
  RETURN_IF_FAILED(NewPropertySet(properties));
  // A headless service gets neither a source nor the helper's defaults; only the scale limits
  // below can still apply to it.
  if (!m_headless) {
    const bool fromDocument =
        m_serviceType == kImageService || m_serviceType == kGeoprocessingService;
    // Only image and geoprocessing services point at the document itself; other types still get a
    // FilePath, with empty text.
    const std::u16string source = fromDocument ? m_documentPath : std::u16string();
    if (m_serviceType == kGeodataService) {
      // A geodata service takes its source from the workspace, on a hosted portal too, where the
      // other types get no FilePath at all.
      SetWorkspaceProperties(properties.Get());
    } else if (m_serverKind != kHostedPortalKind) {
      SetText(properties.Get(), u"FilePath", source.c_str());
    }
    // The helper is handed the set with the source already in it, and the drawing and scale values
    // are written after it has run.
    if (m_helper) {
      m_helper->SetDefaultServiceProperties(m_serverKind, m_serviceType, m_admin.Get(),
                                            m_sourceObject.Get(), m_connectionName.Get(),
                                            properties.Get());
    }
  }
  if (m_serviceType != kGeoprocessingService) {
    if (m_serverKind != kSpatialDataServerKind && !m_headless && m_serviceType != kImageService) {
      // "Best" needs both conditions: the hosted portal kind and a connection that IsPortal does
      // not recognise as a portal. With the site kind, or with a portal connection, the value is
      // "None".
      const bool best = m_serverKind == kHostedPortalKind &&
                        !ServiceUtilities::IsPortal(m_connectionName.Get());
      SetText(properties.Get(), SC::c_antialiasingMode, best ? u"Best" : u"None");
      SetText(properties.Get(), SC::c_textAntialiasingMode, u"Force");
    }
    // The scale limits are stored as doubles, unlike the text values around them. Geoprocessing
    // services do not get them.
    properties->SetProperty(InlineBstr(u"minScale").Get(), Variant::FromDouble(0.0));
    properties->SetProperty(InlineBstr(u"maxScale").Get(), Variant::FromDouble(0.0));
  }
  return definition->put_ConfigurationProperties(properties.Get());
} catch (...) {
  return HresultFromCaughtException();
}

// The connection string of an enterprise geodatabase's connection file, through the workspace
// factory a host registers. A clear password the file holds is encrypted before the factory
// writes the text, and a text that still carries one loses its credentials: a manifest never
// holds a clear password.
static HRESULT ConnectionStringOfFile(const std::u16string& path, Bstr& outText) {
  // The output is emptied first, so a failure at any later step leaves no text behind.
  outText = Bstr();
  CLSID clsid{};
  RETURN_IF_FAILED(CLSIDFromProgID(kDatabaseWorkspaceFactoryProgId, &clsid));
  ComPtr<IWorkspaceFactory> factory;
  RETURN_IF_FAILED(BqCreateInstance(clsid, factory.Put()));
  RETURN_HR_IF(E_FAIL, !factory);
  ComPtr<IPropertySet> properties;
  RETURN_IF_FAILED(
      factory->ReadConnectionPropertiesFromFile(Bstr(path).Get(), properties.Put()));
  RETURN_HR_IF(E_FAIL, !properties);
  Variant password;
  // Only a password held as text is encrypted; a missing one, or one of another type, goes on to
  // the factory unchanged.
  if (ReadProperty(properties.Get(), connection_keys::kPassword, password) &&
      password.vt == VT_BSTR) {
    Variant encrypted;
    const HRESULT hr = platform::Encrypt().EncryptString(password.bstrVal, encrypted.Put());
    // The clear copy is wiped before the result is looked at, so it is gone when encryption fails
    // too.
    WipeVariantText(password);
    // Stopping here keeps a set with an unencrypted password from reaching the converter below.
    RETURN_IF_FAILED(hr);
    RETURN_IF_FAILED(WriteProperty(properties.Get(), connection_keys::kPassword, encrypted));
  }
  ComPtr<IDatabaseWorkspaceFactory> converter;
  RETURN_IF_FAILED(factory.As<IDatabaseWorkspaceFactory>(converter.Put()));
  Bstr text;
  RETURN_IF_FAILED(converter->PropertySetToConnectionString(properties.Get(), text.Put()));
  const std::u16string safe = WithoutClearPassword(text.View());
  // The factory's text is wiped once its cleaned copy exists. The size is in bytes: 10 characters
  // of two bytes each are 20 bytes.
  if (text.Get()) platform::WipeBytes(text.Get(), text.Length() * sizeof(OLECHAR));
  outText = Bstr(safe);
  return S_OK;
}

// Chooses the source property by the document's extension, letter case ignored: a .zrb file is
// turned into a ConnectionString, a .gdb or .mdb path goes in as FilePath. For other extensions it
// adds nothing and still returns S_OK.
HRESULT ManifestBuilder::SetWorkspaceProperties(IPropertySet* properties) try {
  RETURN_HR_IF(E_INVALIDARG, !properties);
  const std::u16string& path = m_documentPath;
  // Five characters are the least that can hold a name and one of the extensions below, as in
  // "a.gdb".
  RETURN_HR_IF(E_FAIL, path.size() < 5);
  if (EndsWithNoCase(path, u".zrb")) {
    Bstr text;
    RETURN_IF_FAILED(ConnectionStringOfFile(path, text));
    properties->SetProperty(InlineBstr(u"ConnectionString").Get(),
                            Variant::FromString(text.Get() ? text.Get() : u""));
  } else if (EndsWithNoCase(path, u".gdb") || EndsWithNoCase(path, u".mdb")) {
    SetText(properties, u"FilePath", path.c_str());
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Finds the catalog type that carries the table's catalog name and builds Info from that type's
// own information. Info is put only after a match, so a type absent from the catalog leaves it
// unset, "WebEnabled" included.
HRESULT ManifestBuilder::SetFullServerInfo(ISVCConfigurationDefinition* definition) {
  RETURN_HR_IF(E_INVALIDARG, !definition);
  const ServiceTypeNames* names = NamesOf(m_serviceType);
  RETURN_HR_IF(E_INVALIDARG, !names);
  RETURN_HR_IF(E_FAIL, !m_typeCatalog);
  ComPtr<IPropertySet> info;
  RETURN_IF_FAILED(NewPropertySet(info));
  // The flag is stored as the text "true" or "false", not as a Boolean.
  SetText(info.Get(), u"WebEnabled", m_headless ? u"false" : u"true");
  ComPtr<IEnumServerObjectType> types;
  RETURN_IF_FAILED(m_typeCatalog->GetServerObjectTypes(types.Put()));
  // Types such as 0, 2 and 7 have no catalog name and stop here.
  RETURN_HR_IF(E_FAIL, !types || !names->catalogName);
  types->Reset();
  for (ComPtr<IServerObjectType> type; types->Next(type.Put()) == S_OK && type;) {
    Bstr name;
    type->get_Name(name.Put());
    if (!EqualNoCase(name.View(), names->catalogName)) continue;
    if (m_headless) {
      // A headless service states an empty capability list instead of taking the default of its
      // type.
      SetText(info.Get(), u"WebCapabilities", u"");
    } else if (const auto withInfo = type.TryAs<IServerObjectType4>()) {
      ComPtr<IPropertySet> typeInfo;
      Variant capabilities;
      if (SUCCEEDED(withInfo->get_Info(typeInfo.Put())) && typeInfo &&
          SUCCEEDED(typeInfo->GetProperty(InlineBstr(u"DefaultWebCapabilities").Get(),
                                          capabilities.Put()))) {
        // The value is copied as it is, whatever its variant type. When the type offers no
        // default, the property is left out and Info is still put.
        info->SetProperty(InlineBstr(u"WebCapabilities").Get(), capabilities);
      }
    }
    return definition->put_Info(info.Get());
  }
  return E_FAIL;
}

// Takes the pooling defaults from a freshly created server object configuration instead of
// repeating numbers here, and writes them as text. The recycle values are added when that
// configuration has them.
HRESULT ManifestBuilder::SetFullServerProps(ISVCConfigurationDefinition* definition) try {
  RETURN_HR_IF(E_INVALIDARG, !definition);
  ComPtr<IPropertySet> props;
  RETURN_IF_FAILED(NewPropertySet(props));
  ComPtr<IServerObjectConfiguration5> defaults;
  RETURN_HR_IF(E_FAIL, FAILED(BqCreateInstance(CLSID_MeridonServerObjectConfiguration,
                                               defaults.Put())) ||
                           !defaults);
  using Getter = HRESULT (IServerObjectConfiguration5::*)(LONG*);
  // Reads one number through a pointer to its getter and stores it as decimal text, so 2 becomes
  // "2". The getter's result is ignored; value starts at 0, so a getter that writes nothing gives
  // "0".
  const auto number = [&](const char16_t* key, Getter getter) {
    LONG value = 0;
    (defaults.Get()->*getter)(&value);
    SetText(props.Get(), key, platform::FormatWide(u"%d", value).c_str());
  };
  SetText(props.Get(), u"IsRunning", u"false");
  number(u"MinInstances", &IServerObjectConfiguration5::get_MinInstances);
  number(u"MaxInstances", &IServerObjectConfiguration5::get_MaxInstances);
  number(u"InstancesPerContainer", &IServerObjectConfiguration5::get_InstancesPerContainer);
  number(u"WaitTimeout", &IServerObjectConfiguration5::get_WaitTimeout);
  number(u"IdleTimeout", &IServerObjectConfiguration5::get_IdleTimeout);
  number(u"UsageTimeout", &IServerObjectConfiguration5::get_UsageTimeout);
  number(u"CleanupTimeout", &IServerObjectConfiguration5::get_CleanupTimeout);
  number(u"keepAliveInterval", &IServerObjectConfiguration5::get_KeepAliveInterval);
  number(u"StartupTimeout", &IServerObjectConfiguration5::get_StartupTimeout);
  // Starts at high isolation, so a getter that writes nothing yields the high word.
  LONG isolation = site_pooling::kHighIsolation;
  defaults->get_Isolation(&isolation);
  // Low isolation and the value 2 have words of their own; every other value falls back to the
  // high word.
  SetText(props.Get(), u"Isolation",
          isolation == site_pooling::kLowIsolation ? site_pooling::kLowWord
          : isolation == 2                         ? u"any"
                                                   : site_pooling::kHighWord);
  LONG startup = site_pooling::kStartAutomatic;
  defaults->get_StartupType(&startup);
  // Only manual startup gives the stopped word; any other startup type counts as started.
  SetText(props.Get(), u"configuredState",
          platform::FormatWide(u"%s", startup == site_pooling::kStartManual
                                          ? site_pooling::kStoppedWord
                                          : site_pooling::kStartedWord)
              .c_str());
  SetText(props.Get(), u"recycleStartTime", u"");
  SetText(props.Get(), u"recycleInterval", u"");
  ComPtr<IPropertySet> recycle;
  if (SUCCEEDED(defaults->get_RecycleProperties(recycle.Put())) && recycle) {
    for (const auto& [from, to] : {std::pair{u"Start", u"RecycleStartTime"},
                                   std::pair{u"Interval", u"RecycleInterval"}}) {
      Variant value;
      // A recycle value is copied only when it is text; a missing one or one of another type is
      // passed over.
      if (SUCCEEDED(recycle->GetProperty(InlineBstr(from).Get(), value.Put())) &&
          value.vt == VT_BSTR) {
        props->SetProperty(InlineBstr(to).Get(), value);
      }
    }
  }
  return definition->put_Props(props.Get());
} catch (...) {
  return HresultFromCaughtException();
}

// Uses fixed values: "Scene" for type 10, "Map" for the others. The catalog and the table entry
// are only checked for being there, not read, so without a catalog this step fails like the other
// info steps.
HRESULT ManifestBuilder::SetLightweightInfo(ISVCConfigurationDefinition* definition) {
  RETURN_HR_IF(E_INVALIDARG, !definition);
  RETURN_HR_IF(E_FAIL, !m_typeCatalog);
  RETURN_HR_IF(E_INVALIDARG, !NamesOf(m_serviceType));
  ComPtr<IPropertySet> info;
  RETURN_IF_FAILED(NewPropertySet(info));
  SetText(info.Get(), u"WebCapabilities", m_serviceType == kSceneService ? u"Scene" : u"Map");
  SetText(info.Get(), u"WebEnabled", u"true");
  return definition->put_Info(info.Get());
}

// Puts an empty set, so that the definition has a Props object even though a hosted portal has no
// default values in it.
HRESULT ManifestBuilder::SetLightweightProps(ISVCConfigurationDefinition* definition) {
  RETURN_HR_IF(E_INVALIDARG, !definition);
  ComPtr<IPropertySet> props;
  RETURN_IF_FAILED(NewPropertySet(props));
  return definition->put_Props(props.Get());
}

// The first extension type of `types` named `name` (letter case ignored), or NULL.
static ComPtr<IServerObjectExtensionType> FindExtensionType(IEnumServerObjectExtensionType* types,
                                                            const char16_t* name) {
  // Starts the enumeration afresh, so the result does not depend on how far it was read before.
  types->Reset();
  for (ComPtr<IServerObjectExtensionType> type; types->Next(type.Put()) == S_OK && type;) {
    Bstr typeName;
    type->get_Name(typeName.Put());
    if (EqualNoCase(typeName.View(), name)) return type;
  }
  return {};
}

// Describes the service by the FeatureServer extension type that the catalog lists for
// "MapServer", whatever m_serviceType is. Without that extension type the step fails and Info
// stays unset.
HRESULT ManifestBuilder::SetVDPInfo(ISVCConfigurationDefinition* definition) try {
  RETURN_HR_IF(E_INVALIDARG, !definition);
  RETURN_HR_IF(E_FAIL, !m_typeCatalog);
  ComPtr<IEnumServerObjectExtensionType> types;
  RETURN_IF_FAILED(m_typeCatalog->GetExtensionTypes(InlineBstr(u"MapServer").Get(), types.Put()));
  RETURN_HR_IF(E_FAIL, !types);
  const ComPtr<IServerObjectExtensionType> featureServer =
      FindExtensionType(types.Get(), u"FeatureServer");
  RETURN_HR_IF(E_FAIL, !featureServer);
  ComPtr<IPropertySet> info;
  RETURN_IF_FAILED(NewPropertySet(info));
  ComPtr<IPropertySet> typeInfo;
  if (const auto withInfo = featureServer.TryAs<IServerObjectExtensionType3>()) {
    withInfo->get_Info(typeInfo.Put());
  }
  // An extension type without readable information still gets an Info put below, but an empty one,
  // without "WebEnabled".
  if (typeInfo) {
    platform::String capabilities;
    ReadTextProperty(typeInfo.Get(), u"DefaultWebCapabilities", capabilities);
    std::u16string list(capabilities);
    // The list is edited in place, which is why the text was first copied into a string of its
    // own.
    RemoveCapability(u"Uploads", list);
    SetText(info.Get(), u"WebCapabilities", list.c_str());
    SetText(info.Get(), u"WebEnabled", u"true");
  }
  return definition->put_Info(info.Get());
} catch (...) {
  return HresultFromCaughtException();
}

// Copies two defaults from a new configuration object. The record limit is stored as a 32-bit
// integer, the geometry flag as the text "true" or "false".
HRESULT ManifestBuilder::SetVDPProps(ISVCConfigurationDefinition* definition) {
  RETURN_HR_IF(E_INVALIDARG, !definition);
  ComPtr<IPropertySet> props;
  RETURN_IF_FAILED(NewPropertySet(props));
  ComPtr<IVDPServerObjectConfiguration> defaults;
  RETURN_HR_IF(E_FAIL,
               FAILED(BqCreateInstance(CLSID_VDPServerObjectConfiguration, defaults.Put())) ||
                   !defaults);
  LONG maxRecords = 0;
  defaults->get_MaxRecordCount(&maxRecords);
  props->SetProperty(InlineBstr(SC::c_maxRecordCount).Get(), Variant::FromInt32(maxRecords));
  VARIANT_BOOL allow = VARIANT_FALSE;
  defaults->get_AllowGeometryUpdates(&allow);
  // VARIANT_TRUE is -1, so the flag is compared with VARIANT_FALSE and not with 1.
  SetText(props.Get(), SC::c_fs_allowGeometryUpdates,
          allow != VARIANT_FALSE ? u"true" : u"false");
  return definition->put_Props(props.Get());
}

// Goes through the extension types known for the service type and adds an entry for each suitable
// one.
HRESULT ManifestBuilder::AddDefaultExtensions(ISVCConfigurationDefinition* definition) {
  RETURN_HR_IF(E_INVALIDARG, !definition || !NamesOf(m_serviceType));
  const InlineBstr name(ServiceTypeToTypeName(m_serviceType));
  ComPtr<IEnumServerObjectExtensionType> types;
  // The connected server is asked first, as it can tell which types it offers. The catalog is used
  // only when the server lacks this interface, not when its call fails.
  if (const auto admin = m_admin.TryAs<IServerObjectAdmin2>()) {
    admin->GetExtensionTypes(name.Get(), types.Put());
  } else if (m_typeCatalog) {
    m_typeCatalog->GetExtensionTypes(name.Get(), types.Put());
  }
  RETURN_HR_IF(E_FAIL, !types);
  types->Reset();
  for (ComPtr<IServerObjectExtensionType> type; types->Next(type.Put()) == S_OK && type;) {
    // The result is ignored, so one extension type that cannot be added does not keep the others
    // out.
    AddDefaultExtension(type.Get(), definition);
  }
  return S_OK;
}

// Turns one extension type into a definition entry with its flag, Info and Props. The entry joins
// the collection in the last step, so a failure before that adds nothing.
HRESULT ManifestBuilder::AddDefaultExtension(IServerObjectExtensionType* extensionType,
                                             ISVCConfigurationDefinition* definition) {
  const auto type = TryAs<IServerObjectExtensionType3>(extensionType);
  RETURN_HR_IF(E_FAIL, !type || !definition);
  Bstr name;
  type->get_Name(name.Put());
  const bool featureServer = EqualNoCase(name.View(), u"FeatureServer");
  const bool featuresOnly = m_serverKind == kHostedPortalKind || m_headless;
  // On a hosted portal or for a headless service, extensions other than FeatureServer are passed
  // over; that counts as success.
  if (featuresOnly && !featureServer) return S_OK;
  ComPtr<ISVCExtension> extension;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_SVCExtension, extension.Put()));
  extension->put_TypeName(name.Get());
  // Headless services have FeatureServer switched on. Otherwise KmlServer alone is on, so
  // FeatureServer on a hosted portal is added but disabled.
  const bool enabled = m_headless ? featureServer : EqualNoCase(name.View(), u"KmlServer");
  extension->put_Enabled(enabled ? VARIANT_TRUE : VARIANT_FALSE);
  ComPtr<IPropertySet> info;
  RETURN_IF_FAILED(NewPropertySet(info));
  SetText(info.Get(), u"WebEnabled", u"true");
  // These services get a fixed list, which is read-only for a headless one; other extensions take
  // the default of their type, if it has a value.
  if (featureServer && featuresOnly) {
    SetText(info.Get(), u"WebCapabilities",
            m_headless ? u"Query" : u"Query,Create,Update,Delete");
  } else {
    ComPtr<IPropertySet> typeInfo;
    Variant capabilities;
    if (SUCCEEDED(type->get_Info(typeInfo.Put())) && typeInfo &&
        SUCCEEDED(typeInfo->GetProperty(InlineBstr(u"DefaultWebCapabilities").Get(),
                                        capabilities.Put())) &&
        capabilities.vt != VT_EMPTY) {
      info->SetProperty(InlineBstr(u"WebCapabilities").Get(), capabilities);
    }
  }
  extension->put_Info(info.Get());
  ComPtr<IPropertySet> props;
  type->get_Properties(props.Put());
  LONG count = 0;
  // The type's own properties win when there is at least one. An absent, unreadable or empty set
  // is dropped and the helper is asked instead; without a helper, Props is put as NULL.
  if (!props || FAILED(props->get_Count(&count)) || count < 1) {
    props.Reset();
    if (m_helper) {
      m_helper->SetDefaultExtensionProperties(m_serverKind, m_serviceType, name.Get(),
                                              Bstr(m_serviceName).Get(), Bstr(m_folderName).Get(),
                                              m_connectionName.Get(), props.Put());
    }
  }
  extension->put_Props(props.Get());
  ComPtr<ISVCExtensions> extensions;
  RETURN_IF_FAILED(definition->get_Extensions(extensions.Put()));
  RETURN_HR_IF(E_FAIL, !extensions);
  return extensions->Add(extension.Get());
}

}  // namespace ltv::detail
