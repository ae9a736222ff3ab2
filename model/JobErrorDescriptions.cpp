// JobErrorDescriptions: reading a page of failed tasks and the accessors.
#include "model/JobErrorDescriptions.h"

#include "frame/JsonMembers.h"
#include "model/ModelHelpers.h"
#include "model/ValueFields.h"
#include "model/ValueLists.h"

namespace ltv {

// Collects failed tasks from JSON pages and keeps a page cursor for each level. The level error
// infos have to be added through AddLevelErrorInfo before ReadFromJSON runs, because a page whose
// level matches none of them is refused with E_FAIL. A page that names a next id moves its level's
// cursor on, and its tasks are appended to the one list shared by all levels. Nothing is cleared
// between pages.
ComPtr<IJobLevelErrorInfo> JobErrorDescriptions::FindLevel(BSTR level) const {
  for (const ComPtr<IJobLevelErrorInfo>& info : m_levelErrorInfos) {
    Bstr infoLevel;
    // An info whose level cannot be read is passed over, and a NULL `level` is compared as empty
    // text.
    if (SUCCEEDED(info->get_Level(infoLevel.Put())) &&
        detail::EqualsNoCase(infoLevel.Get(), level ? level : u"")) {
      return info;
    }
  }
  return nullptr;
}

// Reads one task into `description`; members that are missing or empty change nothing.
static void ReadTask(IJsonObject* task, IJobErrorDescription* description) {
  // The description is touched only when an extent could be made, so otherwise it keeps the NULL
  // it was created with.
  if (ComPtr<IExtent> extent = detail::ExtentFromJson(detail::FindObject(task, u"extent").Get())) {
    description->putref_Extent(extent.Get());
  }
  Bstr text;
  if (detail::FindNonEmptyString(task, u"submitTime", text))
    description->put_SubmitTime(text.Get());
  if (detail::FindNonEmptyString(task, u"message", text)) description->put_Message(text.Get());
}

// Works in place as it goes: if the third of five task elements yields no object, the result is
// E_FAIL with two tasks already added and the cursor already moved.
HRESULT JobErrorDescriptions::ReadFromJSON(IJsonObject* page) try {
  RETURN_HR_IF(E_FAIL, !page);
  Bstr levelId;
  // "level" is tried only when "levelId" is missing or empty; the read fails when neither gives a
  // text.
  RETURN_HR_IF(E_FAIL, !detail::FindNonEmptyString(page, u"levelId", levelId) &&
                           !detail::FindNonEmptyString(page, u"level", levelId));
  const ComPtr<IJobLevelErrorInfo> level = FindLevel(levelId.Get());
  RETURN_HR_IF(E_FAIL, !level);
  Bstr cursor;
  // A "nextId" of "250" becomes the level's new cursor. A page without one must carry "endId" "0",
  // and then the info's cursor is left as it was; an "endId" of "17" fails the read.
  if (detail::FindNonEmptyString(page, u"nextId", cursor)) {
    level->put_NextId(cursor.Get());
  } else {
    // The last page says so with an end id of "0".
    RETURN_HR_IF(E_FAIL,
                 !detail::FindNonEmptyString(page, u"endId", cursor) || cursor.View() != u"0");
  }
  const ComPtr<IJsonArray> tasks = detail::FindArray(page, u"tasks");
  // A page without a task array is a success, with the cursor step already done.
  if (!tasks) return S_OK;
  const LONG count = detail::ElementCount(tasks.Get());
  for (LONG i = 0; i < count; ++i) {
    const ComPtr<IJsonObject> task = detail::ElementObject(tasks.Get(), i);
    RETURN_HR_IF(E_FAIL, !task);
    ComPtr<IJobErrorDescription> description;
    RETURN_IF_FAILED(BqCreateInstance(CLSID_JobErrorDescription, description.Put()));
    // This is the page's own spelling of the level, which can differ in letter case from that of
    // the matched info.
    description->put_Level(levelId.Get());
    ReadTask(task.Get(), description.Get());
    RETURN_IF_FAILED(Add(description.Get()));
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT JobErrorDescriptions::get_AuxText(BSTR* outAuxText) {
  return detail::GetTextField(m_auxText, outAuxText);
}
HRESULT JobErrorDescriptions::put_AuxText(BSTR auxText) {
  return detail::SetPlainText(m_auxText, auxText);
}
HRESULT JobErrorDescriptions::get_AuxValue(LONG* outAuxValue) {
  return detail::GetValueField(m_auxValue, outAuxValue);
}
HRESULT JobErrorDescriptions::put_AuxValue(LONG auxValue) {
  m_auxValue = auxValue;
  return S_OK;
}
HRESULT JobErrorDescriptions::get_Element(LONG index, IJobErrorDescription** outDescription) {
  return detail::GetListElement(m_descriptions, index, outDescription);
}
HRESULT JobErrorDescriptions::Add(IJobErrorDescription* description) {
  return detail::AppendToList(m_descriptions, description);
}
HRESULT JobErrorDescriptions::get_Count(LONG* outCount) {
  return detail::GetListCount(m_descriptions, outCount);
}
HRESULT JobErrorDescriptions::AddLevelErrorInfo(IJobLevelErrorInfo* info) {
  return detail::AppendToList(m_levelErrorInfos, info);
}
HRESULT JobErrorDescriptions::get_LevelErrorInfo(LONG index, IJobLevelErrorInfo** outInfo) {
  return detail::GetListElement(m_levelErrorInfos, index, outInfo);
}
HRESULT JobErrorDescriptions::get_LevelErrorInfoCount(LONG* outCount) {
  return detail::GetListCount(m_levelErrorInfos, outCount);
}

}  // namespace ltv
