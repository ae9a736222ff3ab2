// IServerDirectory3: a server directory's name and type flags.
#pragma once

#include "LTVClient/model/IServerDirectory2.h"
#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IServerDirectory3 = {
    0x2F2823A9, 0x97D5, 0x4287, {0xBC, 0xEC, 0x0D, 0x98, 0x02, 0xA4, 0xB1, 0x15}};
struct IServerDirectory3 : IServerDirectory2 {
  using BaseInterface = IServerDirectory2;
  virtual HRESULT get_Name(BSTR* outName) = 0;
  virtual HRESULT put_Name(BSTR name) = 0;
  // The four type flags: a new directory holds true, false, false, false. The types
  // OUTPUT, CACHE and JOBS set them to false, true, true, true; SYSTEM sets the first to false
  // and the fourth to true; other types leave them.
  virtual HRESULT get_TypeFlag1(VARIANT_BOOL* outFlag) = 0;
  virtual HRESULT get_TypeFlag2(VARIANT_BOOL* outFlag) = 0;
  virtual HRESULT get_TypeFlag3(VARIANT_BOOL* outFlag) = 0;
  virtual HRESULT get_TypeFlag4(VARIANT_BOOL* outFlag) = 0;
};
template <>
constexpr const IID& IidOf<IServerDirectory3>() {
  return IID_IServerDirectory3;
}
