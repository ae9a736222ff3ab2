// IConfigurationHelper: conversions between service configurations, their admin JSON and
// service-definition configurations, and the default properties of services and extensions.
#pragma once

#include "LTVClient/admin/IServerObjectAdmin.h"
#include "LTVClient/connection/ILTVServerConnectionName.h"
#include "LTVClient/model/IServerObjectConfiguration.h"
#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IJsonObject.h"
#include "LTVClient/platform/data/IPropertySet.h"
#include "LTVClient/servicedef/ISVCConfiguration.h"
#include "LTVClient/servicedef/ISVCManifest.h"

// Server types are quorSVCServerType values, service types quorSVCServiceType values
// (servicedef/SVCEnums.h). No operation installs an error object.
inline constexpr IID IID_IConfigurationHelper = {
    0x7C58FA81, 0xD4DE, 0x4738, {0xB6, 0xC6, 0x58, 0x4C, 0x70, 0x10, 0xC8, 0x79}};
struct IConfigurationHelper : IUnknown {
  using BaseInterface = IUnknown;
  // A new SVCConfiguration filled as FillSVCConfiguration does. E_INVALIDARG for a NULL
  // argument; E_FAIL when none could be filled (a configuration without name or type name).
  virtual HRESULT CreateSVCConfiguration(IServerObjectConfiguration* configuration, LONG serverType,
                                         ISVCConfiguration** outConfiguration) = 0;  // 3
  // A new configuration of the class of the server type (0 site, 1 portal, 2 spatial data
  // server) named folder/name, with the definition's settings. E_FAIL for a NULL argument, a
  // configuration without definition, another server type or a class that cannot be made.
  virtual HRESULT CreateServerObjectConfiguration(
      ISVCConfiguration* configuration, LONG serverType,
      IServerObjectConfiguration** outConfiguration) = 0;  // 4
  // Fills `target` in place: folder, name, type, description, info, properties, and for a site
  // or portal the pooling settings and extensions. E_INVALIDARG for a NULL argument; E_FAIL for
  // a configuration without name or type name (nothing written) or without
  // IServerObjectConfiguration2.
  virtual HRESULT FillSVCConfiguration(IServerObjectConfiguration* configuration, LONG serverType,
                                       ISVCConfiguration* target) = 0;  // 5
  // Writes the default properties of a new service of `serviceType` into `properties`.
  // `admin` (may be NULL) gives the site's server directories, `locator` the published locator
  // of a geocoding service, `connectionName` (may be NULL) the connection of a task service.
  // E_FAIL for service type -1 or NULL properties; the failure of listing the directories;
  // E_INVALIDARG for a geocoding service without locator.
  virtual HRESULT SetDefaultServiceProperties(LONG serverType, LONG serviceType,
                                              IServerObjectAdmin* admin, IUnknown* locator,
                                              ILTVServerConnectionName* connectionName,
                                              IPropertySet* properties) = 0;  // 6
  // A new property set with the default properties of the extension type (matched without
  // regard to case); empty for a type without defaults. E_FAIL for a NULL type, service name
  // or out-pointer.
  virtual HRESULT SetDefaultExtensionProperties(LONG serverType, LONG serviceType,
                                                BSTR extensionType, BSTR serviceName,
                                                BSTR folderName,
                                                ILTVServerConnectionName* connectionName,
                                                IPropertySet** outProperties) = 0;  // 7
  // The JSON literal of a boolean, null or number; a string comes back unquoted. The VARIANT
  // is left VT_EMPTY after a conversion; VT_EMPTY leaves `outText` untouched. E_FAIL for a
  // NULL argument or a value that does not convert to text.
  virtual HRESULT VariantToJSONText(VARIANT* value, BSTR* outText) = 0;  // 8
  // A new configuration of the server type's class read from the admin service JSON; its name
  // is folder/serviceName (serviceName alone for a NULL or empty folder). E_POINTER for a NULL
  // JSON object or out-pointer, E_FAIL for another server type.
  virtual HRESULT ConfigurationFromJSON(IJsonObject* json, BSTR folder, LONG serverType,
                                        IServerObjectConfiguration** outConfiguration) = 0;  // 9
  // The admin service JSON of a configuration, and its folder (NULL in the root folder).
  // E_INVALIDARG for a NULL argument; E_FAIL for a property value without JSON text.
  virtual HRESULT ConfigurationToJSON(IServerObjectConfiguration* configuration, BSTR* outFolder,
                                      IJsonObject** outJson) = 0;  // 10
  // Whether the connection that `connectionName` opens offers a service of the name, folder
  // ("" the root folder, "Ignore_Folders" any) and type (-1 any). E_INVALIDARG for a NULL
  // connection name or an empty name, E_POINTER for a NULL out-pointer.
  virtual HRESULT ServiceExists(IUnknown* connectionName, LONG serviceType, BSTR folder, BSTR name,
                                VARIANT_BOOL* outExists) = 0;  // 11
  // Gives `configuration` the identity of the manifest's first configuration and, unless the
  // option "ReplaceAll" is a text other than "true", makes it the manifest's only one.
  // E_INVALIDARG for a NULL manifest or configuration, E_FAIL for a manifest without
  // configurations, S_FALSE when it already is the first.
  virtual HRESULT MergeConfiguration(ISVCManifest* manifest, ISVCConfiguration* configuration,
                                     IPropertySet* options) = 0;  // 12
};
template <>
constexpr const IID& IidOf<IConfigurationHelper>() {
  return IID_IConfigurationHelper;
}
