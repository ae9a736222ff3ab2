// ConfigurationStatusValues: the three values of a service's run-state object, shared by the run
// states of the site, the portal and the spatial data server.
#pragma once

#include "LTVClient/model/IServerObjectConfigurationStatus.h"
#include "LTVClient/model/IServerObjectConfigurationStatusImpl.h"
#include "frame/ComObject.h"
#include "model/ValueFields.h"

namespace ltv::detail {

// Two instance counts and the run state (0 started), each stored unchecked; all start at 0.
template <class Derived>
class ConfigurationStatusValues : public ComObject<Derived, IServerObjectConfigurationStatus,
                                                   IServerObjectConfigurationStatusImpl> {
 public:
  HRESULT get_AuxValue1(LONG* outValue) override { return GetValueField(m_auxValue1, outValue); }
  HRESULT get_AuxValue2(LONG* outValue) override { return GetValueField(m_auxValue2, outValue); }
  HRESULT get_Status(LONG* outStatus) override { return GetValueField(m_status, outStatus); }
  HRESULT put_AuxValue1(LONG value) override {
    m_auxValue1 = value;
    return S_OK;
  }
  HRESULT put_AuxValue2(LONG value) override {
    m_auxValue2 = value;
    return S_OK;
  }
  HRESULT put_Status(LONG status) override {
    m_status = status;
    return S_OK;
  }

 protected:
  using Base = ConfigurationStatusValues;
  explicit ConfigurationStatusValues(IUnknown* outer)
      : ComObject<Derived, IServerObjectConfigurationStatus, IServerObjectConfigurationStatusImpl>(
            outer) {}
  ~ConfigurationStatusValues() override = default;

 private:
  LONG m_auxValue1 = 0;
  LONG m_auxValue2 = 0;
  LONG m_status = 0;
};

}  // namespace ltv::detail
