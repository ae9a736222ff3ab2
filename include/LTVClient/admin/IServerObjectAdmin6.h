// IServerObjectAdmin6: the input directory path of the server administration.
#pragma once

#include "LTVClient/admin/IServerObjectAdmin5.h"

inline constexpr IID IID_IServerObjectAdmin6 = {
    0xDC0E02CD, 0xE386, 0x4324, {0xB3, 0x1F, 0x56, 0xB2, 0xC5, 0xD2, 0x23, 0x63}};
struct IServerObjectAdmin6 : IServerObjectAdmin5 {
  using BaseInterface = IServerObjectAdmin5;
  // `name`.`extension` in the first input directory that has a physical path (a new BSTR);
  // E_FAIL when there is none.
  virtual HRESULT GetInputDirectoryPath(BSTR name, BSTR extension, BSTR* outPath) = 0;
  // Reserved; E_NOTIMPL, no argument is read.
  virtual HRESULT ReservedSlot49(IUnknown* first) = 0;
  // Reserved; E_NOTIMPL, no argument is read.
  virtual HRESULT ReservedSlot50(IUnknown* first, IUnknown* second, IUnknown* third,
                                 IUnknown* fourth) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectAdmin6>() {
  return IID_IServerObjectAdmin6;
}
