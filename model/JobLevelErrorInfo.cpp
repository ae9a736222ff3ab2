// JobLevelErrorInfo: the accessors.
#include "model/JobLevelErrorInfo.h"

#include "model/ModelHelpers.h"
#include "model/ValueFields.h"
#include "model/ValueLists.h"

namespace ltv {

// Holds a level name, a page cursor and a failed-task count that do not affect one another.
// JobStatusInfo fills in name and count, and JobErrorDescriptions moves the cursor on as it reads
// pages.
HRESULT JobLevelErrorInfo::get_Level(BSTR* outLevel) {
  return detail::GetTextField(m_level, outLevel);
}
HRESULT JobLevelErrorInfo::put_Level(BSTR level) { return detail::SetPlainText(m_level, level); }
HRESULT JobLevelErrorInfo::get_NextId(BSTR* outNextId) {
  return detail::GetTextField(m_nextId, outNextId);
}
HRESULT JobLevelErrorInfo::put_NextId(BSTR nextId) {
  return detail::SetPlainText(m_nextId, nextId);
}
HRESULT JobLevelErrorInfo::get_NumErrorTasks(LONG* outNumErrorTasks) {
  return detail::GetValueField(m_numErrorTasks, outNumErrorTasks);
}
// Stored unchecked; the rule that a count must be above zero is applied by JobStatusInfo's reader.
HRESULT JobLevelErrorInfo::put_NumErrorTasks(LONG numErrorTasks) {
  m_numErrorTasks = numErrorTasks;
  return S_OK;
}

}  // namespace ltv
