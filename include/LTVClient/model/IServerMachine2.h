// IServerMachine2: reserved machine value.
#pragma once

#include "LTVClient/model/IServerMachine.h"
#include "LTVClient/platform/com/ComTypes.h"

// Extends the machine interface by one reserved pair in vtable slots 7 and 8. IServerMachine3
// derives from it and starts at slot 9, so the pair must stay.
inline constexpr IID IID_IServerMachine2 = {
    0x7CDDDB35, 0x6819, 0x41F6, {0xB2, 0xC3, 0x81, 0x97, 0xF9, 0x5F, 0x65, 0xB0}};
struct IServerMachine2 : IServerMachine {
  using BaseInterface = IServerMachine;
  // Reserved: E_NOTIMPL.
  virtual HRESULT get_MachineValue(LONG* outValue) = 0;
  // Reserved: E_NOTIMPL.
  virtual HRESULT put_MachineValue(LONG value) = 0;
};
template <>
constexpr const IID& IidOf<IServerMachine2>() {
  return IID_IServerMachine2;
}
