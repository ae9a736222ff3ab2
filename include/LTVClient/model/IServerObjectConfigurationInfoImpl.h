// IServerObjectConfigurationInfoImpl: the service URL of a list entry, filled by the library
// itself.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IServerObjectConfigurationInfoImpl = {
    0x148524BC, 0xF731, 0x4194, {0x81, 0xE1, 0x32, 0x70, 0xB4, 0xC9, 0xA6, 0xA3}};
struct IServerObjectConfigurationInfoImpl : IUnknown {
  using BaseInterface = IUnknown;
  // NULL stores the empty text.
  virtual HRESULT put_URL(BSTR url) = 0;
  // A new copy; E_POINTER for NULL.
  virtual HRESULT get_URL(BSTR* outUrl) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectConfigurationInfoImpl>() {
  return IID_IServerObjectConfigurationInfoImpl;
}
