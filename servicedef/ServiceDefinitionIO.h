// ServiceDefinitionIO: service-definition folders, drafts, packages and their JSON files.
#pragma once

#include <memory>

#include "LTVClient/Clsids.h"
#include "LTVClient/servicedef/IConfigurationHelper.h"
#include "LTVClient/servicedef/IServiceDefinitionIO.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"
#include "platform/xml/IXMLSerializerEnvironment.h"
#include "platform/xml/IXmlSerializer.h"

namespace ltv {

namespace detail {
class ManifestBuilder;
}

// Moves a manifest between memory and the files of a service definition. One object serves one
// thread at a time: its serializer environment keeps the "SplitManifest" flag between calls.
class ServiceDefinitionIO final : public ComObject<ServiceDefinitionIO, IServiceDefinitionIO> {
 public:
  static constexpr const CLSID& kClsid = CLSID_ServiceDefinitionIO;

  explicit ServiceDefinitionIO(IUnknown* outer = nullptr);

  HRESULT WriteFolder(ISVCManifest* manifest, BSTR folder) override;
  HRESULT ReadFolder(BSTR folder, ISVCManifest** outManifest) override;
  HRESULT SaveDraft(ISVCManifest* manifest, BSTR path,
                    ILTVServerConnectionName* connectionName) override;
  HRESULT ReadDraft(BSTR path, ISVCManifest** outManifest) override;
  HRESULT ReadPackage(BSTR packagePath, ISVCManifest** outManifest) override;
  HRESULT CreateManifest(BSTR documentPath, BSTR onPremisePath, BSTR serviceName, BSTR folderName,
                         IUnknown* connectionName, LONG serverType, LONG serviceType,
                         IUnknown* sourceObject, VARIANT_BOOL byValue, LONG definitionType,
                         ISVCManifest** outManifest) override;
  HRESULT WriteManifestJson(ISVCManifest* manifest, BSTR folder) override;
  HRESULT ReadInitialCacheSettingsFile(BSTR path, ISVCInitialCache** outSettings) override;
  HRESULT ReadInitialCacheSettings(IJsonObject* settings, ISVCInitialCache** outSettings) override;

  // Writes `object` as a whole XML document to `path` (the serializer's failure, else the
  // save's).
  HRESULT WriteXmlFile(IUnknown* object, const std::u16string& path);
  // Reads the object of the XML document at `path`; only the model's own classes are created.
  HRESULT ReadXmlFile(const std::u16string& path, IUnknown** outObject);
  // Deletes the files an earlier WriteFolder left in `folder` (reporting which one failed).
  HRESULT DeleteExistingFiles(const std::u16string& folder);

  // The JSON side files of a folder.
  HRESULT WriteServiceConfigurationFile(ISVCConfiguration* configuration, LONG serverType,
                                        const std::u16string& path);
  HRESULT ReadServiceConfigurationFile(const std::u16string& path,
                                       ISVCConfiguration** outConfiguration);
  HRESULT WriteInitialCacheSettingsFile(ISVCInitialCache* settings, const std::u16string& path);

  // Reports `hr` with `text` on IServiceDefinitionIO and returns it.
  HRESULT Fail(HRESULT hr, const OLECHAR* text);

 private:
  ~ServiceDefinitionIO() override;

  HRESULT SetSplitManifest(bool split);

  ComPtr<IXmlSerializer> m_serializer;
  ComPtr<IXMLSerializerEnvironment> m_environment;
  // Kept for manifest building.
  ComPtr<IConfigurationHelper> m_configurationHelper;
  // The state of the manifest being built (CreateManifest).
  std::unique_ptr<detail::ManifestBuilder> m_builder;
};

}  // namespace ltv
