// IServerObjectAdmin5: a reserved extension of the server administration.
#pragma once

#include "LTVClient/admin/IServerObjectAdmin4.h"

inline constexpr IID IID_IServerObjectAdmin5 = {
    0xA7B0B4B3, 0x1001, 0x49AD, {0xAD, 0x44, 0xAA, 0x64, 0x41, 0xD7, 0x30, 0x0A}};
struct IServerObjectAdmin5 : IServerObjectAdmin4 {
  using BaseInterface = IServerObjectAdmin4;
  // Reserved; E_NOTIMPL, no argument is read.
  virtual HRESULT ReservedSlot46(IUnknown* first, IUnknown* second, IUnknown* third) = 0;
  // Reserved; E_NOTIMPL, no argument is read.
  virtual HRESULT ReservedSlot47(IUnknown* first, IUnknown* second, IUnknown* third) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectAdmin5>() {
  return IID_IServerObjectAdmin5;
}
