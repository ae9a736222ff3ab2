// IServerObjectConfigurationStatusImpl: how the administrations fill a status; no checks, S_OK.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Lets a holder set two auxiliary numbers and a status but not read them back, as the interface
// has no getters.
inline constexpr IID IID_IServerObjectConfigurationStatusImpl = {
    0xDA8A8943, 0xBDC3, 0x4ABC, {0x9B, 0x00, 0x80, 0x00, 0xB7, 0x2A, 0x3E, 0xAD}};
struct IServerObjectConfigurationStatusImpl : IUnknown {
  using BaseInterface = IUnknown;
  // Declaration order fixes the vtable slots, here 3 after IUnknown's 0 to 2.
  virtual HRESULT put_AuxValue1(LONG value) = 0;
  virtual HRESULT put_AuxValue2(LONG value) = 0;
  virtual HRESULT put_Status(LONG status) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectConfigurationStatusImpl>() {
  return IID_IServerObjectConfigurationStatusImpl;
}
