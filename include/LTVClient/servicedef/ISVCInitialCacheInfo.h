// ISVCInitialCacheInfo: one level of the initial cache.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Getters give E_POINTER for a NULL out-pointer; texts are handed out as new BSTR copies and
// setters copy them; object getters hand out the held object itself with a new reference (or
// NULL) and object setters hold the given object itself (NULL empties the member); flags keep
// their exact 16-bit value; numbers are stored without a range check.
inline constexpr IID IID_ISVCInitialCacheInfo = {
    0x399371DC, 0x9BC4, 0x4C58, {0x89, 0x5E, 0x54, 0xA1, 0xA8, 0xB2, 0x0C, 0x17}};
struct ISVCInitialCacheInfo : IUnknown {
  virtual HRESULT get_LevelID(LONG* outLevelID) = 0;                                      // slot 3
  virtual HRESULT put_LevelID(LONG levelID) = 0;                                          // slot 4
  virtual HRESULT get_Scale(double* outScale) = 0;                                        // slot 5
  virtual HRESULT put_Scale(double scale) = 0;                                            // slot 6
  virtual HRESULT get_Size(double* outSize) = 0;                                          // slot 7
  virtual HRESULT put_Size(double size) = 0;                                              // slot 8
  virtual HRESULT get_IsStatisticalEstimate(VARIANT_BOOL* outIsStatisticalEstimate) = 0;  // slot 9
  virtual HRESULT put_IsStatisticalEstimate(VARIANT_BOOL isStatisticalEstimate) = 0;      // slot 10
  // The tile count in decimal; the setter parses leading digits (empty or NULL: 0).
  virtual HRESULT get_NumberOfTilesText(BSTR* outNumberOfTilesText) = 0;  // slot 11
  virtual HRESULT put_NumberOfTilesText(BSTR numberOfTilesText) = 0;      // slot 12
  // The setter refuses a negative count with E_INVALIDARG.
  virtual HRESULT get_NumberOfTiles(LONGLONG* outNumberOfTiles) = 0;  // slot 13
  virtual HRESULT put_NumberOfTiles(LONGLONG numberOfTiles) = 0;      // slot 14
};
template <>
constexpr const IID& IidOf<ISVCInitialCacheInfo>() {
  return IID_ISVCInitialCacheInfo;
}
