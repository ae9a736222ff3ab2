// MeridonServerObjectConfigurationStatus: the run state of one service of a Meridon site.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IServerObjectConfigurationStatus.h"
#include "LTVClient/model/IServerObjectConfigurationStatusImpl.h"
#include "frame/ComObject.h"

namespace ltv {

// A plain holder of a service's state, filled by the site administration.
class MeridonServerObjectConfigurationStatus final
    : public ComObject<MeridonServerObjectConfigurationStatus, IServerObjectConfigurationStatus,
                       IServerObjectConfigurationStatusImpl> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonServerObjectConfigurationStatus;

  explicit MeridonServerObjectConfigurationStatus(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT get_AuxValue1(LONG* outValue) override;
  HRESULT get_AuxValue2(LONG* outValue) override;
  HRESULT get_Status(LONG* outStatus) override;
  HRESULT put_AuxValue1(LONG value) override;
  HRESULT put_AuxValue2(LONG value) override;
  HRESULT put_Status(LONG status) override;

 private:
  ~MeridonServerObjectConfigurationStatus() override = default;

  LONG m_auxValue1 = 0;
  LONG m_auxValue2 = 0;
  LONG m_status = 0;
};

}  // namespace ltv
