// IServerObjectType3: the limit on configurations of a type.
#pragma once

#include "LTVClient/model/IServerObjectType2.h"
#include "LTVClient/platform/com/ComTypes.h"

// Extends IServerObjectType2 with a limit and is the base of IServerObjectType4, so a method added
// here would shift that interface's slots.
inline constexpr IID IID_IServerObjectType3 = {
    0xC54DD682, 0x295A, 0x4F38, {0x93, 0xE3, 0x7D, 0xA2, 0x0D, 0xCA, 0x88, 0xC8}};
struct IServerObjectType3 : IServerObjectType2 {
  using BaseInterface = IServerObjectType2;
  // -1 until set.
  virtual HRESULT get_ConfigurationsLimit(LONG* outLimit) = 0;
  // Slot 14: the getter is 13, after 3 + 6 + 4 inherited methods.
  virtual HRESULT put_ConfigurationsLimit(LONG limit) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectType3>() {
  return IID_IServerObjectType3;
}
