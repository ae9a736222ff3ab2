// IServerObjectAdmin4: a reserved extension of the server administration.
#pragma once

#include "LTVClient/admin/IServerObjectAdmin3.h"

inline constexpr IID IID_IServerObjectAdmin4 = {
    0x6FA1268D, 0x0DD4, 0x46B6, {0xB8, 0x90, 0x02, 0xE2, 0x0F, 0xC6, 0x34, 0x1F}};
struct IServerObjectAdmin4 : IServerObjectAdmin3 {
  using BaseInterface = IServerObjectAdmin3;
  // Reserved; E_NOTIMPL, no argument is read.
  virtual HRESULT ReservedSlot44(IUnknown* first) = 0;
  // Reserved; E_NOTIMPL, no argument is read.
  virtual HRESULT ReservedSlot45(IUnknown* first) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectAdmin4>() {
  return IID_IServerObjectAdmin4;
}
