// MeridonServerObjectConfigurationInfo: one entry of a Meridon site's service list.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonServerObjectConfigurationInfo.h"
#include "LTVClient/model/IServerObjectConfigurationInfo2.h"
#include "LTVClient/model/IServerObjectConfigurationInfoImpl.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "model/CServerObjectConfigurationBase.h"

namespace ltv {

// A plain data holder: name, type, pooling, information sets and run state of a service.
class MeridonServerObjectConfigurationInfo final
    : public ComObject<MeridonServerObjectConfigurationInfo, IMeridonServerObjectConfigurationInfo,
                       IServerObjectConfigurationInfo2, IServerObjectConfigurationInfoImpl> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonServerObjectConfigurationInfo;

  explicit MeridonServerObjectConfigurationInfo(IUnknown* outer = nullptr) : ComObject(outer) {}

  // IServerObjectConfigurationInfo, IServerObjectConfigurationInfo2
  HRESULT get_Name(BSTR* outName) override;
  HRESULT get_TypeName(BSTR* outTypeName) override;
  HRESULT get_Description(BSTR* outDescription) override;
  HRESULT get_IsPooled(VARIANT_BOOL* outPooled) override;
  HRESULT get_AuxObject(IUnknown** outObject) override;
  HRESULT get_Info(IUnknown** outInfo) override;
  HRESULT GetExtensionInfo(BSTR typeName, IUnknown** outInfo) override;
  // IMeridonServerObjectConfigurationInfo
  HRESULT put_Name(BSTR name) override;
  HRESULT put_TypeName(BSTR typeName) override;
  HRESULT put_Description(BSTR description) override;
  HRESULT put_IsPooled(VARIANT_BOOL pooled) override;
  HRESULT put_AuxObject(IUnknown* object) override;
  HRESULT put_Info(IUnknown* info) override;
  HRESULT AddExtensionInfo(BSTR typeName, IUnknown* info) override;
  HRESULT InitFromConfiguration(IServerObjectConfiguration* configuration) override;
  HRESULT get_HasStatus(VARIANT_BOOL* outHasStatus) override;
  HRESULT put_HasStatus(VARIANT_BOOL hasStatus) override;
  HRESULT get_RealTimeState(LONG* outState) override;
  HRESULT put_RealTimeState(LONG state) override;
  HRESULT get_ConfiguredState(LONG* outState) override;
  HRESULT put_ConfiguredState(LONG state) override;
  HRESULT get_BusyInstances(LONG* outCount) override;
  HRESULT put_BusyInstances(LONG count) override;
  HRESULT get_FreeInstances(LONG* outCount) override;
  HRESULT put_FreeInstances(LONG count) override;
  // IServerObjectConfigurationInfoImpl
  HRESULT put_URL(BSTR url) override;
  HRESULT get_URL(BSTR* outUrl) override;

 private:
  ~MeridonServerObjectConfigurationInfo() override;

  Bstr m_name{u""};
  Bstr m_typeName{u""};
  Bstr m_description{u""};
  Bstr m_url{u""};
  LONG m_busyInstances = 0;
  LONG m_freeInstances = 0;
  LONG m_realTimeState = 0;
  LONG m_configuredState = 0;
  VARIANT_BOOL m_isPooled = VARIANT_FALSE;
  VARIANT_BOOL m_hasStatus = VARIANT_FALSE;
  ComPtr<IUnknown> m_info;
  ComPtr<IUnknown> m_auxObject;
  // Extension type name (exact) to its information set; a name may be recorded without one.
  NamedObjectTable m_extensionInfo;
};

}  // namespace ltv
