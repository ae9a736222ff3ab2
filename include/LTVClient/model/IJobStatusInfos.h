// IJobStatusInfos: the answer of a job list.
#pragma once

#include "LTVClient/model/IJobStatusInfo.h"
#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IJsonObject.h"
#include "LTVClient/platform/data/IStringList.h"

// Getters give E_POINTER for a NULL out-pointer and hand out new copies of texts and new
inline constexpr IID IID_IJobStatusInfos = {
    0xCD571CDC, 0x9A53, 0x4848, {0x8C, 0x96, 0x42, 0x26, 0x4D, 0xEB, 0xE6, 0x99}};
struct IJobStatusInfos : IUnknown {
  using BaseInterface = IUnknown;
  // Empties both lists, then reads the ids of "jobs" and one job per element of
  // "quorJobStatus" (a job that does not read is skipped). S_OK without "jobs"; E_FAIL for
  // NULL, a job without an id, an element that is not an object, or a "quorJobStatus" whose
  // length differs from that of "jobs" (what was read before stays).
  virtual HRESULT ReadFromJSON(IJsonObject* list) = 0;
  // The object's own list with a new reference.
  virtual HRESULT get_JobIds(IStringList** outIds) = 0;
  // E_POINTER for NULL, E_INVALIDARG (out-pointer untouched) outside the list.
  virtual HRESULT get_Element(LONG index, IJobStatusInfo** outInfo) = 0;
  // Appends, holding it; E_POINTER for NULL.
  virtual HRESULT Add(IJobStatusInfo* info) = 0;
  virtual HRESULT get_Count(LONG* outCount) = 0;
};
template <>
constexpr const IID& IidOf<IJobStatusInfos>() {
  return IID_IJobStatusInfos;
}
