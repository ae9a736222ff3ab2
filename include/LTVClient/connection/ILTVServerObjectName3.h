// ILTVServerObjectName3: adds capabilities and description.
#pragma once

#include "LTVClient/connection/ILTVServerObjectName2.h"
#include "LTVClient/platform/com/ComTypes.h"

// Appends four methods to ILTVServerObjectName2, so one pointer also serves callers of the older
// interfaces; they take the slots after its last, 14, and reordering them would break callers
// already compiled.
inline constexpr IID IID_ILTVServerObjectName3 = {
    0x4B815919, 0x7659, 0x4A55, {0x86, 0x08, 0x26, 0xEB, 0x7D, 0x6B, 0x24, 0xF2}};
struct ILTVServerObjectName3 : ILTVServerObjectName2 {
  using BaseInterface = ILTVServerObjectName2;
  // E_POINTER for NULL.
  virtual HRESULT put_Capabilities(BSTR capabilities) = 0;      // slot 15
  virtual HRESULT get_Capabilities(BSTR* outCapabilities) = 0;  // slot 16
  // E_POINTER for NULL.
  virtual HRESULT put_Description(BSTR description) = 0;      // slot 17
  virtual HRESULT get_Description(BSTR* outDescription) = 0;  // slot 18
};
template <>
constexpr const IID& IidOf<ILTVServerObjectName3>() {
  // The reference stays valid because it names an inline constant with static storage.
  return IID_ILTVServerObjectName3;
}
