// IServerObjectExtensionType2: the display name of an extension type.
#pragma once

#include "LTVClient/model/IServerObjectExtensionType.h"
#include "LTVClient/platform/com/ComTypes.h"

// Adds a display name by single inheritance, so a pointer to it also serves as an
// IServerObjectExtensionType.
inline constexpr IID IID_IServerObjectExtensionType2 = {
    0x552ACCD0, 0xD000, 0x49A7, {0xBE, 0xEF, 0xBF, 0x98, 0x49, 0xB2, 0x21, 0x41}};
struct IServerObjectExtensionType2 : IServerObjectExtensionType {
  using BaseInterface = IServerObjectExtensionType;
  // Slot 9, since IUnknown takes 0 to 2 and the base's six methods 3 to 8.
  virtual HRESULT get_DisplayName(BSTR* outName) = 0;
  virtual HRESULT put_DisplayName(BSTR name) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectExtensionType2>() {
  return IID_IServerObjectExtensionType2;
}
