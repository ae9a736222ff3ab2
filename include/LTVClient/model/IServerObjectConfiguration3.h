// IServerObjectConfiguration3: the idle time-out and the instances per container.
#pragma once

#include "LTVClient/model/IServerObjectConfiguration2.h"
#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IServerObjectConfiguration3 = {
    0x35BCF76E, 0x686F, 0x4CB2, {0xB0, 0xB8, 0xF6, 0x15, 0x75, 0x4E, 0x79, 0xD3}};
struct IServerObjectConfiguration3 : IServerObjectConfiguration2 {
  using BaseInterface = IServerObjectConfiguration2;
  virtual HRESULT get_IdleTimeout(LONG* outSeconds) = 0;
  // Any value, negative included.
  virtual HRESULT put_IdleTimeout(LONG seconds) = 0;
  virtual HRESULT get_InstancesPerContainer(LONG* outValue) = 0;
  // Always S_OK: 1 under high isolation; under low isolation the value when 1 to 256, else 8.
  virtual HRESULT put_InstancesPerContainer(LONG value) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectConfiguration3>() {
  return IID_IServerObjectConfiguration3;
}
