// IJobLevelErrorInfo: the failed tasks of one level of a job and the cursor of their pages.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Getters give E_POINTER for a NULL out-pointer and hand out new copies of texts; text
// setters copy the text (NULL stores the empty text).
inline constexpr IID IID_IJobLevelErrorInfo = {
    0xD27A4B9A, 0xEE80, 0x456E, {0xB7, 0xE8, 0x34, 0xB5, 0xAE, 0xEE, 0x8F, 0xF2}};
struct IJobLevelErrorInfo : IUnknown {
  using BaseInterface = IUnknown;
  virtual HRESULT get_Level(BSTR* outLevel) = 0;
  virtual HRESULT put_Level(BSTR level) = 0;
  // The id from which the next page of failed tasks is read; "0" at first.
  virtual HRESULT get_NextId(BSTR* outNextId) = 0;
  virtual HRESULT put_NextId(BSTR nextId) = 0;
  virtual HRESULT get_NumErrorTasks(LONG* outNumErrorTasks) = 0;
  virtual HRESULT put_NumErrorTasks(LONG numErrorTasks) = 0;
};
template <>
constexpr const IID& IidOf<IJobLevelErrorInfo>() {
  return IID_IJobLevelErrorInfo;
}
