// IMeridonServerLicenseExtension: a licence item with one more text.
#pragma once

#include "LTVClient/model/IMeridonServerLicenseItem.h"
#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IMeridonServerLicenseExtension = {
    0xB59B3BDA, 0xA8D0, 0x4810, {0xBA, 0x07, 0xB6, 0x94, 0xC0, 0x65, 0xB2, 0x11}};
struct IMeridonServerLicenseExtension : IMeridonServerLicenseItem {
  using BaseInterface = IMeridonServerLicenseItem;
  // Kept for the caller; NULL stores the empty text.
  virtual HRESULT get_ExtraText(BSTR* outExtraText) = 0;
  virtual HRESULT put_ExtraText(BSTR extraText) = 0;
};
template <>
constexpr const IID& IidOf<IMeridonServerLicenseExtension>() {
  return IID_IMeridonServerLicenseExtension;
}
