// JobStatusInfos: the answer of a server's job list.
#pragma once

#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IJobStatusInfos.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"

namespace ltv {

// The ids of the listed jobs and one status object per job that could be read.
class JobStatusInfos final : public ComObject<JobStatusInfos, IJobStatusInfos> {
 public:
  static constexpr const CLSID& kClsid = CLSID_JobStatusInfos;

  explicit JobStatusInfos(IUnknown* outer = nullptr);

  HRESULT ReadFromJSON(IJsonObject* list) override;
  HRESULT get_JobIds(IStringList** outIds) override;
  HRESULT get_Element(LONG index, IJobStatusInfo** outInfo) override;
  HRESULT Add(IJobStatusInfo* info) override;
  HRESULT get_Count(LONG* outCount) override;

 private:
  ~JobStatusInfos() override = default;

  // The id list, made now when the constructor could not make it.
  HRESULT EnsureJobIds();

  ComPtr<IStringList> m_jobIds;
  std::vector<ComPtr<IJobStatusInfo>> m_infos;
};

}  // namespace ltv
