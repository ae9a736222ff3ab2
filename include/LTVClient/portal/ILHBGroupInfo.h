// ILHBGroupInfo: one portal group of the signed-in user.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Getters hand out new copies or new references (E_POINTER for NULL); string setters copy (NULL
// stores the empty text); putref setters hold the object given (NULL allowed). No value is checked.

inline constexpr IID IID_ILHBGroupInfo = {
    0x6F7142AC, 0xEA6B, 0x4083, {0x8D, 0x8C, 0x63, 0x44, 0x6E, 0x8B, 0xB6, 0x87}};
struct ILHBGroupInfo : IUnknown {
  virtual HRESULT get_ID(BSTR* outId) = 0;                        // slot 3
  virtual HRESULT put_ID(BSTR id) = 0;                            // slot 4
  virtual HRESULT get_Title(BSTR* outTitle) = 0;                  // slot 5
  virtual HRESULT put_Title(BSTR title) = 0;                      // slot 6
  virtual HRESULT get_IsViewOnly(VARIANT_BOOL* outViewOnly) = 0;  // slot 7
  virtual HRESULT put_IsViewOnly(VARIANT_BOOL viewOnly) = 0;      // slot 8
};
template <>
constexpr const IID& IidOf<ILHBGroupInfo>() {
  return IID_ILHBGroupInfo;
}
