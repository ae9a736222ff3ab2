// CachingStatusInfo: the tile cache status of one level of detail.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/ICachingStatusInfo.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"

namespace ltv {

// A plain holder of the tile cache status of one level of detail; it stores and hands out what it
// is given.
class CachingStatusInfo final : public ComObject<CachingStatusInfo, ICachingStatusInfo> {
 public:
  static constexpr const CLSID& kClsid = CLSID_CachingStatusInfo;

  explicit CachingStatusInfo(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT get_LevelID(BSTR* outLevelID) override;
  HRESULT put_LevelID(BSTR levelID) override;
  HRESULT get_Scale(DOUBLE* outScale) override;
  HRESULT put_Scale(DOUBLE scale) override;
  HRESULT get_PixelSize(DOUBLE* outPixelSize) override;
  HRESULT put_PixelSize(DOUBLE pixelSize) override;
  HRESULT get_ExpectedTileCount(LONGLONG* outExpectedTileCount) override;
  HRESULT put_ExpectedTileCount(LONGLONG expectedTileCount) override;
  HRESULT get_TileCount(LONGLONG* outTileCount) override;
  HRESULT put_TileCount(LONGLONG tileCount) override;
  HRESULT get_TilesSize(LONGLONG* outTilesSize) override;
  HRESULT put_TilesSize(LONGLONG tilesSize) override;
  HRESULT get_Status(LONG* outStatus) override;
  HRESULT put_Status(LONG status) override;
  HRESULT get_AuxText(BSTR* outAuxText) override;
  HRESULT put_AuxText(BSTR auxText) override;
  HRESULT get_IsRunning(VARIANT_BOOL* outIsRunning) override;
  HRESULT put_IsRunning(VARIANT_BOOL isRunning) override;

 private:
  ~CachingStatusInfo() override = default;

  Bstr m_levelID{u""};
  DOUBLE m_scale = 0.0;
  DOUBLE m_pixelSize = 0.0;
  LONGLONG m_expectedTileCount = 0;
  LONGLONG m_tileCount = 0;
  LONGLONG m_tilesSize = 0;
  LONG m_status = 0;
  Bstr m_auxText{u""};
  VARIANT_BOOL m_isRunning = VARIANT_FALSE;
};

}  // namespace ltv
