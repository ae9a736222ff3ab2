// IJsonValue: JSON literal texts of single values and the strict text-to-integer conversion.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr CLSID CLSID_JsonValue = {0xDCB0F748, 0x2D17, 0x40B5,
                                          {0x90, 0xC2, 0x7D, 0x0B, 0x39, 0x66, 0x04, 0x05}};

// Every text is a new BSTR the caller frees. Numbers take the shortest form that reads back to
// the same value; NaN and infinities give E_INVALIDARG.
inline constexpr IID IID_IJsonValue = {0xA9A5DE92, 0xE3C9, 0x4940,
                                       {0xB0, 0xF4, 0x6D, 0x93, 0xCD, 0xF2, 0x60, 0x2B}};
struct IJsonValue : IUnknown {
  using BaseInterface = IUnknown;
  // 1. "true" or "false" (any value other than VARIANT_FALSE is true).
  virtual HRESULT BooleanToText(VARIANT_BOOL value, BSTR* outText) = 0;
  // 2. The decimal text of a 16-bit integer.
  virtual HRESULT ShortToText(SHORT value, BSTR* outText) = 0;
  // 3. The shortest text that reads back to the same 32-bit floating-point value ("0.1").
  virtual HRESULT FloatToText(FLOAT value, BSTR* outText) = 0;
  // 4. The shortest text that reads back to the same 64-bit floating-point value ("1000").
  virtual HRESULT DoubleToText(DOUBLE value, BSTR* outText) = 0;
  // 5. `text` as a 32-bit integer: an optional '+' or '-' and one or more decimal digits,
  //    nothing else (no spaces, no fraction, no exponent). E_INVALIDARG for any other text and
  //    for a value outside the 32-bit range; *outValue is then 0.
  virtual HRESULT TextToLong(BSTR text, LONG* outValue) = 0;
  // 6. `text` as a quoted JSON string literal with the escapes the components write.
  virtual HRESULT StringToText(BSTR text, BSTR* outText) = 0;
};
template <>
constexpr const IID& IidOf<IJsonValue>() {
  return IID_IJsonValue;
}
