// IServerObjectConfigurationImpl3: clearing the extension settings and the internal state text.
#pragma once

#include "LTVClient/model/IServerObjectConfigurationImpl2.h"
#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IServerObjectConfigurationImpl3 = {
    0x451100E9, 0x4F98, 0x4AD3, {0xBD, 0x69, 0x2E, 0xCD, 0xAB, 0xBD, 0x0B, 0x5D}};
struct IServerObjectConfigurationImpl3 : IServerObjectConfigurationImpl2 {
  using BaseInterface = IServerObjectConfigurationImpl2;
  // Releases every extension set and forgets every extension name; S_OK.
  virtual HRESULT ClearExtensions() = 0;
  virtual HRESULT get_StateText(BSTR* outText) = 0;
  virtual HRESULT put_StateText(BSTR text) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectConfigurationImpl3>() {
  return IID_IServerObjectConfigurationImpl3;
}
