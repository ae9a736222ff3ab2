// ICachingStatusInfos: a server's tile cache status of a service.
#pragma once

#include "LTVClient/model/ICachingStatusInfo.h"
#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IJsonObject.h"
#include "LTVClient/platform/data/IStringList.h"

// Getters give E_POINTER for a NULL out-pointer and hand out new copies of texts; text
inline constexpr IID IID_ICachingStatusInfos = {
    0xDFA203EA, 0x5576, 0x45E5, {0xB2, 0xB4, 0x0C, 0xEE, 0xB1, 0xF8, 0x34, 0x4A}};
struct ICachingStatusInfos : IUnknown {
  using BaseInterface = IUnknown;
  // Empties the levels and the running job ids, then reads "lodInfos" (levels without
  // "levelID" are skipped), "runningJobIDs" (split at ";") and "cacheExecutionStatus" (kept
  // when missing or unknown). E_FAIL for NULL, a missing "lodInfos" and an element that is not
  // an object (the levels before it stay).
  virtual HRESULT FromJSON(IJsonObject* status) = 0;
  // E_POINTER for NULL, E_INVALIDARG (out-pointer untouched) outside the list.
  virtual HRESULT get_Element(LONG index, ICachingStatusInfo** outInfo) = 0;
  virtual HRESULT get_Count(LONG* outCount) = 0;
  // 0 not read, 1 SUBMITTED, 2 PROCESSING.
  virtual HRESULT put_CacheExecutionStatus(LONG cacheExecutionStatus) = 0;
  virtual HRESULT get_CacheExecutionStatus(LONG* outCacheExecutionStatus) = 0;
  // Empties the list held so far, then holds the given one; E_POINTER for NULL.
  virtual HRESULT putref_RunningJobIDs(IStringList* ids) = 0;
  // The held list itself with a new reference, or NULL.
  virtual HRESULT get_RunningJobIDs(IStringList** outIds) = 0;
};
template <>
constexpr const IID& IidOf<ICachingStatusInfos>() {
  return IID_ICachingStatusInfos;
}
