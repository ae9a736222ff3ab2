// IServerObjectConfigurationImpl2: whether the service information set was replaced.
#pragma once

#include "LTVClient/model/IServerObjectConfigurationImpl.h"
#include "LTVClient/platform/com/ComTypes.h"

// Adds a modified mark for the information set, apart from get_IsModified. Because put_Info marks
// only the information, code looking for any change has to read both marks; neither one implies
// the other.
inline constexpr IID IID_IServerObjectConfigurationImpl2 = {
    0x7462CEFF, 0xBDB1, 0x4919, {0x9E, 0xBE, 0xAE, 0x60, 0x64, 0xA2, 0x98, 0x6D}};
struct IServerObjectConfigurationImpl2 : IServerObjectConfigurationImpl {
  using BaseInterface = IServerObjectConfigurationImpl;
  virtual HRESULT get_IsInfoModified(VARIANT_BOOL* outModified) = 0;
  virtual HRESULT put_IsInfoModified(VARIANT_BOOL modified) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectConfigurationImpl2>() {
  return IID_IServerObjectConfigurationImpl2;
}
