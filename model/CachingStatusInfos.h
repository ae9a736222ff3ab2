// CachingStatusInfos: a server's tile cache status of one service.
#pragma once

#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/ICachingStatusInfos.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"

namespace ltv {

// One status per level of detail, the running caching job ids and the state of the cache run.
class CachingStatusInfos final : public ComObject<CachingStatusInfos, ICachingStatusInfos> {
 public:
  static constexpr const CLSID& kClsid = CLSID_CachingStatusInfos;

  explicit CachingStatusInfos(IUnknown* outer = nullptr);

  HRESULT FromJSON(IJsonObject* status) override;
  HRESULT get_Element(LONG index, ICachingStatusInfo** outInfo) override;
  HRESULT get_Count(LONG* outCount) override;
  HRESULT put_CacheExecutionStatus(LONG status) override;
  HRESULT get_CacheExecutionStatus(LONG* outStatus) override;
  HRESULT putref_RunningJobIDs(IStringList* ids) override;
  HRESULT get_RunningJobIDs(IStringList** outIds) override;

 private:
  ~CachingStatusInfos() override = default;

  ComPtr<IStringList> m_runningJobIds;
  LONG m_cacheExecutionStatus = 0;
  std::vector<ComPtr<ICachingStatusInfo>> m_levels;
};

}  // namespace ltv
