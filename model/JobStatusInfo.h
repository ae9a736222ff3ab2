// JobStatusInfo: one long-running job of a server.
#pragma once

#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IJobStatusInfo.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"

namespace ltv {

// A plain holder of one long-running job of a server; it stores and hands out what it is given.
class JobStatusInfo final : public ComObject<JobStatusInfo, IJobStatusInfo> {
 public:
  static constexpr const CLSID& kClsid = CLSID_JobStatusInfo;

  // `outer` is the controlling object when this one is aggregated in COM; the default NULL makes
  // it stand alone.
  explicit JobStatusInfo(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT get_JobId(BSTR* outJobId) override;
  HRESULT put_JobId(BSTR jobId) override;
  HRESULT get_CancelJobId(BSTR* outCancelJobId) override;
  HRESULT put_CancelJobId(BSTR cancelJobId) override;
  HRESULT get_JobType(BSTR* outJobType) override;
  HRESULT put_JobType(BSTR jobType) override;
  HRESULT get_NumTasks(LONGLONG* outNumTasks) override;
  HRESULT put_NumTasks(LONGLONG numTasks) override;
  HRESULT get_NumDoneTasks(LONGLONG* outNumDoneTasks) override;
  HRESULT put_NumDoneTasks(LONGLONG numDoneTasks) override;
  HRESULT get_JobStatus(LONG* outJobStatus) override;
  HRESULT put_JobStatus(LONG jobStatus) override;
  HRESULT get_StartTime(BSTR* outStartTime) override;
  HRESULT put_StartTime(BSTR startTime) override;
  HRESULT get_AuxText(BSTR* outAuxText) override;
  HRESULT put_AuxText(BSTR auxText) override;
  HRESULT get_Extent(IExtent** outExtent) override;
  HRESULT putref_Extent(IExtent* extent) override;
  HRESULT get_NumErrorTasks(LONG* outNumErrorTasks) override;
  HRESULT put_NumErrorTasks(LONG numErrorTasks) override;
  // JobStatusInfos calls this on a new object for each status and leaves the object out of its
  // list when the call fails.
  HRESULT ReadFromJSON(IJsonObject* job) override;
  HRESULT get_LevelErrorInfo(LONG index, IJobLevelErrorInfo** outInfo) override;
  HRESULT get_LevelErrorInfoCount(LONG* outCount) override;

 private:
  // Private, since the object's life is governed by its reference count and not by a caller's
  // delete.
  ~JobStatusInfo() override = default;

  Bstr m_jobId{u""};
  // Equals m_jobId after a read that found no separate cancel id.
  Bstr m_cancelJobId{u""};
  Bstr m_jobType{u""};
  LONGLONG m_numTasks = 0;
  LONGLONG m_numDoneTasks = 0;
  // A read sets 0 to 5; 0 is also the starting value, so it can mean submitted or not yet known.
  // The setter takes any number.
  LONG m_jobStatus = 0;
  Bstr m_startTime{u""};
  // ReadFromJSON does not touch this text; only its setter does.
  Bstr m_auxText{u""};
  ComPtr<IExtent> m_extent;
  // Read from the job's own member, not summed from the level infos.
  LONG m_numErrorTasks = 0;
  // Filled only by ReadFromJSON; each entry has a level name and a count above zero.
  std::vector<ComPtr<IJobLevelErrorInfo>> m_levelErrorInfos;
};

}  // namespace ltv
