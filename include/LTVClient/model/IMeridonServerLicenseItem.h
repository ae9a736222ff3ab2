// IMeridonServerLicenseItem: one licensed item of a site.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Getters give E_POINTER for a NULL out-pointer and hand out new copies of texts; text
// setters copy the text. NULL stores the empty text.
inline constexpr IID IID_IMeridonServerLicenseItem = {
    0xFCD15F27, 0x5309, 0x4741, {0xA0, 0x7E, 0x15, 0xC6, 0x84, 0x37, 0xCA, 0x14}};
struct IMeridonServerLicenseItem : IUnknown {
  using BaseInterface = IUnknown;
  virtual HRESULT get_Name(BSTR* outName) = 0;
  virtual HRESULT put_Name(BSTR name) = 0;
  virtual HRESULT get_Version(BSTR* outVersion) = 0;
  virtual HRESULT put_Version(BSTR version) = 0;
  // A copy of the value (the caller clears it); a new item holds a VT_BSTR empty text.
  virtual HRESULT get_Expiration(VARIANT* outExpiration) = 0;
  // Stores a copy of the value.
  virtual HRESULT put_Expiration(VARIANT expiration) = 0;
};
template <>
constexpr const IID& IidOf<IMeridonServerLicenseItem>() {
  return IID_IMeridonServerLicenseItem;
}
