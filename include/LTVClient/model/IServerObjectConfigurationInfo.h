// IServerObjectConfigurationInfo: one entry of a service list.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IServerObjectConfigurationInfo = {
    0x6C7EEC75, 0x0D7D, 0x4EC1, {0x8B, 0x58, 0x4D, 0x88, 0xF1, 0x1F, 0xD4, 0xFA}};
struct IServerObjectConfigurationInfo : IUnknown {
  using BaseInterface = IUnknown;
  // A new copy; E_POINTER for NULL.
  virtual HRESULT get_Name(BSTR* outName) = 0;
  virtual HRESULT get_TypeName(BSTR* outTypeName) = 0;
  virtual HRESULT get_Description(BSTR* outDescription) = 0;
  virtual HRESULT get_IsPooled(VARIANT_BOOL* outPooled) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectConfigurationInfo>() {
  return IID_IServerObjectConfigurationInfo;
}
