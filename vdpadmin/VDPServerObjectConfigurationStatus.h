// VDPServerObjectConfigurationStatus: the run state of one service of a spatial data server.
#pragma once

#include "LTVClient/Clsids.h"
#include "model/ConfigurationStatusValues.h"

namespace ltv {

// A plain holder of a feature service's state (0 started, 2 otherwise) and two instance counts.
class VDPServerObjectConfigurationStatus final
    : public detail::ConfigurationStatusValues<VDPServerObjectConfigurationStatus> {
 public:
  static constexpr const CLSID& kClsid = CLSID_VDPServerObjectConfigurationStatus;

  explicit VDPServerObjectConfigurationStatus(IUnknown* outer = nullptr) : Base(outer) {}

 private:
  ~VDPServerObjectConfigurationStatus() override = default;
};

}  // namespace ltv
