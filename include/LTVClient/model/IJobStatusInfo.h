// IJobStatusInfo: one long-running job of a server.
#pragma once

#include "LTVClient/model/IJobLevelErrorInfo.h"
#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IExtent.h"
#include "LTVClient/platform/data/IJsonObject.h"

// Getters give E_POINTER for a NULL out-pointer and hand out new copies of texts and new
// references to objects; text setters copy the text (NULL stores the empty text); putref_Extent
// holds the given extent (NULL allowed). Indexed getters give E_POINTER for NULL, then NULL and
// E_INVALIDARG for an index outside the list.
inline constexpr IID IID_IJobStatusInfo = {
    0x50F32C8C, 0x994E, 0x4A20, {0x94, 0xD0, 0xC2, 0xCA, 0x74, 0x20, 0x47, 0xBF}};
struct IJobStatusInfo : IUnknown {
  using BaseInterface = IUnknown;
  // Fills the job from its JSON; members that are missing leave their fields, and the
  // levels with failed tasks are appended. E_FAIL for NULL or a missing or empty "jobId"
  // (nothing changes), and for a "levelStats" element that is not an object.
  virtual HRESULT ReadFromJSON(IJsonObject* job) = 0;
  virtual HRESULT get_JobId(BSTR* outJobId) = 0;
  virtual HRESULT put_JobId(BSTR jobId) = 0;
  virtual HRESULT get_CancelJobId(BSTR* outCancelJobId) = 0;
  virtual HRESULT put_CancelJobId(BSTR cancelJobId) = 0;
  virtual HRESULT get_JobType(BSTR* outJobType) = 0;
  virtual HRESULT put_JobType(BSTR jobType) = 0;
  virtual HRESULT get_NumTasks(LONGLONG* outNumTasks) = 0;
  virtual HRESULT put_NumTasks(LONGLONG numTasks) = 0;
  virtual HRESULT get_NumDoneTasks(LONGLONG* outNumDoneTasks) = 0;
  virtual HRESULT put_NumDoneTasks(LONGLONG numDoneTasks) = 0;
  // 0 SUBMITTED, 1 PROCESSING, 2 DONE, 3 ERROR or FAILED, 4 PARTIALERROR, 5 CANCELED.
  virtual HRESULT put_JobStatus(LONG jobStatus) = 0;
  virtual HRESULT get_JobStatus(LONG* outJobStatus) = 0;
  virtual HRESULT put_StartTime(BSTR startTime) = 0;
  virtual HRESULT get_StartTime(BSTR* outStartTime) = 0;
  // Kept for the caller.
  virtual HRESULT put_AuxText(BSTR auxText) = 0;
  virtual HRESULT get_AuxText(BSTR* outAuxText) = 0;
  virtual HRESULT putref_Extent(IExtent* extent) = 0;
  virtual HRESULT get_Extent(IExtent** outExtent) = 0;
  virtual HRESULT get_NumErrorTasks(LONG* outNumErrorTasks) = 0;
  virtual HRESULT put_NumErrorTasks(LONG numErrorTasks) = 0;
  virtual HRESULT get_LevelErrorInfo(LONG index, IJobLevelErrorInfo** outInfo) = 0;
  virtual HRESULT get_LevelErrorInfoCount(LONG* outCount) = 0;
};
template <>
constexpr const IID& IidOf<IJobStatusInfo>() {
  return IID_IJobStatusInfo;
}
