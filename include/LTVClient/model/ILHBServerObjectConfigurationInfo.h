// ILHBServerObjectConfigurationInfo: filling the list entry of a hosted service.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IServerObjectConfiguration;

inline constexpr IID IID_ILHBServerObjectConfigurationInfo = {
    0x28CEE934, 0x2BC1, 0x49EB, {0xAF, 0x21, 0xF4, 0x2C, 0x79, 0x26, 0x60, 0x03}};
struct ILHBServerObjectConfigurationInfo : IUnknown {
  // E_POINTER for NULL, E_INVALIDARG for an empty name or one over 120 characters.
  virtual HRESULT put_Name(BSTR name) = 0;  // slot 3
  // The same checks.
  virtual HRESULT put_TypeName(BSTR typeName) = 0;  // slot 4
  virtual HRESULT get_URL(BSTR* outUrl) = 0;        // slot 5
  // Stores any text.
  virtual HRESULT put_URL(BSTR url) = 0;  // slot 6
  // Name and type name (unchecked) and, from a portal configuration, the service URL; E_INVALIDARG
  // for NULL.
  virtual HRESULT InitFromConfiguration(IServerObjectConfiguration* configuration) = 0;  // slot 7
};
template <>
constexpr const IID& IidOf<ILHBServerObjectConfigurationInfo>() {
  return IID_ILHBServerObjectConfigurationInfo;
}
