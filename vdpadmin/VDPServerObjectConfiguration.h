// VDPServerObjectConfiguration: the service configuration of a spatial data server's feature
// service.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IServerObjectConfiguration2.h"
#include "LTVClient/vdpadmin/IVDPServerObjectConfiguration.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"
#include "model/CServerObjectConfigurationBase.h"
#include "platform/com/IClone.h"

namespace ltv {

// Name, type, properties and information of a feature service, its data source or database
// connection, layers, record limit and geometry-update switch; pooling, recycling and time-out
// settings are refused.
class VDPServerObjectConfiguration final
    : public ComObject<VDPServerObjectConfiguration, IVDPServerObjectConfiguration,
                       IServerObjectConfiguration2, IClone>,
      public CServerObjectConfigurationBase {
 public:
  // Clone creates its copy by this identifier, so cloning works only where the class can be
  // created under it.
  static constexpr const CLSID& kClsid = CLSID_VDPServerObjectConfiguration;

  // A non-null outer is the controlling object of a COM aggregate and is passed on to ComObject;
  // by default the object stands alone.
  explicit VDPServerObjectConfiguration(IUnknown* outer = nullptr);

  // IVDPServerObjectConfiguration
  HRESULT put_DatasourceName(BSTR name) override;
  HRESULT get_DatasourceName(BSTR* outName) override;
  HRESULT put_MaxRecordCount(LONG count) override;
  HRESULT get_MaxRecordCount(LONG* outCount) override;
  HRESULT put_Layers(BSTR layers) override;
  HRESULT get_Layers(BSTR* outLayers) override;
  HRESULT put_ConnectionProperties(IPropertySet* properties) override;
  HRESULT get_ConnectionProperties(IPropertySet** outProperties) override;
  HRESULT put_Extent(IExtent* extent) override;
  HRESULT get_Extent(IExtent** outExtent) override;
  HRESULT put_ServiceJson(IJsonObject* json, VARIANT_BOOL read) override;
  HRESULT get_ServiceJson(IJsonObject** outJson) override;
  HRESULT UpdateServiceJson() override;
  HRESULT put_AllowGeometryUpdates(VARIANT_BOOL allow) override;
  HRESULT get_AllowGeometryUpdates(VARIANT_BOOL* outAllow) override;
  // IServerObjectConfiguration
  HRESULT get_Name(BSTR* outName) override;
  HRESULT put_Name(BSTR name) override;
  HRESULT get_TypeName(BSTR* outTypeName) override;
  HRESULT put_TypeName(BSTR typeName) override;
  HRESULT get_Description(BSTR* outDescription) override;
  HRESULT put_Description(BSTR description) override;
  HRESULT get_Properties(IPropertySet** outProperties) override;
  HRESULT put_Properties(IPropertySet* properties) override;
  HRESULT get_RecycleProperties(IPropertySet** outProperties) override;
  HRESULT put_RecycleProperties(IPropertySet* properties) override;
  HRESULT get_MinInstances(LONG* outValue) override;
  HRESULT put_MinInstances(LONG value) override;
  HRESULT get_MaxInstances(LONG* outValue) override;
  HRESULT put_MaxInstances(LONG value) override;
  HRESULT get_IsPooled(VARIANT_BOOL* outPooled) override;
  HRESULT put_IsPooled(VARIANT_BOOL pooled) override;
  HRESULT get_Isolation(LONG* outIsolation) override;
  HRESULT put_Isolation(LONG isolation) override;
  HRESULT get_StartupType(LONG* outValue) override;
  HRESULT put_StartupType(LONG value) override;
  HRESULT get_WaitTimeout(LONG* outSeconds) override;
  HRESULT put_WaitTimeout(LONG seconds) override;
  HRESULT get_UsageTimeout(LONG* outSeconds) override;
  HRESULT put_UsageTimeout(LONG seconds) override;
  // IServerObjectConfiguration2
  HRESULT SaveToFile(BSTR path) override;
  HRESULT LoadFromFile(BSTR path) override;
  HRESULT GetExtensionProperties(BSTR typeName, IPropertySet** outProperties) override;
  HRESULT SetExtensionProperties(BSTR typeName, IPropertySet* properties) override;
  HRESULT GetExtensionInfo(BSTR typeName, IPropertySet** outInfo) override;
  HRESULT SetExtensionInfo(BSTR typeName, IPropertySet* info) override;
  HRESULT GetExtensionEnabled(BSTR typeName, VARIANT_BOOL* outEnabled) override;
  HRESULT SetExtensionEnabled(BSTR typeName, VARIANT_BOOL enabled) override;
  HRESULT get_CleanupTimeout(LONG* outSeconds) override;
  HRESULT put_CleanupTimeout(LONG seconds) override;
  HRESULT get_StartupTimeout(LONG* outSeconds) override;
  HRESULT put_StartupTimeout(LONG seconds) override;
  HRESULT get_Info(IPropertySet** outInfo) override;
  HRESULT put_Info(IPropertySet* info) override;
  // IClone
  HRESULT Clone(IClone** outCopy) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* outEqual) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* outIdentical) override;

 private:
  // Private, so the object cannot live on the stack or be deleted from outside; releasing the last
  // reference ends it.
  ~VDPServerObjectConfiguration() override = default;

  // Null until put_ServiceJson is called. This is the caller's own object, not a copy, so what
  // UpdateServiceJson writes is seen by others who hold it.
  ComPtr<IJsonObject> m_serviceJson;
  // Starts null: the constructor makes no extent.
  ComPtr<IExtent> m_extent;
  // Holds the mirrored record limit and geometry-update switch next to whatever else callers
  // store. It may be null, so it has to be tested before use.
  ComPtr<IPropertySet> m_properties;
  // Made empty by the constructor. Clone and Assign duplicate the set, so later changes to one
  // object's information do not show in the other.
  ComPtr<IPropertySet> m_info;
  // Used by BuildServiceDefinition only when the data source name is empty. Clones share this set,
  // so a change made to it through one object is seen by the other. Its "PASSWORD" entry is
  // expected in encrypted form and is decrypted for the definition.
  ComPtr<IPropertySet> m_connectionProperties;
  // When not empty, BuildServiceDefinition sends this name and leaves the connection properties
  // out.
  Bstr m_datasourceName{u""};
  // The text of a JSON array. BuildServiceDefinition parses it into "layers", and a text that does
  // not parse makes the whole definition fail.
  Bstr m_layers{u""};
  // May carry a folder as well as the name; BuildServiceDefinition splits the two and writes only
  // the name part into the definition.
  Bstr m_name{u""};
  // Not consulted when the service JSON is read: put_ServiceJson passes its own fixed type.
  Bstr m_typeName{u""};
  // The limit reported while the set has no usable entry. The constructor does not mirror it, so
  // the set of a new object has no record limit until put_MaxRecordCount runs.
  LONG m_maxRecordCount = 1000;
  // Keeps the value exactly as put, and like the limit it is absent from the set until its setter
  // runs.
  VARIANT_BOOL m_allowGeometryUpdates = VARIANT_TRUE;
  // Kept in this field alone, without a copy in the properties set; the extension methods convert
  // between bool and VARIANT_BOOL.
  bool m_featureServerEnabled = true;
};

}  // namespace ltv
