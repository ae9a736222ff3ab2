// IServiceDescription3: the free-text description of a catalog entry.
#pragma once

#include "LTVClient/connection/IServiceDescription2.h"

// Extends a catalog entry with its description text, keeping the methods of IServiceDescription2
// callable through the same pointer.
inline constexpr IID IID_IServiceDescription3 = {
    0xE6CE2E4A, 0x2F2B, 0x4D2B, {0x82, 0xB8, 0x85, 0xFA, 0x5A, 0xEC, 0xFF, 0xBC}};
struct IServiceDescription3 : IServiceDescription2 {
  using BaseInterface = IServiceDescription2;
  // Slot 13, after 3 from IUnknown, 6 from IServiceDescription and 4 from IServiceDescription2.
  virtual HRESULT get_Description(BSTR* outDescription) = 0;
  virtual HRESULT put_Description(BSTR description) = 0;
};
template <>
constexpr const IID& IidOf<IServiceDescription3>() {
  return IID_IServiceDescription3;
}
