// IMeridonIndexingStatus: the search indexing of a service.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Getters give E_POINTER for a NULL out-pointer and hand out new copies of texts; text
// setters copy the text. NULL stores the empty text; a new object holds empty texts and zeros.
inline constexpr IID IID_IMeridonIndexingStatus = {
    0x219024AB, 0xB5DF, 0x4A95, {0x88, 0xCC, 0xC2, 0xFA, 0x5F, 0x67, 0x03, 0x28}};
struct IMeridonIndexingStatus : IUnknown {
  using BaseInterface = IUnknown;
  virtual HRESULT get_NextFullIndexingStartTime(BSTR* outNextFullIndexingStartTime) = 0;
  virtual HRESULT put_NextFullIndexingStartTime(BSTR nextFullIndexingStartTime) = 0;
  virtual HRESULT get_NextIncrementalIndexingStartTime(
      BSTR* outNextIncrementalIndexingStartTime) = 0;
  virtual HRESULT put_NextIncrementalIndexingStartTime(BSTR nextIncrementalIndexingStartTime) = 0;
  virtual HRESULT get_ItemsIndexed(LONG* outItemsIndexed) = 0;
  virtual HRESULT put_ItemsIndexed(LONG itemsIndexed) = 0;
  virtual HRESULT get_TimeUsed(LONG* outTimeUsed) = 0;
  virtual HRESULT put_TimeUsed(LONG timeUsed) = 0;
  virtual HRESULT get_IsRunning(VARIANT_BOOL* outIsRunning) = 0;
  virtual HRESULT put_IsRunning(VARIANT_BOOL isRunning) = 0;
  // 0 quorIndexingTypeIncremental, 1 quorIndexingTypeFull.
  virtual HRESULT get_IndexingType(LONG* outIndexingType) = 0;
  virtual HRESULT put_IndexingType(LONG indexingType) = 0;
  // As IndexingType.
  virtual HRESULT get_NextIndexingType(LONG* outNextIndexingType) = 0;
  virtual HRESULT put_NextIndexingType(LONG nextIndexingType) = 0;
};
template <>
constexpr const IID& IidOf<IMeridonIndexingStatus>() {
  return IID_IMeridonIndexingStatus;
}
