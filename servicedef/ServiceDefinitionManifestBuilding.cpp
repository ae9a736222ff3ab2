// ServiceDefinitionIO: CreateManifest, building a new draft manifest for publishing.
#include <utility>

#include "LTVClient/connection/ILTVServerConnectionAdmin.h"
#include "LTVClient/connection/ILTVServerConnectionImpl.h"
#include "LTVClient/connection/ILTVServerConnectionName3.h"
#include "LTVClient/frame/IName.h"
#include "LTVClient/servicedef/IDataStoreHelper.h"
#include "LTVClient/servicedef/ISVCConfigurations.h"
#include "LTVClient/servicedef/ISVCResource.h"
#include "LTVClient/servicedef/ISVCResources.h"
#include "LTVClient/servicedef/ISVCServerItem.h"
#include "connection/ConnectionProperties.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/core/FileSystemPath.h"
#include "platform/core/ServiceConstants.h"
#include "platform/kernel/FileApi.h"
#include "servicedef/DefinitionFiles.h"
#include "servicedef/ManifestBuilder.h"
#include "servicedef/ManifestServiceQueries.h"
#include "servicedef/PublishingTargetQueries.h"
#include "servicedef/ServiceDefinitionIO.h"
#include "servicedef/ServiceDefinitionTexts.h"

namespace ltv {

namespace SC = platform::ServiceConstants;

// The installation's default tiling scheme, below its "TilingSchemes" folder.
static constexpr const char16_t* kDefaultTilingScheme = u"Lintra_Hub_Bing_Maps_Google_Maps.xml";

// CreateManifest makes drafts, so SetManifestBasics writes this state whatever the request says.
static constexpr LONG kDraftState = 1;
// The next two are the values written to the manifest's Type. They are a separate numbering from
// the definitionType argument, where 1 does not mean a replacement.
static constexpr LONG kReplacementDefinition = 1;
static constexpr LONG kNewDefinition = 0;
// This and kAlwaysReplace are values of the definitionType argument. SetDefinitionType takes any
// other value, 1 for instance, as a new definition.
static constexpr LONG kAskTheServer = 0;
static constexpr LONG kAlwaysReplace = 2;
static constexpr LONG kSceneService = 10;
// This and kSiteKind are compared with m_serverKind, so they use the manifest's numbering and not
// that of a connection's SERVERTYPE, where the same kinds are 3 and 1.
static constexpr LONG kHostedPortalKind = 1;
static constexpr LONG kSiteKind = 0;

ServiceDefinitionIO::~ServiceDefinitionIO() = default;

// Checks the arguments and leaves the work to ManifestBuilder::Build. S_OK promises a manifest,
// not a complete one, because the builder's single steps may fail without failing the call.
HRESULT ServiceDefinitionIO::CreateManifest(BSTR documentPath, BSTR onPremisePath, BSTR serviceName,
                                            BSTR folderName, IUnknown* connectionName,
                                            LONG serverType, LONG serviceType,
                                            IUnknown* sourceObject, VARIANT_BOOL byValue,
                                            LONG definitionType, ISVCManifest** outManifest) {
  if (!outManifest) return Fail(E_POINTER, sdtext::kNoManifestOut);
  *outManifest = nullptr;
  // The strings are tested for null, not for length. One of the last three is enough: no
  // connection name and serverType -1 still pass when serviceType is 3.
  if (!documentPath || !onPremisePath || !serviceName ||
      (!connectionName && serverType == -1 && serviceType == -1)) {
    return Fail(E_INVALIDARG, sdtext::kManifestArguments);
  }
  // The values are matched by position, so their order has to follow the members of
  // ManifestRequest.
  const detail::ManifestRequest request{documentPath,   onPremisePath, serviceName, folderName,
                                        connectionName, serverType,    serviceType, sourceObject,
                                        byValue,        definitionType};
  const HRESULT hr = m_builder->Build(request, m_configurationHelper.Get(), outManifest);
  if (FAILED(hr)) return Fail(hr, sdtext::kManifestNotCreated);
  return hr;
}

namespace detail {

// The manifest's server kind of a connection's SERVERTYPE.
static LONG ServerTypeToSVCServerType(LONG serverType) {
  // The two numberings agree only at 2, so a raw SERVERTYPE must not be stored in m_serverKind:
  // SERVERTYPE 3 becomes 1, which is kHostedPortalKind, and 1 becomes 0, which is kSiteKind. The
  // result -1 stands for an unknown kind.
  switch (serverType) {
    case 0:
      return 3;
    case 1:
      return 0;
    case 2:
      return 2;
    case 3:
      return 1;
    default:
      return -1;
  }
}

// Gives a fresh GUID as text, with or without its braces; outText stays empty on failure.
HRESULT NewGuidText(bool withBraces, Bstr& outText) {
  outText = Bstr();
  GUID guid{};
  RETURN_IF_FAILED(CoCreateGuid(&guid));
  OLECHAR buffer[40] = {};
  // The returned length counts the terminating null: 38 characters with braces plus 1 is 39.
  // Without braces the text starts at index 1 and has 36 characters.
  if (StringFromGUID2(guid, buffer, 40) != 39) return E_FAIL;
  outText = withBraces ? Bstr(std::u16string_view(buffer, 38))
                       : Bstr(std::u16string_view(buffer + 1, 36));
  return S_OK;
}

// The machine name a data-store helper gives; false when there is no helper or no name.
static bool MachineName(Bstr& outName) {
  ComPtr<IDataStoreHelper> helper;
  if (FAILED(BqCreateInstance(CLSID_DataStoreHelper, helper.Put())) || !helper) return false;
  return SUCCEEDED(helper->get_MachineName(outName.Put())) && !outName.Empty();
}

static Variant BoolValue(bool value) { return Variant::FromBool(value); }

// Brings the builder back to its state between requests, with -1 for an unset server kind or
// service type. A new member that holds request data belongs here too, or it would carry over into
// the next manifest.
void ManifestBuilder::Reset() {
  m_serverKind = -1;
  m_serviceType = -1;
  m_documentPath.clear();
  m_serviceName.clear();
  m_folderName.clear();
  m_headless = false;
  m_connectionNameObject.Reset();
  m_connectionName.Reset();
  m_configuration.Reset();
  m_typeCatalog.Reset();
  m_helper = nullptr;
  m_connection.Reset();
  m_admin.Reset();
  m_sourceObject.Reset();
}

// Copies the request into members, opens the connection, then fills a new manifest step by step
// from those members. The call fails when the manifest object cannot be created or an exception is
// caught; what the steps return is not looked at. *outManifest is written just before success, so
// the caller has to clear it beforehand.
HRESULT ManifestBuilder::Build(const ManifestRequest& request, IConfigurationHelper* helper,
                               ISVCManifest** outManifest) try {
  // The destructor runs on every way out, exceptions included, so the connection, its admin object
  // and the source object are not held after the call.
  struct ResetAtEnd {
    ManifestBuilder& builder;
    ~ResetAtEnd() { builder.Reset(); }
  } resetAtEnd{*this};
  Reset();
  m_helper = helper;
  m_serviceType = request.serviceType;
  // Taken as it is, already in the manifest's numbering. OpenConnectionName replaces it when there
  // is a connection name, even by -1.
  m_serverKind = request.serverKind;
  m_documentPath = Bstr(request.documentPath).View();
  m_sourceObject = ComPtr<IUnknown>(request.sourceObject);
  m_connectionNameObject = ComPtr<IUnknown>(request.connectionName);
  m_connectionName = TryAs<ILTVServerConnectionName>(request.connectionName);
  m_serviceName = Bstr(request.serviceName).View();
  if (request.folderName) m_folderName = Bstr(request.folderName).View();
  // Has to come before the headless test, which needs m_admin, and before the steps below that
  // read m_serverKind.
  if (m_connectionNameObject) OpenConnectionName();
  m_headless = ServiceUtilities::IsHeadlessFeatureService(m_serviceType, nullptr, m_admin.Get());

  ComPtr<ISVCManifest> manifest;
  if (FAILED(BqCreateInstance(CLSID_SVCManifest, manifest.Put())) || !manifest) return E_FAIL;
  // Each step fills what it can; the manifest is handed out as far as it was filled.
  SetManifestBasics(manifest.Get(), request.byValue);
  SetManifestIdentity(manifest.Get(), request.onPremisePath);
  // The ID links the configuration to the main resource. It stays empty when the resource could
  // not be added, and then AddServiceConfiguration adds nothing.
  Bstr resourceId;
  AddMainResource(manifest.Get(), resourceId);
  AddServiceConfiguration(manifest.Get(), resourceId);
  // Kind 1 gets the tiling scheme in every case, kind 0 unless the service is headless, and other
  // kinds get none.
  if (m_serverKind == kHostedPortalKind || (m_serverKind == kSiteKind && !m_headless)) {
    SetTilingScheme(manifest.Get());
  }
  // Runs after AddServiceConfiguration because, for a scene service, it changes the configuration
  // already in the manifest.
  SetDefinitionType(manifest.Get(), request.definitionType);
  *outManifest = manifest.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Sets m_connection, m_admin and m_serverKind from the connection name. Each of the two objects
// stays null when the opened object does not offer it.
void ManifestBuilder::OpenConnectionName() {
  if (const auto name = m_connectionNameObject.TryAs<IName>()) {
    ComPtr<IUnknown> opened;
    // A name that cannot be opened leaves no connection; its server kind still counts.
    if (SUCCEEDED(name->Open(opened.Put())) && opened) {
      m_connection = opened.TryAs<ILTVServerConnection>();
      if (const auto admin = opened.TryAs<ILTVServerConnectionAdmin>()) {
        if (FAILED(admin->get_ServerObjectAdmin(m_admin.Put()))) m_admin.Reset();
      }
    }
  }
  // The server type is asked of the name itself, not of the opened connection, so it is known even
  // when opening failed.
  const auto typed = m_connectionNameObject.TryAs<ILTVServerConnectionName3>();
  LONG serverType = -1;
  if (!typed || FAILED(typed->get_ServerType(&serverType))) serverType = -1;
  m_serverKind = ServerTypeToSVCServerType(serverType);
}

// Writes the settings that depend on the connection and the server kind. Without a service type it
// writes nothing and returns false.
bool ManifestBuilder::SetManifestBasics(ISVCManifest* manifest, VARIANT_BOOL byValue) {
  if (!manifest || m_serviceType == -1) return false;
  manifest->put_ServerType(m_serverKind);
  // The argument is the fallback: a boolean kByValue property of the connection overrides it. With
  // byValue true and the property false, copied ends up false and ByReference is set to true.
  bool copied = byValue != VARIANT_FALSE;
  if (const auto impl = m_connection.TryAs<ILTVServerConnectionImpl>()) {
    ComPtr<IPropertySet> properties;
    Variant value;
    if (SUCCEEDED(impl->get_ConnectionProperties(properties.Put())) &&
        ReadProperty(properties.Get(), connection_keys::kByValue, value) && value.vt == VT_BOOL) {
      copied = value.boolVal != VARIANT_FALSE;
    }
  }
  manifest->put_ByReference(copied ? VARIANT_FALSE : VARIANT_TRUE);
  manifest->put_State(kDraftState);
  manifest->put_KeepExistingData(VARIANT_FALSE);
  manifest->put_KeepExistingMapCache(VARIANT_FALSE);
  ComPtr<IPropertySet> staging;
  if (SUCCEEDED(manifest->get_StagingSettings(staging.Put())) && staging) {
    const bool portalMatch =
        ServiceUtilities::IsFederatedServer(m_connectionName.Get()) &&
        ServiceUtilities::FederatedServerMatchesPortal(m_connectionName.Get(), false);
    // The user is compared only after the portal matched, so userMatch is never true while
    // portalMatch is false.
    const bool userMatch =
        portalMatch && ServiceUtilities::FederatedUserMatchesPortal(m_connectionName.Get());
    // Kind 1 packages under "my content" without any match; other kinds need both matches. For
    // kind 0 with a matching portal but another user, c_packageUnderMyContent is false and
    // c_federatedServerMatchesPortal true.
    const std::pair<const char16_t*, bool> settings[] = {
        {SC::c_packageUnderMyContent,
         m_serverKind == kHostedPortalKind || (portalMatch && userMatch)},
        {SC::c_packageIsPublic, false},
        {SC::c_packageShareGroups, false},
        {SC::c_packageGroupIDs, false},
        {SC::c_federatedServerMatchesPortal, portalMatch},
        {SC::c_federatedUserMatchesPortal, userMatch},
    };
    for (const auto& [key, value] : settings) {
      staging->SetProperty(InlineBstr(key).Get(), BoolValue(value));
    }
  }
  Bstr machine;
  if (MachineName(machine)) manifest->put_ClientHostName(machine.Get());
  return true;
}

// Gives the manifest its own new ID, apart from that of its main resource. Its on-premise path is
// the caller's, while the resource takes the document path.
bool ManifestBuilder::SetManifestIdentity(ISVCManifest* manifest, BSTR onPremisePath) {
  const auto item = TryAs<ISVCServerItem>(manifest);
  Bstr id;
  if (!item || FAILED(NewGuidText(true, id))) return false;
  item->put_ID(id.Get());
  item->put_OnPremisePath(onPremisePath);
  item->put_Name(Bstr(m_serviceName).Get());
  return true;
}

bool ManifestBuilder::AddMainResource(ISVCManifest* manifest, Bstr& outResourceId) {
  outResourceId = Bstr();
  ComPtr<ISVCResource> resource;
  if (!manifest || FAILED(BqCreateInstance(CLSID_SVCResource, resource.Put())) || !resource) {
    return false;
  }
  const auto item = resource.TryAs<ISVCServerItem>();
  Bstr id;
  if (!item || FAILED(NewGuidText(true, id))) return false;
  item->put_ID(id.Get());
  item->put_OnPremisePath(Bstr(m_documentPath).Get());
  // These service types name the resource after the document's file; for the others no name is
  // put.
  switch (m_serviceType) {
    case 3:
    case 4:
    case 5:
    case 6:
    case kSceneService:
      item->put_Name(Bstr(platform::FileSystemPath(m_documentPath.c_str()).GetFile()).Get());
      break;
    default:
      break;
  }
  if (!m_documentPath.empty()) {
    Bstr host;
    if (GetLocalHostForPath(m_documentPath, host) && !host.Empty()) {
      resource->put_ClientName(host.Get());
    }
  }
  ComPtr<ISVCResources> resources;
  if (FAILED(manifest->get_Resources(resources.Put())) || !resources ||
      FAILED(resources->Add(resource.Get()))) {
    return false;
  }
  // Handed over last, so a caller never sees the ID of a resource that is not in the manifest.
  outResourceId = std::move(id);
  return true;
}

// Returns false for a UNC path such as \\server\share\a.xml, whose host need not be this machine.
// For other paths it returns true even when no machine name was found, so callers must also test
// outHostName for being empty.
bool ManifestBuilder::GetLocalHostForPath(const std::u16string& path, Bstr& outHostName) {
  outHostName = Bstr();
  if (PathIsUNCW(path.c_str())) return false;
  MachineName(outHostName);
  return true;
}

bool ManifestBuilder::AddServiceConfiguration(ISVCManifest* manifest, const Bstr& resourceId) {
  if (!manifest || !resourceId.Get() || m_serviceType == -1) return false;
  ComPtr<ISVCConfiguration> configuration;
  if (FAILED(BuildServiceConfiguration(configuration.Put())) || !configuration) return false;
  configuration->put_ResourceID(resourceId.Get());
  configuration->put_Name(Bstr(m_serviceName).Get());
  configuration->put_ServiceFolder(Bstr(m_folderName).Get());
  ComPtr<ISVCConfigurations> configurations;
  return SUCCEEDED(manifest->get_Configurations(configurations.Put())) && configurations &&
         SUCCEEDED(configurations->Add(configuration.Get()));
}

HRESULT ManifestBuilder::BuildServiceConfiguration(ISVCConfiguration** outConfiguration) {
  RETURN_HR_IF(E_FAIL, !outConfiguration);
  *outConfiguration = nullptr;
  // An unknown server kind is refused only with an open connection; without one, -1 is accepted.
  RETURN_HR_IF(E_FAIL, (m_connection && m_serverKind == -1) || m_serviceType == -1);
  // Clears m_configuration first, so that the test for handedOut below reflects this call alone.
  ResetBuildState();
  ComPtr<ISVCConfigurationDefinition> definition;
  BuildConfigurationDefinition(definition.Put());
  ComPtr<ISVCConfiguration> configuration;
  if (SUCCEEDED(BqCreateInstance(CLSID_SVCConfiguration, configuration.Put())) && configuration &&
      SUCCEEDED(FillNewConfiguration(configuration.Get()))) {
    m_configuration = configuration;
    // The definition is not also written to its "FilePath": for a geodata service that path
    // names the source geodatabase, which must be left untouched, and nothing reads it back.
    m_configuration->put_Definition(definition.Get());
  }
  const bool handedOut = m_configuration != nullptr;
  // The caller gets its reference before ResetBuildState lets go of the member.
  if (handedOut) m_configuration.CopyTo(outConfiguration);
  ResetBuildState();
  return handedOut ? S_OK : E_FAIL;
}

void ManifestBuilder::ResetBuildState() {
  m_configuration.Reset();
  m_typeCatalog.Reset();
}

// Has its own catch so that an unreadable scheme file costs the manifest just its cache schema;
// otherwise the exception would reach Build and no manifest would be handed out.
bool ManifestBuilder::SetTilingScheme(ISVCManifest* manifest) try {
  platform::String folder;
  if (!manifest || !ServiceUtilities::GetTilingSchemesFolder(folder)) return false;
  platform::FileSystemPath path(folder.c_str());
  path.AppendFile(kDefaultTilingScheme);
  if (!path.IsFile()) return false;
  // Read as the definition files are: the model's own classes, any other element kept as it is.
  ComPtr<IUnknown> scheme;
  detail::ReadXmlFile(nullptr, detail::XmlFileTypes::KeepOthers, std::u16string(path.Get()),
                      scheme.Put());
  manifest->put_CacheSchema(scheme.Get());
  return true;
} catch (...) {
  return false;
}

// Turns the requested definitionType into the manifest's Type: 2 gives 1, 0 gives what
// ServiceExists answers, anything else gives 0. Without a helper nothing is set, not even the
// scene pool size.
bool ManifestBuilder::SetDefinitionType(ISVCManifest* manifest, LONG definitionType) {
  if (!manifest || m_serviceType == -1 || !m_helper) return false;
  VARIANT_BOOL replaces = VARIANT_FALSE;
  if (definitionType == kAskTheServer) {
    // Without a connection name there is nobody to ask: a new service.
    if (m_connectionNameObject) {
      Bstr folder(m_folderName);
      Bstr name(m_serviceName);
      if (FAILED(m_helper->ServiceExists(m_connectionNameObject.Get(), m_serviceType, folder.Get(),
                                         name.Get(), &replaces))) {
        // A failed query counts as "does not exist", whatever the call may have left in the
        // variable.
        replaces = VARIANT_FALSE;
      }
    }
  } else if (definitionType == kAlwaysReplace) {
    replaces = VARIANT_TRUE;
  }
  manifest->put_Type(replaces != VARIANT_FALSE ? kReplacementDefinition : kNewDefinition);
  if (m_serviceType == kSceneService) SetScenePoolSize(manifest);
  return true;
}

// Looks the configuration up through the manifest, since m_configuration was already cleared when
// BuildServiceConfiguration ended. Both limits are written as the text "0", not as numbers.
bool ManifestBuilder::SetScenePoolSize(ISVCManifest* manifest) {
  ComPtr<ISVCConfiguration> configuration;
  ComPtr<ISVCConfigurationDefinition> definition;
  ComPtr<IPropertySet> props;
  if (FAILED(ServiceUtilities::GetSVCConfigurationFromManifest(manifest, configuration.Put())) ||
      !configuration || FAILED(configuration->get_Definition(definition.Put())) || !definition ||
      FAILED(definition->get_Props(props.Put())) || !props) {
    return false;
  }
  props->SetProperty(InlineBstr(u"MinInstances").Get(), Variant::FromString(u"0"));
  props->SetProperty(InlineBstr(u"MaxInstances").Get(), Variant::FromString(u"0"));
  return true;
}

}  // namespace detail
}  // namespace ltv
