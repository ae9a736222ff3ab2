// ICachingStatusInfo: the tile cache status of one level.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Getters give E_POINTER for a NULL out-pointer and hand out new copies of texts; text
// setters copy the text (NULL stores the empty text); values are not checked.
inline constexpr IID IID_ICachingStatusInfo = {
    0x30A800BC, 0x0CBE, 0x4AFA, {0xBE, 0x04, 0x14, 0x52, 0x95, 0x42, 0x2B, 0x2B}};
struct ICachingStatusInfo : IUnknown {
  using BaseInterface = IUnknown;
  virtual HRESULT get_LevelID(BSTR* outLevelID) = 0;
  virtual HRESULT put_LevelID(BSTR levelID) = 0;
  virtual HRESULT get_Scale(DOUBLE* outScale) = 0;
  virtual HRESULT put_Scale(DOUBLE scale) = 0;
  virtual HRESULT get_PixelSize(DOUBLE* outPixelSize) = 0;
  virtual HRESULT put_PixelSize(DOUBLE pixelSize) = 0;
  virtual HRESULT get_ExpectedTileCount(LONGLONG* outExpectedTileCount) = 0;
  virtual HRESULT put_ExpectedTileCount(LONGLONG expectedTileCount) = 0;
  virtual HRESULT get_TileCount(LONGLONG* outTileCount) = 0;
  virtual HRESULT put_TileCount(LONGLONG tileCount) = 0;
  virtual HRESULT get_TilesSize(LONGLONG* outTilesSize) = 0;
  virtual HRESULT put_TilesSize(LONGLONG tilesSize) = 0;
  // 0 NONE, 1 PARTIAL, 2 COMPLETE.
  virtual HRESULT get_Status(LONG* outStatus) = 0;
  virtual HRESULT put_Status(LONG status) = 0;
  // Kept for the caller.
  virtual HRESULT get_AuxText(BSTR* outAuxText) = 0;
  virtual HRESULT put_AuxText(BSTR auxText) = 0;
  virtual HRESULT get_IsRunning(VARIANT_BOOL* outIsRunning) = 0;
  virtual HRESULT put_IsRunning(VARIANT_BOOL isRunning) = 0;
};
template <>
constexpr const IID& IidOf<ICachingStatusInfo>() {
  return IID_ICachingStatusInfo;
}
