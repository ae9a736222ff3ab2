// ISetDefaultLtvConnectionInfo: forgetting remembered connection credentials.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IPropertySet;

inline constexpr IID IID_ISetDefaultLtvConnectionInfo = {
    0xDF667332, 0x0E2B, 0x49BF, {0x9D, 0xF9, 0xBA, 0x8B, 0x15, 0xA3, 0x76, 0x01}};
struct ISetDefaultLtvConnectionInfo : IUnknown {
  using BaseInterface = IUnknown;
  // Forgets the first remembered record for the URL and user of `properties` (its credentials
  // and a cancelled prompt); S_OK also when none matched or the set has no URL. E_POINTER for
  // NULL.
  virtual HRESULT ResetConnectionInfo(IPropertySet* properties) = 0;
};
template <>
constexpr const IID& IidOf<ISetDefaultLtvConnectionInfo>() {
  return IID_ISetDefaultLtvConnectionInfo;
}
