// IServerObjectType2: the isolation a type allows and its display name.
#pragma once

#include "LTVClient/model/IServerObjectType.h"
#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IServerObjectType2 = {
    0x42472792, 0x5345, 0x4B93, {0xB1, 0x32, 0x39, 0x77, 0xC2, 0x4B, 0xAC, 0xB4}};
struct IServerObjectType2 : IServerObjectType {
  using BaseInterface = IServerObjectType;
  // 1 low, 0 another named isolation, 2 until set.
  virtual HRESULT get_Isolation(LONG* outIsolation) = 0;
  virtual HRESULT put_Isolation(LONG isolation) = 0;
  virtual HRESULT get_DisplayName(BSTR* outName) = 0;
  virtual HRESULT put_DisplayName(BSTR name) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectType2>() {
  return IID_IServerObjectType2;
}
