// ILTVClientLogger: the client message log of the calling thread.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_ILTVClientLogger = {
    0xC24A0EF9, 0x85D4, 0x4D7A, {0xA8, 0x80, 0x18, 0xF1, 0x59, 0xEE, 0xE6, 0xF4}};
struct ILTVClientLogger : IUnknown {
  using BaseInterface = IUnknown;
  // Accepts one trace message (NULL or empty too) and writes it nowhere; S_OK.
  virtual HRESULT Log(BSTR message) = 0;
};
template <>
constexpr const IID& IidOf<ILTVClientLogger>() {
  return IID_ILTVClientLogger;
}
