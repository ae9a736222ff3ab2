// MeridonServerObjectConfigurationStatus: the run state of one service of a Meridon site.
#pragma once

#include "LTVClient/Clsids.h"
#include "model/ConfigurationStatusValues.h"

namespace ltv {

// A plain holder of a service's state, filled by the site administration.
class MeridonServerObjectConfigurationStatus final
    : public detail::ConfigurationStatusValues<MeridonServerObjectConfigurationStatus> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonServerObjectConfigurationStatus;

  explicit MeridonServerObjectConfigurationStatus(IUnknown* outer = nullptr) : Base(outer) {}

 private:
  ~MeridonServerObjectConfigurationStatus() override = default;
};

}  // namespace ltv
