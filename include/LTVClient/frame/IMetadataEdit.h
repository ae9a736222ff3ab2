// IMetadataEdit: whether a named object's metadata document may be written.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IMetadataEdit = {
    0x97FDB978, 0x62A4, 0x49C5, {0x82, 0x52, 0xB0, 0x78, 0x37, 0xB3, 0x3E, 0xE9}};
struct IMetadataEdit : IUnknown {
  virtual HRESULT get_CanEditMetadata(VARIANT_BOOL* outCanEdit) = 0;  // slot 3
};
template <>
constexpr const IID& IidOf<IMetadataEdit>() {
  return IID_IMetadataEdit;
}
