// IServerDirectoryImpl: how the library sets a directory's type flags.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Gives write access to the four type flags that IServerDirectory3 only reads. It derives straight
// from IUnknown, so code holding a directory interface reaches it through QueryInterface, not by a
// cast.
inline constexpr IID IID_IServerDirectoryImpl = {
    0xA98F6C97, 0x9777, 0x4FE8, {0xAD, 0xF9, 0xF7, 0x75, 0xD6, 0x85, 0xAD, 0xFF}};
struct IServerDirectoryImpl : IUnknown {
  using BaseInterface = IUnknown;
  // Stored unchanged; S_OK.
  virtual HRESULT put_TypeFlag1(VARIANT_BOOL flag) = 0;
  virtual HRESULT put_TypeFlag2(VARIANT_BOOL flag) = 0;
  virtual HRESULT put_TypeFlag3(VARIANT_BOOL flag) = 0;
  virtual HRESULT put_TypeFlag4(VARIANT_BOOL flag) = 0;
};
template <>
constexpr const IID& IidOf<IServerDirectoryImpl>() {
  return IID_IServerDirectoryImpl;
}
