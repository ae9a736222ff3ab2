// ISVCInitialCache: the initial-cache settings of a service definition.
#pragma once

#include "LTVClient/servicedef/ISVCInitialCacheInfos.h"
#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IExtent.h"

// Getters give E_POINTER for a NULL out-pointer; texts are handed out as new BSTR copies and
// setters copy them; object getters hand out the held object itself with a new reference (or
// NULL) and object setters hold the given object itself (NULL empties the member); flags keep
// their exact 16-bit value; numbers are stored without a range check.
inline constexpr IID IID_ISVCInitialCache = {
    0x7034F902, 0x6604, 0x48D1, {0xBD, 0x1B, 0x0F, 0x2C, 0xDA, 0x3D, 0xCC, 0x07}};
struct ISVCInitialCache : IUnknown {
  // The extent (or NULL) with a new reference and the full-extent flag; E_POINTER unless both
  // out-pointers are given.
  virtual HRESULT get_Extent(VARIANT_BOOL* outIsFullExtent, IExtent** outExtent) = 0;  // slot 3
  // Holds the extent (NULL empties it) and stores the flag; an extent empties the feature
  // class name.
  virtual HRESULT put_Extent(VARIANT_BOOL isFullExtent, IExtent* extent) = 0;  // slot 4
  // The setter refuses an empty or NULL name with E_FAIL; a name releases the extent and clears the
  // full-extent flag.
  virtual HRESULT get_ExtentsSourceFeatureClass(BSTR* outExtentsSourceFeatureClass) = 0;  // slot 5
  virtual HRESULT put_ExtentsSourceFeatureClass(BSTR extentsSourceFeatureClass) = 0;      // slot 6
  virtual HRESULT get_InitialCacheInfos(
      ISVCInitialCacheInfos** outInitialCacheInfos) = 0;                                // slot 7
  virtual HRESULT put_InitialCacheInfos(ISVCInitialCacheInfos* initialCacheInfos) = 0;  // slot 8
  virtual HRESULT get_CacheMethod(LONG* outCacheMethod) = 0;                            // slot 9
  virtual HRESULT put_CacheMethod(LONG cacheMethod) = 0;                                // slot 10
};
template <>
constexpr const IID& IidOf<ISVCInitialCache>() {
  return IID_ISVCInitialCache;
}
