// VDPServerObjectConfigurationInfo: one entry of a spatial data server's service list.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IServerObjectConfigurationInfo2.h"
#include "LTVClient/model/IServerObjectConfigurationInfoImpl.h"
#include "LTVClient/vdpadmin/IVDPServerObjectConfigurationInfo.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"
#include "model/CServerObjectConfigurationBase.h"

namespace ltv {

// What a host sees of a feature service without reading its whole configuration.
class VDPServerObjectConfigurationInfo final
    : public ComObject<VDPServerObjectConfigurationInfo, IVDPServerObjectConfigurationInfo,
                       IServerObjectConfigurationInfo2, IServerObjectConfigurationInfoImpl> {
 public:
  static constexpr const CLSID& kClsid = CLSID_VDPServerObjectConfigurationInfo;

  explicit VDPServerObjectConfigurationInfo(IUnknown* outer = nullptr) : ComObject(outer) {}

  // IVDPServerObjectConfigurationInfo
  HRESULT put_Name(BSTR name) override;
  HRESULT put_TypeName(BSTR typeName) override;
  HRESULT put_DatasourceName(BSTR name) override;
  HRESULT get_DatasourceName(BSTR* outName) override;
  HRESULT put_MaxRecordCount(LONG count) override;
  HRESULT get_MaxRecordCount(LONG* outCount) override;
  HRESULT put_Description(BSTR description) override;
  HRESULT put_IsPooled(VARIANT_BOOL pooled) override;
  HRESULT put_Properties(IPropertySet* properties) override;
  HRESULT put_Info(IPropertySet* info) override;
  HRESULT SetExtensionInfo(BSTR typeName, IUnknown* info) override;
  HRESULT SetFromConfiguration(IServerObjectConfiguration* configuration) override;
  HRESULT put_AllowGeometryUpdates(VARIANT_BOOL allow) override;
  HRESULT get_AllowGeometryUpdates(VARIANT_BOOL* outAllow) override;
  // IServerObjectConfigurationInfo, IServerObjectConfigurationInfo2
  HRESULT get_Name(BSTR* outName) override;
  HRESULT get_TypeName(BSTR* outTypeName) override;
  HRESULT get_Description(BSTR* outDescription) override;
  HRESULT get_IsPooled(VARIANT_BOOL* outPooled) override;
  HRESULT get_AuxObject(IUnknown** outObject) override;
  HRESULT get_Info(IUnknown** outInfo) override;
  HRESULT GetExtensionInfo(BSTR typeName, IUnknown** outInfo) override;
  // IServerObjectConfigurationInfoImpl
  HRESULT put_URL(BSTR url) override;
  HRESULT get_URL(BSTR* outUrl) override;

 private:
  ~VDPServerObjectConfigurationInfo() override;

  Bstr m_name{u""};
  Bstr m_typeName{u""};
  Bstr m_description{u""};
  Bstr m_datasourceName{u""};
  LONG m_maxRecordCount = 0;
  VARIANT_BOOL m_allowGeometryUpdates = VARIANT_TRUE;
  VARIANT_BOOL m_isPooled = VARIANT_FALSE;
  ComPtr<IPropertySet> m_info;
  ComPtr<IPropertySet> m_properties;
  // Extension type name (exact) to its information.
  NamedObjectTable m_extensionInfo;
  Bstr m_url{u""};
};

}  // namespace ltv
