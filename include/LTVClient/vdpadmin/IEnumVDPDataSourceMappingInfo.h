// IEnumVDPDataSourceMappingInfo: an enumerator of data source mappings.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IVDPDataSourceMappingInfo;

inline constexpr IID IID_IEnumVDPDataSourceMappingInfo = {
    0x093D1012, 0xA50D, 0x44F9, {0xBA, 0xCB, 0xE8, 0xA3, 0x4F, 0x95, 0xFF, 0x5B}};
struct IEnumVDPDataSourceMappingInfo : IUnknown {
  // S_OK and the next element with a reference the caller owns; S_FALSE and NULL after the
  // last one (on every further call); E_POINTER for NULL.
  virtual HRESULT Next(IVDPDataSourceMappingInfo** outItem) = 0;
  // Restarts at the first element; S_OK.
  virtual HRESULT Reset() = 0;
};
template <>
constexpr const IID& IidOf<IEnumVDPDataSourceMappingInfo>() {
  return IID_IEnumVDPDataSourceMappingInfo;
}
