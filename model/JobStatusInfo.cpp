// JobStatusInfo: the accessors.
#include "model/JobStatusInfo.h"

#include "frame/JsonMembers.h"
#include "model/ModelHelpers.h"
#include "model/ValueFields.h"
#include "model/ValueLists.h"

namespace ltv {

// Holds the state of one job, set field by field through the accessors or in one pass by
// ReadFromJSON. That pass insists only on a non-empty "jobId"; most other members overwrite their
// field when present and leave it alone when absent, so values from before can remain. Levels with
// failed tasks become separate info objects, appended to a list that callers can read by index but
// not set.
HRESULT JobStatusInfo::get_JobId(BSTR* outJobId) { return detail::GetTextField(m_jobId, outJobId); }
HRESULT JobStatusInfo::put_JobId(BSTR jobId) { return detail::SetPlainText(m_jobId, jobId); }
HRESULT JobStatusInfo::get_CancelJobId(BSTR* outCancelJobId) {
  return detail::GetTextField(m_cancelJobId, outCancelJobId);
}
HRESULT JobStatusInfo::put_CancelJobId(BSTR cancelJobId) {
  return detail::SetPlainText(m_cancelJobId, cancelJobId);
}
HRESULT JobStatusInfo::get_JobType(BSTR* outJobType) {
  return detail::GetTextField(m_jobType, outJobType);
}
HRESULT JobStatusInfo::put_JobType(BSTR jobType) {
  return detail::SetPlainText(m_jobType, jobType);
}
HRESULT JobStatusInfo::get_NumTasks(LONGLONG* outNumTasks) {
  return detail::GetValueField(m_numTasks, outNumTasks);
}
HRESULT JobStatusInfo::put_NumTasks(LONGLONG numTasks) {
  m_numTasks = numTasks;
  return S_OK;
}
HRESULT JobStatusInfo::get_NumDoneTasks(LONGLONG* outNumDoneTasks) {
  return detail::GetValueField(m_numDoneTasks, outNumDoneTasks);
}
HRESULT JobStatusInfo::put_NumDoneTasks(LONGLONG numDoneTasks) {
  m_numDoneTasks = numDoneTasks;
  return S_OK;
}
HRESULT JobStatusInfo::get_JobStatus(LONG* outJobStatus) {
  return detail::GetValueField(m_jobStatus, outJobStatus);
}
HRESULT JobStatusInfo::put_JobStatus(LONG jobStatus) {
  m_jobStatus = jobStatus;
  return S_OK;
}
HRESULT JobStatusInfo::get_StartTime(BSTR* outStartTime) {
  return detail::GetTextField(m_startTime, outStartTime);
}
HRESULT JobStatusInfo::put_StartTime(BSTR startTime) {
  return detail::SetPlainText(m_startTime, startTime);
}
HRESULT JobStatusInfo::get_AuxText(BSTR* outAuxText) {
  return detail::GetTextField(m_auxText, outAuxText);
}
HRESULT JobStatusInfo::put_AuxText(BSTR auxText) {
  return detail::SetPlainText(m_auxText, auxText);
}
HRESULT JobStatusInfo::get_Extent(IExtent** outExtent) {
  return detail::GetObjectField(m_extent, outExtent);
}
HRESULT JobStatusInfo::putref_Extent(IExtent* extent) {
  return detail::SetObjectField(m_extent, extent);
}
HRESULT JobStatusInfo::get_NumErrorTasks(LONG* outNumErrorTasks) {
  return detail::GetValueField(m_numErrorTasks, outNumErrorTasks);
}
HRESULT JobStatusInfo::put_NumErrorTasks(LONG numErrorTasks) {
  m_numErrorTasks = numErrorTasks;
  return S_OK;
}

namespace {

// The job state texts, compared without regard to letter case in this order.
const struct {
  const char16_t* text;
  // "ERROR" and "FAILED" share state 3, so the number does not tell which text the server sent.
  LONG state;
} kJobStates[] = {{u"SUBMITTED", 0}, {u"PROCESSING", 1},   {u"DONE", 2},    {u"ERROR", 3},
                  {u"FAILED", 3},    {u"PARTIALERROR", 4}, {u"CANCELED", 5}};

}  // namespace

// The levels of "levelStats" with failed tasks and a level name, appended to `infos`.
static HRESULT ReadLevelStats(IJsonArray* levelStats,
                              std::vector<ComPtr<IJobLevelErrorInfo>>& infos) {
  const LONG count = detail::ElementCount(levelStats);
  for (LONG i = 0; i < count; ++i) {
    const ComPtr<IJsonObject> element = detail::ElementObject(levelStats, i);
    // One element that is not an object fails the whole read; infos appended before it stay in the
    // list.
    RETURN_HR_IF(E_FAIL, !element);
    LONG errorTasks = 0;
    // Levels without failures are left out. With counts of 0, 4 and none given, only the second
    // level gets an info, at index 0, so an index here is not a level number.
    if (!detail::FindLong(element.Get(), u"numErrorTasks", errorTasks) || errorTasks <= 0) {
      continue;
    }
    ComPtr<IJobLevelErrorInfo> info;
    RETURN_IF_FAILED(BqCreateInstance(CLSID_JobLevelErrorInfo, info.Put()));
    info->put_NumErrorTasks(errorTasks);
    Bstr level;
    // Error pages are matched to an info by its level name, so an info without one could not be
    // found again. It is dropped here and its only reference goes with it.
    if (!detail::FindNonEmptyString(element.Get(), u"level", level)) continue;
    info->put_Level(level.Get());
    infos.push_back(info);
  }
  return S_OK;
}

// The try around the whole body turns an exception, such as a failed allocation while the list
// grows, into an HRESULT, so that none crosses the COM interface.
HRESULT JobStatusInfo::ReadFromJSON(IJsonObject* job) try {
  RETURN_HR_IF(E_FAIL, !job);
  Bstr text;
  // Tested before any field is written: a job without an id leaves the object unchanged.
  RETURN_HR_IF(E_FAIL, !detail::FindNonEmptyString(job, u"jobId", text));
  m_jobId = text;
  // Without a cancel id the job's own id takes its place, even over one set earlier. A job "j1"
  // with no "cancelJobID" ends up with "j1" in both fields. Note the capital "ID" in this member
  // name, unlike "jobId".
  m_cancelJobId = detail::FindNonEmptyString(job, u"cancelJobID", text) ? text : m_jobId;
  // Unlike the other texts here, an empty job type is accepted and replaces the old one.
  if (detail::FindString(job, u"jobType", text)) m_jobType = text;
  if (detail::FindNonEmptyString(job, u"jobStatus", text)) {
    // The first matching text decides. "failed" passes four entries, matches "FAILED" and gives 3;
    // a text that matches no entry keeps the previous state and is no error.
    for (const auto& state : kJobStates) {
      if (detail::EqualsNoCase(text.Get(), state.text)) {
        m_jobStatus = state.state;
        break;
      }
    }
  }
  if (ComPtr<IExtent> extent = detail::ExtentFromJson(detail::FindObject(job, u"extent").Get())) {
    m_extent = extent;
  }
  if (detail::FindNonEmptyString(job, u"startTime", text)) m_startTime = text;
  // The two task totals are read as decimal text and converted to 64 bits, whereas the error count
  // below is read as a LONG.
  if (detail::FindNonEmptyString(job, u"numTasks", text)) {
    m_numTasks = detail::DecimalInt64(text.Get());
  }
  if (detail::FindNonEmptyString(job, u"numDoneTasks", text)) {
    m_numDoneTasks = detail::DecimalInt64(text.Get());
  }
  // The result is ignored because the member is optional.
  detail::FindLong(job, u"numErrorTasks", m_numErrorTasks);
  if (const ComPtr<IJsonArray> levelStats = detail::FindArray(job, u"levelStats")) {
    // A failure here is returned after the fields above have been set, so the caller then holds a
    // partly read job.
    RETURN_IF_FAILED(ReadLevelStats(levelStats.Get(), m_levelErrorInfos));
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT JobStatusInfo::get_LevelErrorInfo(LONG index, IJobLevelErrorInfo** outInfo) {
  return detail::GetListElement(m_levelErrorInfos, index, outInfo);
}
HRESULT JobStatusInfo::get_LevelErrorInfoCount(LONG* outCount) {
  return detail::GetListCount(m_levelErrorInfos, outCount);
}

}  // namespace ltv
