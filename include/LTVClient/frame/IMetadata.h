// IMetadata: the metadata document of a named object.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IPropertySet;

inline constexpr IID IID_IMetadata = {
    0x5DE04A82, 0x24E4, 0x11D3, {0xA6, 0x41, 0x00, 0x08, 0xC7, 0xD3, 0xAE, 0x50}};
struct IMetadata : IUnknown {
  virtual HRESULT get_Metadata(IPropertySet** outMetadata) = 0;  // slot 3
  virtual HRESULT put_Metadata(IPropertySet* metadata) = 0;      // slot 4
  virtual HRESULT MetadataAction(LONG action, LONG option) = 0;  // slot 5
};
template <>
constexpr const IID& IidOf<IMetadata>() {
  return IID_IMetadata;
}
