// IServiceDescription2: the parent type and the capabilities of a catalog entry.
#pragma once

#include "LTVClient/connection/IServiceDescription.h"

inline constexpr IID IID_IServiceDescription2 = {
    0x081C203C, 0x3B90, 0x4DE2, {0xAF, 0x43, 0x7C, 0x30, 0xBB, 0xFE, 0x22, 0xE9}};
struct IServiceDescription2 : IServiceDescription {
  using BaseInterface = IServiceDescription;
  // The service type that an extension belongs to.
  virtual HRESULT get_ParentType(BSTR* outParentType) = 0;
  virtual HRESULT put_ParentType(BSTR parentType) = 0;
  // The capability list as the catalog sends it.
  virtual HRESULT get_Capabilities(BSTR* outCapabilities) = 0;
  virtual HRESULT put_Capabilities(BSTR capabilities) = 0;
};
template <>
constexpr const IID& IidOf<IServiceDescription2>() {
  return IID_IServiceDescription2;
}
