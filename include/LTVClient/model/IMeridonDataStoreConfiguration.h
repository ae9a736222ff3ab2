// IMeridonDataStoreConfiguration: a site's data store settings.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IMeridonDataStoreConfiguration = {
    0xE1B8FAAD, 0xFB51, 0x41BC, {0x9B, 0x0F, 0xB8, 0xE6, 0x92, 0x17, 0x17, 0x2E}};
struct IMeridonDataStoreConfiguration : IUnknown {
  using BaseInterface = IUnknown;
  // False for a new object; E_POINTER for NULL.
  virtual HRESULT get_BlockDataCopy(VARIANT_BOOL* outBlockDataCopy) = 0;
  virtual HRESULT put_BlockDataCopy(VARIANT_BOOL blockDataCopy) = 0;
};
template <>
constexpr const IID& IidOf<IMeridonDataStoreConfiguration>() {
  return IID_IMeridonDataStoreConfiguration;
}
