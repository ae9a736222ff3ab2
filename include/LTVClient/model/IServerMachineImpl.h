// IServerMachineImpl: how the library fills a machine's ports.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IServerMachineImpl = {
    0xB028DB3A, 0x73B9, 0x4BF8, {0x85, 0x1C, 0x09, 0x16, 0xA4, 0x3A, 0x71, 0x26}};
struct IServerMachineImpl : IUnknown {
  using BaseInterface = IUnknown;
  // Sets or replaces the port of that name; E_FAIL for an empty name.
  virtual HRESULT SetPort(BSTR name, LONG port) = 0;
  // The same as SetPort.
  virtual HRESULT AddPort(BSTR name, LONG port) = 0;
  // Removes the port of that name when there is one; S_OK in every case.
  virtual HRESULT RemovePort(BSTR name) = 0;
  // Removes every port.
  virtual HRESULT ClearPorts() = 0;
};
template <>
constexpr const IID& IidOf<IServerMachineImpl>() {
  return IID_IServerMachineImpl;
}
