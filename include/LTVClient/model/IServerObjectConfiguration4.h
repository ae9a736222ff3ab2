// IServerObjectConfiguration4: the keep-alive interval.
#pragma once

#include "LTVClient/model/IServerObjectConfiguration3.h"
#include "LTVClient/platform/com/ComTypes.h"

// Adds a single get/put pair to the configuration's chain of interfaces.
// IServerObjectConfiguration5 derives from this one, so a method added here would move every slot
// that the later interface declares itself.
inline constexpr IID IID_IServerObjectConfiguration4 = {
    0xAC7687E9, 0xA00E, 0x4281, {0xAB, 0xAA, 0xB8, 0x89, 0xA5, 0xD7, 0xB1, 0xA6}};
struct IServerObjectConfiguration4 : IServerObjectConfiguration3 {
  using BaseInterface = IServerObjectConfiguration3;
  virtual HRESULT get_KeepAliveInterval(LONG* outSeconds) = 0;
  // Any value.
  virtual HRESULT put_KeepAliveInterval(LONG seconds) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectConfiguration4>() {
  return IID_IServerObjectConfiguration4;
}
