// IServerObjectAdmin3: a reserved extension of the server administration.
#pragma once

#include "LTVClient/admin/IServerObjectAdmin2.h"

inline constexpr IID IID_IServerObjectAdmin3 = {
    0xE5079624, 0xE7C9, 0x4B12, {0x9D, 0xF7, 0x2B, 0xC1, 0xC3, 0x41, 0xA2, 0xB7}};
struct IServerObjectAdmin3 : IServerObjectAdmin2 {
  using BaseInterface = IServerObjectAdmin2;
  // Reserved; E_NOTIMPL, no argument is read.
  virtual HRESULT ReservedSlot43(IUnknown* first, IUnknown* second, IUnknown* third) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectAdmin3>() {
  return IID_IServerObjectAdmin3;
}
