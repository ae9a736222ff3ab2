// CachingStatusInfo: the accessors.
#include "model/CachingStatusInfo.h"

#include "model/ModelHelpers.h"
#include "model/ValueFields.h"
#include "model/ValueLists.h"

namespace ltv {

// Keeps the figures of one cache level as independent fields, with no check or calculation between
// them. Getters leave the out-pointer to the shared field helpers; number and flag setters assign
// directly and return S_OK, while the text setters return their helper's result. Setters can be
// called in any order, and a field that was not set reads as zero, empty text or VARIANT_FALSE.
HRESULT CachingStatusInfo::get_LevelID(BSTR* outLevelID) {
  return detail::GetTextField(m_levelID, outLevelID);
}
HRESULT CachingStatusInfo::put_LevelID(BSTR levelID) {
  return detail::SetPlainText(m_levelID, levelID);
}
HRESULT CachingStatusInfo::get_Scale(DOUBLE* outScale) {
  return detail::GetValueField(m_scale, outScale);
}
// No range is enforced: zero, negative and NaN values are stored as they come.
HRESULT CachingStatusInfo::put_Scale(DOUBLE scale) {
  m_scale = scale;
  return S_OK;
}
HRESULT CachingStatusInfo::get_PixelSize(DOUBLE* outPixelSize) {
  return detail::GetValueField(m_pixelSize, outPixelSize);
}
HRESULT CachingStatusInfo::put_PixelSize(DOUBLE pixelSize) {
  m_pixelSize = pixelSize;
  return S_OK;
}
HRESULT CachingStatusInfo::get_ExpectedTileCount(LONGLONG* outExpectedTileCount) {
  return detail::GetValueField(m_expectedTileCount, outExpectedTileCount);
}
HRESULT CachingStatusInfo::put_ExpectedTileCount(LONGLONG expectedTileCount) {
  m_expectedTileCount = expectedTileCount;
  return S_OK;
}
HRESULT CachingStatusInfo::get_TileCount(LONGLONG* outTileCount) {
  return detail::GetValueField(m_tileCount, outTileCount);
}
// The count is not compared with the expected one, so it may exceed it.
HRESULT CachingStatusInfo::put_TileCount(LONGLONG tileCount) {
  m_tileCount = tileCount;
  return S_OK;
}
HRESULT CachingStatusInfo::get_TilesSize(LONGLONG* outTilesSize) {
  return detail::GetValueField(m_tilesSize, outTilesSize);
}
HRESULT CachingStatusInfo::put_TilesSize(LONGLONG tilesSize) {
  m_tilesSize = tilesSize;
  return S_OK;
}
HRESULT CachingStatusInfo::get_Status(LONG* outStatus) {
  return detail::GetValueField(m_status, outStatus);
}
// Any LONG is accepted; the reader in CachingStatusInfos sets 0, 1 or 2.
HRESULT CachingStatusInfo::put_Status(LONG status) {
  m_status = status;
  return S_OK;
}
HRESULT CachingStatusInfo::get_AuxText(BSTR* outAuxText) {
  return detail::GetTextField(m_auxText, outAuxText);
}
HRESULT CachingStatusInfo::put_AuxText(BSTR auxText) {
  return detail::SetPlainText(m_auxText, auxText);
}
HRESULT CachingStatusInfo::get_IsRunning(VARIANT_BOOL* outIsRunning) {
  return detail::GetValueField(m_isRunning, outIsRunning);
}
// The value is not normalized to VARIANT_TRUE or VARIANT_FALSE: a 1 is stored as 1, so a
// comparison with VARIANT_TRUE, which is -1, fails.
HRESULT CachingStatusInfo::put_IsRunning(VARIANT_BOOL isRunning) {
  m_isRunning = isRunning;
  return S_OK;
}

}  // namespace ltv
