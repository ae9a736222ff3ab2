// JobStatusInfos: reading a job list and the accessors.
#include "model/JobStatusInfos.h"

#include "frame/JsonMembers.h"
#include "model/ValueFields.h"
#include "model/ValueLists.h"

namespace ltv {

JobStatusInfos::JobStatusInfos(IUnknown* outer) : ComObject(outer) { EnsureJobIds(); }

HRESULT JobStatusInfos::EnsureJobIds() {
  if (m_jobIds) return S_OK;
  return BqCreateInstance(CLSID_StringList, m_jobIds.Put());
}

// The id of a "jobs" element: its "id", else its "jobId"; false when it has neither.
static bool ReadJobId(IJsonObject* job, Bstr& outId) {
  return detail::FindNonEmptyString(job, u"id", outId) ||
         detail::FindNonEmptyString(job, u"jobId", outId);
}

HRESULT JobStatusInfos::ReadFromJSON(IJsonObject* list) try {
  RETURN_HR_IF(E_FAIL, !list);
  RETURN_IF_FAILED(EnsureJobIds());
  m_jobIds->RemoveAll();
  m_infos.clear();
  const ComPtr<IJsonArray> jobs = detail::FindArray(list, u"jobs");
  if (!jobs) return S_OK;
  const LONG count = detail::ElementCount(jobs.Get());
  for (LONG i = 0; i < count; ++i) {
    const ComPtr<IJsonObject> job = detail::ElementObject(jobs.Get(), i);
    Bstr id;
    RETURN_HR_IF(E_FAIL, !job || !ReadJobId(job.Get(), id));
    RETURN_IF_FAILED(m_jobIds->Add(id.Get()));
  }
  const ComPtr<IJsonArray> statuses = detail::FindArray(list, u"quorJobStatus");
  if (!statuses) return S_OK;
  RETURN_HR_IF(E_FAIL, detail::ElementCount(statuses.Get()) != count);
  for (LONG i = 0; i < count; ++i) {
    const ComPtr<IJsonObject> status = detail::ElementObject(statuses.Get(), i);
    RETURN_HR_IF(E_FAIL, !status);
    ComPtr<IJobStatusInfo> info;
    RETURN_IF_FAILED(BqCreateInstance(CLSID_JobStatusInfo, info.Put()));
    // A job that does not read is left out, so there can be fewer infos than ids.
    if (SUCCEEDED(info->ReadFromJSON(status.Get()))) RETURN_IF_FAILED(Add(info.Get()));
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT JobStatusInfos::get_JobIds(IStringList** outIds) {
  return detail::GetObjectField(m_jobIds, outIds);
}
HRESULT JobStatusInfos::get_Element(LONG index, IJobStatusInfo** outInfo) {
  return detail::GetListElement(m_infos, index, outInfo, true);
}
HRESULT JobStatusInfos::Add(IJobStatusInfo* info) { return detail::AppendToList(m_infos, info); }
HRESULT JobStatusInfos::get_Count(LONG* outCount) {
  return detail::GetListCount(m_infos, outCount);
}

}  // namespace ltv
