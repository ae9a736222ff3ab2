// IServerObjectExtensionTypeImpl: the private flag of an extension type.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Keeps one flag on an interface derived straight from IUnknown, so callers reach it through
// QueryInterface.
inline constexpr IID IID_IServerObjectExtensionTypeImpl = {
    0x838F5A1F, 0xB7BF, 0x4657, {0x8F, 0x7B, 0x34, 0x34, 0x9F, 0x8E, 0xC4, 0x77}};
struct IServerObjectExtensionTypeImpl : IUnknown {
  using BaseInterface = IUnknown;
  virtual HRESULT get_Private(VARIANT_BOOL* outPrivate) = 0;
  // VARIANT_TRUE is -1, not 1, so pass the VARIANT_BOOL constants.
  virtual HRESULT put_Private(VARIANT_BOOL isPrivate) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectExtensionTypeImpl>() {
  return IID_IServerObjectExtensionTypeImpl;
}
