// MeridonServerObjectConfigurationInfo: one entry of a Meridon site's service list.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonServerObjectConfigurationInfo.h"
#include "model/ServerObjectConfigurationInfoBase.h"

namespace ltv {

// A plain data holder: name, type, pooling, information sets and run state of a service.
class MeridonServerObjectConfigurationInfo final
    : public ServerObjectConfigurationInfoBase<MeridonServerObjectConfigurationInfo,
                                               IMeridonServerObjectConfigurationInfo> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonServerObjectConfigurationInfo;

  // By COM convention outer is the controlling object when this one is aggregated, and null when
  // it stands alone.
  explicit MeridonServerObjectConfigurationInfo(IUnknown* outer = nullptr)
      : ServerObjectConfigurationInfoBase(outer) {}

  // IServerObjectConfigurationInfo, IServerObjectConfigurationInfo2
  HRESULT get_AuxObject(IUnknown** outObject) override;
  HRESULT get_Info(IUnknown** outInfo) override;
  // IMeridonServerObjectConfigurationInfo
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

 private:
  // Private, so holders let go of an entry by releasing their references and not with delete.
  ~MeridonServerObjectConfigurationInfo() override = default;

  // Zero is also a valid count, so a 0 here does not show by itself whether a state was ever
  // filled in.
  LONG m_busyInstances = 0;
  LONG m_freeInstances = 0;
  LONG m_realTimeState = 0;
  LONG m_configuredState = 0;
  // Not raised by the setters of the states and counts; whoever fills those in must put this flag
  // as well.
  VARIANT_BOOL m_hasStatus = VARIANT_FALSE;
  // Null until put_Info or InitFromConfiguration supplies something. InitFromConfiguration drops
  // the old object before it asks for the new one.
  ComPtr<IUnknown> m_info;
  // Changed through put_AuxObject alone. InitFromConfiguration leaves it as it is, so it outlives
  // a refill of the entry.
  ComPtr<IUnknown> m_auxObject;
};

}  // namespace ltv
