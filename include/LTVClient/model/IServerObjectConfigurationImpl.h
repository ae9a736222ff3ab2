// IServerObjectConfigurationImpl: the library's own state of a configuration, used when it copies
// one; no setter checks.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IServerObjectConfigurationImpl = {
    0x3AF5C1A6, 0x93B8, 0x4A8A, {0x83, 0x7E, 0xE4, 0xC6, 0x11, 0xA3, 0x7F, 0x6E}};
struct IServerObjectConfigurationImpl : IUnknown {
  using BaseInterface = IUnknown;
  virtual HRESULT get_InternalText(BSTR* outText) = 0;
  virtual HRESULT put_InternalText(BSTR text) = 0;
  virtual HRESULT get_IsModified(VARIANT_BOOL* outModified) = 0;
  virtual HRESULT put_IsModified(VARIANT_BOOL modified) = 0;
  virtual HRESULT get_InternalFlag(VARIANT_BOOL* outFlag) = 0;
  virtual HRESULT put_InternalFlag(VARIANT_BOOL flag) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectConfigurationImpl>() {
  return IID_IServerObjectConfigurationImpl;
}
