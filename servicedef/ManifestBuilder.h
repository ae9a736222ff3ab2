// ManifestBuilder: the state and the routines of building a manifest for publishing, with the
// default configuration of its service type.
#pragma once

#include <string>

#include "LTVClient/admin/IServerObjectAdmin.h"
#include "LTVClient/connection/ILTVServerConnection.h"
#include "LTVClient/connection/ILTVServerConnectionName.h"
#include "LTVClient/model/IMeridonDefaultServerTypes.h"
#include "LTVClient/model/IServerObjectExtensionType.h"
#include "LTVClient/servicedef/IConfigurationHelper.h"
#include "LTVClient/servicedef/ISVCManifest.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"

namespace ltv {

namespace detail {

// What one CreateManifest call hands the builder.
struct ManifestRequest {
  BSTR documentPath;
  BSTR onPremisePath;
  BSTR serviceName;
  BSTR folderName;
  IUnknown* connectionName;
  LONG serverKind;
  LONG serviceType;
  IUnknown* sourceObject;
  VARIANT_BOOL byValue;
  LONG definitionType;
};

// Builds one manifest at a time for its ServiceDefinitionIO: every member is set at the start of a
// build and reset at its end, so no build sees another's connection, administration object, catalog
// or configuration.
class ManifestBuilder {
 public:
  ManifestBuilder() = default;
  ManifestBuilder(const ManifestBuilder&) = delete;
  ManifestBuilder& operator=(const ManifestBuilder&) = delete;

  // A new draft manifest for `request` (the arguments already checked); E_FAIL when no manifest
  // could be made. `helper` is the object's configuration helper (may be NULL).
  HRESULT Build(const ManifestRequest& request, IConfigurationHelper* helper,
                ISVCManifest** outManifest);

 private:
  void Reset();

  // Manifest building.
  void OpenConnectionName();
  bool SetManifestBasics(ISVCManifest* manifest, VARIANT_BOOL byValue);
  bool SetManifestIdentity(ISVCManifest* manifest, BSTR onPremisePath);
  bool AddMainResource(ISVCManifest* manifest, Bstr& outResourceId);
  bool GetLocalHostForPath(const std::u16string& path, Bstr& outHostName);
  bool AddServiceConfiguration(ISVCManifest* manifest, const Bstr& resourceId);
  HRESULT BuildServiceConfiguration(ISVCConfiguration** outConfiguration);
  void ResetBuildState();
  bool SetTilingScheme(ISVCManifest* manifest);
  bool SetDefinitionType(ISVCManifest* manifest, LONG definitionType);
  bool SetScenePoolSize(ISVCManifest* manifest);

  // The default configuration of the service type.
  HRESULT FillNewConfiguration(ISVCConfiguration* configuration);
  HRESULT BuildConfigurationDefinition(ISVCConfigurationDefinition** outDefinition);
  HRESULT CreateDefaultDefinition(ISVCConfigurationDefinition** outDefinition);
  HRESULT SetDefaultConfigurationProperties(ISVCConfigurationDefinition* definition);
  HRESULT SetWorkspaceProperties(IPropertySet* properties);
  HRESULT SetFullServerInfo(ISVCConfigurationDefinition* definition);
  HRESULT SetFullServerProps(ISVCConfigurationDefinition* definition);
  HRESULT SetLightweightInfo(ISVCConfigurationDefinition* definition);
  HRESULT SetLightweightProps(ISVCConfigurationDefinition* definition);
  HRESULT SetVDPInfo(ISVCConfigurationDefinition* definition);
  HRESULT SetVDPProps(ISVCConfigurationDefinition* definition);
  HRESULT AddDefaultExtensions(ISVCConfigurationDefinition* definition);
  HRESULT AddDefaultExtension(IServerObjectExtensionType* extensionType,
                              ISVCConfigurationDefinition* definition);

  // The state of one build, in the order the object keeps it.
  LONG m_serverKind = -1;
  LONG m_serviceType = -1;
  std::u16string m_documentPath;
  std::u16string m_serviceName;
  std::u16string m_folderName;
  bool m_headless = false;
  ComPtr<IUnknown> m_connectionNameObject;  // as the caller gave it
  ComPtr<ILTVServerConnectionName> m_connectionName;
  ComPtr<ISVCConfiguration> m_configuration;
  ComPtr<IMeridonDefaultServerTypes> m_typeCatalog;
  IConfigurationHelper* m_helper = nullptr;  // the object's own, borrowed for the build
  ComPtr<ILTVServerConnection> m_connection;
  ComPtr<IServerObjectAdmin> m_admin;
  ComPtr<IUnknown> m_sourceObject;
};

// A new GUID as text: in registry form with its braces, or the 36 characters between them.
HRESULT NewGuidText(bool withBraces, Bstr& outText);

}  // namespace detail
}  // namespace ltv
