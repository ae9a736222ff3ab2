// CachingStatusInfos: reading the caching status answer and the accessors.
#include "model/CachingStatusInfos.h"

#include "frame/JsonMembers.h"
#include "model/ValueFields.h"
#include "model/ValueLists.h"
#include "platform/core/DelimitedList.h"

namespace ltv {

// Turns a JSON status answer into a list of level objects, a list of job ids and one run state,
// which the accessors then hand out. FromJSON drops the earlier levels and ids, has ReadLevel
// build one object per usable element, then reads the ids and the state. The run state and the id
// list can also be set from outside, and FromJSON works on those same fields.
CachingStatusInfos::CachingStatusInfos(IUnknown* outer) : ComObject(outer) {
  // A list that cannot be made stays NULL; the reader then keeps no job ids.
  BqCreateInstance(CLSID_StringList, m_runningJobIds.Put());
}

// Case is ignored, so "partial" gives 1. Unknown text gives 0, the value a new level starts with.
static LONG LevelStatus(BSTR text) {
  if (detail::EqualsNoCase(text, u"COMPLETE")) return 2;
  if (detail::EqualsNoCase(text, u"PARTIAL")) return 1;
  return 0;
}

// One element of "lodInfos" as a new level; S_OK and NULL for an element without "levelID".
static HRESULT ReadLevel(IJsonObject* element, ComPtr<ICachingStatusInfo>& outLevel) {
  // Cleared first, so that a skipped element cannot leave an earlier level in the caller's
  // pointer.
  outLevel = nullptr;
  Bstr text;
  if (!detail::FindNonEmptyString(element, u"levelID", text)) return S_OK;
  ComPtr<ICachingStatusInfo> level;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_CachingStatusInfo, level.Put()));
  level->put_LevelID(text.Get());
  if (detail::FindNonEmptyString(element, u"status", text))
    level->put_Status(LevelStatus(text.Get()));
  using CountSetter = HRESULT (ICachingStatusInfo::*)(LONGLONG);
  // Each JSON name is paired with the interface setter for its value, so a further count needs
  // only a new row. The values go through 64 bits, as a LONG ends at 2147483647.
  const struct {
    const char16_t* name;
    CountSetter put;
  } counts[] = {{u"expectedTileCount", &ICachingStatusInfo::put_ExpectedTileCount},
                {u"tileCount", &ICachingStatusInfo::put_TileCount},
                {u"tilesSize", &ICachingStatusInfo::put_TilesSize}};
  for (const auto& count : counts) {
    // A missing or empty count leaves the level's initial 0.
    if (detail::FindNonEmptyString(element, count.name, text)) {
      ((*level).*count.put)(detail::DecimalInt64(text.Get()));
    }
  }
  double scale = 0;
  if (detail::FindDouble(element, u"scale", scale)) level->put_Scale(scale);
  LONG pixelSize = 0;
  if (detail::FindLong(element, u"pixelSize", pixelSize)) level->put_PixelSize(pixelSize);
  // "inProgress" is asked only when "isRunning" is missing.
  const bool found = detail::FindString(element, u"isRunning", text) ||
                     detail::FindString(element, u"inProgress", text);
  // `found` is tested first because `text` may still hold an earlier member's value. "TRUE" counts
  // as running; "1" does not.
  level->put_IsRunning(found && detail::EqualsNoCase(text.Get(), u"true") ? VARIANT_TRUE
                                                                          : VARIANT_FALSE);
  outLevel = level;
  return S_OK;
}

HRESULT CachingStatusInfos::FromJSON(IJsonObject* status) try {
  RETURN_HR_IF(E_FAIL, !status);
  // The list is emptied in place, so a caller that supplied it through putref_RunningJobIDs sees
  // its own list change.
  if (m_runningJobIds) m_runningJobIds->RemoveAll();
  m_levels.clear();
  const ComPtr<IJsonArray> levels = detail::FindArray(status, u"lodInfos");
  // A missing array is an error, while an empty one is a valid answer with no levels.
  RETURN_HR_IF(E_FAIL, !levels);
  const LONG count = detail::ElementCount(levels.Get());
  for (LONG i = 0; i < count; ++i) {
    const ComPtr<IJsonObject> element = detail::ElementObject(levels.Get(), i);
    RETURN_HR_IF(E_FAIL, !element);
    ComPtr<ICachingStatusInfo> level;
    RETURN_IF_FAILED(ReadLevel(element.Get(), level));
    // Skipped elements leave no gap, so indexes can differ from those in the JSON: if the second
    // of three elements has no "levelID", get_Count gives 2 and index 1 is the third element.
    if (level) m_levels.push_back(level);
  }
  Bstr text;
  if (m_runningJobIds && detail::FindNonEmptyString(status, u"runningJobIDs", text)) {
    // Blanks around an id are dropped and empty ids left out.
    const platform::DelimitedList ids(text.Get(), u";", true, true);
    // For example, "a; b;;c" adds the three ids a, b and c.
    for (int i = 0; i < ids.Count(); ++i) {
      const Bstr id(ids.Get(i));
      RETURN_IF_FAILED(m_runningJobIds->Add(id.Get()));
    }
  }
  // SUBMITTED becomes 1 and PROCESSING 2, in any case of letters; other text leaves the field as
  // it was.
  if (detail::FindNonEmptyString(status, u"cacheExecutionStatus", text)) {
    if (detail::EqualsNoCase(text.Get(), u"SUBMITTED")) {
      m_cacheExecutionStatus = 1;
    } else if (detail::EqualsNoCase(text.Get(), u"PROCESSING")) {
      m_cacheExecutionStatus = 2;
    }
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT CachingStatusInfos::get_Element(LONG index, ICachingStatusInfo** outInfo) {
  return detail::GetListElement(m_levels, index, outInfo, true);
}
HRESULT CachingStatusInfos::get_Count(LONG* outCount) {
  return detail::GetListCount(m_levels, outCount);
}
HRESULT CachingStatusInfos::put_CacheExecutionStatus(LONG status) {
  m_cacheExecutionStatus = status;
  return S_OK;
}
HRESULT CachingStatusInfos::get_CacheExecutionStatus(LONG* outStatus) {
  return detail::GetValueField(m_cacheExecutionStatus, outStatus);
}

// NULL is refused, so this cannot take the list away. It can supply one when the constructor could
// not make it, and FromJSON then stores ids in that object.
HRESULT CachingStatusInfos::putref_RunningJobIDs(IStringList* ids) {
  RETURN_IF_NULL_ARG(ids);
  if (m_runningJobIds) m_runningJobIds->RemoveAll();
  m_runningJobIds = ComPtr<IStringList>(ids);
  return S_OK;
}
HRESULT CachingStatusInfos::get_RunningJobIDs(IStringList** outIds) {
  return detail::GetObjectField(m_runningJobIds, outIds);
}

}  // namespace ltv
