// IServerMachine: one machine of a site: its name.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IServerMachine = {
    0x2DBBD5D1, 0x193F, 0x4CB0, {0x89, 0x3F, 0x98, 0xDF, 0xFF, 0xDA, 0xDF, 0x1F}};
struct IServerMachine : IUnknown {
  using BaseInterface = IUnknown;
  // A new copy; E_POINTER for NULL.
  virtual HRESULT get_Name(BSTR* outName) = 0;
  // Copies the name; E_POINTER for NULL.
  virtual HRESULT put_Name(BSTR name) = 0;
  // Reserved: E_NOTIMPL.
  virtual HRESULT get_MachineText(BSTR* outText) = 0;
  // Reserved: E_NOTIMPL.
  virtual HRESULT put_MachineText(BSTR text) = 0;
};
template <>
constexpr const IID& IidOf<IServerMachine>() {
  return IID_IServerMachine;
}
