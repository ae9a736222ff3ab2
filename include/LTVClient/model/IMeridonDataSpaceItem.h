// IMeridonDataSpaceItem: a data item registered with a site.
#pragma once

#include "LTVClient/frame/IEnumBSTR.h"
#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IJsonObject.h"
#include "LTVClient/platform/data/IPropertySet.h"

// Getters give E_POINTER for a NULL out-pointer and hand out new copies of texts; text
// setters copy the text. NULL stores the empty text; object setters hold the given object itself.
inline constexpr IID IID_IMeridonDataSpaceItem = {
    0xEFF9370B, 0xC415, 0x4292, {0x87, 0x23, 0xE0, 0x49, 0xEC, 0xFC, 0x17, 0x7E}};
struct IMeridonDataSpaceItem : IUnknown {
  using BaseInterface = IUnknown;
  virtual HRESULT put_Id(BSTR id) = 0;
  virtual HRESULT get_Id(BSTR* outId) = 0;
  // 0 datadir, 1 folder, 2 fgdb, 3 egdb, 4 dataset, 5 nosql.
  virtual HRESULT put_Type(LONG type) = 0;
  virtual HRESULT get_Type(LONG* outType) = 0;
  virtual HRESULT put_Path(BSTR path) = 0;
  virtual HRESULT get_Path(BSTR* outPath) = 0;
  virtual HRESULT put_ClientPath(BSTR clientPath) = 0;
  virtual HRESULT get_ClientPath(BSTR* outClientPath) = 0;
  // E_POINTER for NULL (the list stays). Otherwise empties the list and keeps each text
  // handed out while Next gives S_OK and a text; the result is the last result of Next (S_FALSE
  // after a complete walk).
  virtual HRESULT put_References(IEnumBSTR* references) = 0;
  // A new enumerator over copies of the references.
  virtual HRESULT get_References(IEnumBSTR** outReferences) = 0;
  // The item's information; a new item holds an empty set.
  virtual HRESULT put_Info(IPropertySet* info) = 0;
  virtual HRESULT get_Info(IPropertySet** outInfo) = 0;
  virtual HRESULT put_Provider(BSTR provider) = 0;
  virtual HRESULT get_Provider(BSTR* outProvider) = 0;
  // The JSON object the information came from, kept beside the set; NULL at first.
  virtual HRESULT put_InfoObject(IJsonObject* infoObject) = 0;
  virtual HRESULT get_InfoObject(IJsonObject** outInfoObject) = 0;
};
template <>
constexpr const IID& IidOf<IMeridonDataSpaceItem>() {
  return IID_IMeridonDataSpaceItem;
}
