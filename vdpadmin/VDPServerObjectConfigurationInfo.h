// VDPServerObjectConfigurationInfo: one entry of a spatial data server's service list.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/vdpadmin/IVDPServerObjectConfigurationInfo.h"
#include "frame/ComPtr.h"
#include "model/ServerObjectConfigurationInfoBase.h"

namespace ltv {

// What a host sees of a feature service without reading its whole configuration.
class VDPServerObjectConfigurationInfo final
    : public ServerObjectConfigurationInfoBase<VDPServerObjectConfigurationInfo,
                                               IVDPServerObjectConfigurationInfo> {
 public:
  // The identifier under which COM knows this class.
  static constexpr const CLSID& kClsid = CLSID_VDPServerObjectConfigurationInfo;

  explicit VDPServerObjectConfigurationInfo(IUnknown* outer = nullptr)
      : ServerObjectConfigurationInfoBase(outer) {}

  // IVDPServerObjectConfigurationInfo
  HRESULT put_DatasourceName(BSTR name) override;
  HRESULT get_DatasourceName(BSTR* outName) override;
  HRESULT put_MaxRecordCount(LONG count) override;
  HRESULT get_MaxRecordCount(LONG* outCount) override;
  HRESULT put_Properties(IPropertySet* properties) override;
  // Takes a property set, although get_Info hands it back as a bare IUnknown; a reader has to ask
  // that for IPropertySet.
  HRESULT put_Info(IPropertySet* info) override;
  HRESULT SetExtensionInfo(BSTR typeName, IUnknown* info) override;
  HRESULT SetFromConfiguration(IServerObjectConfiguration* configuration) override;
  HRESULT put_AllowGeometryUpdates(VARIANT_BOOL allow) override;
  HRESULT get_AllowGeometryUpdates(VARIANT_BOOL* outAllow) override;
  // IServerObjectConfigurationInfo, IServerObjectConfigurationInfo2
  HRESULT get_AuxObject(IUnknown** outObject) override;
  HRESULT get_Info(IUnknown** outInfo) override;

 private:
  // Private, so that releasing references is the way to end an entry.
  ~VDPServerObjectConfigurationInfo() override = default;

  Bstr m_datasourceName{u""};
  // Stays 0 until put_MaxRecordCount runs, since SetFromConfiguration does not fill it; a new
  // configuration starts from 1000 instead.
  LONG m_maxRecordCount = 0;
  // Also left alone by SetFromConfiguration.
  VARIANT_BOOL m_allowGeometryUpdates = VARIANT_TRUE;
  // Null at first; replaced by put_Info or by SetFromConfiguration, whichever ran last.
  ComPtr<IPropertySet> m_info;
  // Null at first, and read back through get_AuxObject.
  ComPtr<IPropertySet> m_properties;
};

}  // namespace ltv
