// IServerObjectTypeImpl: the library's own facts of a service type.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IServerObjectTypeImpl = {
    0x948A777F, 0x62B5, 0x4885, {0xA5, 0x70, 0x46, 0x33, 0x71, 0xAE, 0xC5, 0x39}};
struct IServerObjectTypeImpl : IUnknown {
  using BaseInterface = IUnknown;
  // The configuration factory's ProgID, as text.
  virtual HRESULT get_CfgFactoryProgID(BSTR* outProgId) = 0;
  // E_POINTER for NULL.
  virtual HRESULT put_CfgFactoryProgID(BSTR progId) = 0;
  virtual HRESULT get_Private(VARIANT_BOOL* outPrivate) = 0;
  virtual HRESULT put_Private(VARIANT_BOOL isPrivate) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectTypeImpl>() {
  return IID_IServerObjectTypeImpl;
}
