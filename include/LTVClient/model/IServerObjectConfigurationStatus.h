// IServerObjectConfigurationStatus: the run state of one service.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Gives a read-only view of a service's run state, as handed out by
// IServerHelper::GetConfigurationStatus. Its status uses the coding of get_RealTimeState (2 when
// not started), not that of get_ConfiguredState (1).
inline constexpr IID IID_IServerObjectConfigurationStatus = {
    0x096B178F, 0x2576, 0x4AEF, {0x9C, 0xFA, 0x81, 0x07, 0xD5, 0x29, 0xBB, 0xFF}};
struct IServerObjectConfigurationStatus : IUnknown {
  using BaseInterface = IUnknown;
  // E_POINTER for NULL.
  virtual HRESULT get_AuxValue1(LONG* outValue) = 0;
  virtual HRESULT get_AuxValue2(LONG* outValue) = 0;
  // 0 started, 2 otherwise.
  virtual HRESULT get_Status(LONG* outStatus) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectConfigurationStatus>() {
  return IID_IServerObjectConfigurationStatus;
}
