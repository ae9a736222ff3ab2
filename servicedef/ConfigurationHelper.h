// ConfigurationHelper: the stateless conversions and defaults around service configurations.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/servicedef/IConfigurationHelper.h"
#include "frame/ComObject.h"

namespace ltv {

// Holds nothing: one object serves any number of calls, each working only on its arguments.
class ConfigurationHelper final : public ComObject<ConfigurationHelper, IConfigurationHelper> {
 public:
  static constexpr const CLSID& kClsid = CLSID_ConfigurationHelper;

  explicit ConfigurationHelper(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT CreateSVCConfiguration(IServerObjectConfiguration* configuration, LONG serverType,
                                 ISVCConfiguration** outConfiguration) override;
  HRESULT CreateServerObjectConfiguration(ISVCConfiguration* configuration, LONG serverType,
                                          IServerObjectConfiguration** outConfiguration) override;
  HRESULT FillSVCConfiguration(IServerObjectConfiguration* configuration, LONG serverType,
                               ISVCConfiguration* target) override;
  HRESULT SetDefaultServiceProperties(LONG serverType, LONG serviceType, IServerObjectAdmin* admin,
                                      IUnknown* locator, ILTVServerConnectionName* connectionName,
                                      IPropertySet* properties) override;
  HRESULT SetDefaultExtensionProperties(LONG serverType, LONG serviceType, BSTR extensionType,
                                        BSTR serviceName, BSTR folderName,
                                        ILTVServerConnectionName* connectionName,
                                        IPropertySet** outProperties) override;
  HRESULT VariantToJSONText(VARIANT* value, BSTR* outText) override;
  HRESULT ConfigurationFromJSON(IJsonObject* json, BSTR folder, LONG serverType,
                                IServerObjectConfiguration** outConfiguration) override;
  HRESULT ConfigurationToJSON(IServerObjectConfiguration* configuration, BSTR* outFolder,
                              IJsonObject** outJson) override;
  HRESULT ServiceExists(IUnknown* connectionName, LONG serviceType, BSTR folder, BSTR name,
                        VARIANT_BOOL* outExists) override;
  HRESULT MergeConfiguration(ISVCManifest* manifest, ISVCConfiguration* configuration,
                             IPropertySet* options) override;

  // The text value of one property; E_FAIL (and NULL) without a set or for a value that is not
  // text, also a missing one.
  static HRESULT GetStringProperty(IPropertySet* properties, const OLECHAR* name, BSTR* outText);

 private:
  ~ConfigurationHelper() override = default;
};

}  // namespace ltv
