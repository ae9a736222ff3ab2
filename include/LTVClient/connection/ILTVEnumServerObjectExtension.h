// ILTVEnumServerObjectExtension: an ordered list of service extensions, walked with Next.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct ILTVServerObjectExtension;

inline constexpr IID IID_ILTVEnumServerObjectExtension = {
    0x0A148811, 0xE154, 0x4FB4, {0x8D, 0x01, 0x13, 0xAB, 0x96, 0x99, 0x5B, 0xA4}};
struct ILTVEnumServerObjectExtension : IUnknown {
  // S_OK and the next extension with a reference the caller owns; at the end S_FALSE, and the
  // out-pointer is left as it was. E_POINTER for NULL.
  virtual HRESULT Next(ILTVServerObjectExtension** outItem) = 0;  // slot 3
  // Back to the first extension; S_OK.
  virtual HRESULT Reset() = 0;  // slot 4
};
template <>
constexpr const IID& IidOf<ILTVEnumServerObjectExtension>() {
  return IID_ILTVEnumServerObjectExtension;
}
