// IJobErrorDescriptions: the failed tasks of a job read so far, and the level cursors they are read
// by.
#pragma once

#include "LTVClient/model/IJobErrorDescription.h"
#include "LTVClient/model/IJobLevelErrorInfo.h"
#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IJsonObject.h"

// Getters give E_POINTER for a NULL out-pointer and hand out new copies of texts and new
// references to objects; text setters copy the text (NULL stores the empty text); putref_Extent
// holds the given extent (NULL allowed). Indexed getters give E_POINTER for NULL, then NULL and
// E_INVALIDARG for an index outside the list.
inline constexpr IID IID_IJobErrorDescriptions = {
    0xA81B6FAD, 0xF86D, 0x45C0, {0xB5, 0x03, 0xAF, 0x2F, 0x20, 0x09, 0xDA, 0x62}};
struct IJobErrorDescriptions : IUnknown {
  using BaseInterface = IUnknown;
  // Reads one page of failed tasks of a level added with AddLevelErrorInfo (matched by
  // "levelId" or "level", letter case ignored), moves that level's next id on and appends the
  // page's tasks. E_FAIL for NULL, for a page of no added level, for a page with neither
  // "nextId" nor "endId" "0", and for a task that is not an object (the tasks before it stay).
  virtual HRESULT ReadFromJSON(IJsonObject* page) = 0;
  // Kept for the caller.
  virtual HRESULT get_AuxText(BSTR* outAuxText) = 0;
  virtual HRESULT put_AuxText(BSTR auxText) = 0;
  // Kept for the caller.
  virtual HRESULT get_AuxValue(LONG* outAuxValue) = 0;
  virtual HRESULT put_AuxValue(LONG auxValue) = 0;
  virtual HRESULT get_Element(LONG index, IJobErrorDescription** outDescription) = 0;
  // Appends, holding it; E_POINTER for NULL.
  virtual HRESULT Add(IJobErrorDescription* description) = 0;
  virtual HRESULT get_Count(LONG* outCount) = 0;
  // Appends, holding it; E_POINTER for NULL.
  virtual HRESULT AddLevelErrorInfo(IJobLevelErrorInfo* info) = 0;
  virtual HRESULT get_LevelErrorInfo(LONG index, IJobLevelErrorInfo** outInfo) = 0;
  virtual HRESULT get_LevelErrorInfoCount(LONG* outCount) = 0;
};
template <>
constexpr const IID& IidOf<IJobErrorDescriptions>() {
  return IID_IJobErrorDescriptions;
}
