// MeridonCluster: one cluster of a Meridon site.
#pragma once

#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonCluster.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"

namespace ltv {

// A plain holder of one cluster of a Meridon site; it stores and hands out what it is given.
class MeridonCluster final : public ComObject<MeridonCluster, IMeridonCluster> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonCluster;

  explicit MeridonCluster(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT get_ClusterName(BSTR* outClusterName) override;
  HRESULT put_ClusterName(BSTR clusterName) override;
  HRESULT get_ClusterProtocol(IMeridonClusterProtocol** outClusterProtocol) override;
  HRESULT put_ClusterProtocol(IMeridonClusterProtocol* clusterProtocol) override;
  HRESULT put_MachineNames(IEnumBSTR* names) override;
  HRESULT get_MachineNames(IEnumBSTR** outNames) override;

 private:
  ~MeridonCluster() override = default;

  Bstr m_clusterName{u""};
  ComPtr<IMeridonClusterProtocol> m_clusterProtocol;
  std::vector<Bstr> m_machineNames;
};

}  // namespace ltv
