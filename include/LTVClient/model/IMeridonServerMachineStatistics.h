// IMeridonServerMachineStatistics: a plain holder of a machine's statistics.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Four texts, a flag and seven numbers, kept as given; a new object holds empty texts, false
// and zeros. Getters give E_POINTER for a NULL out-pointer and hand out new copies of texts; text
// setters copy the text. NULL stores the empty text.
inline constexpr IID IID_IMeridonServerMachineStatistics = {
    0xEA2B53D0, 0xF684, 0x4016, {0x9B, 0xA0, 0xCA, 0xEE, 0xFE, 0xD6, 0x06, 0xF9}};
struct IMeridonServerMachineStatistics : IUnknown {
  using BaseInterface = IUnknown;
  virtual HRESULT get_Text1(BSTR* outText1) = 0;
  virtual HRESULT put_Text1(BSTR text1) = 0;
  virtual HRESULT get_Text2(BSTR* outText2) = 0;
  virtual HRESULT put_Text2(BSTR text2) = 0;
  virtual HRESULT get_Text3(BSTR* outText3) = 0;
  virtual HRESULT put_Text3(BSTR text3) = 0;
  virtual HRESULT get_Text4(BSTR* outText4) = 0;
  virtual HRESULT put_Text4(BSTR text4) = 0;
  virtual HRESULT get_Flag(VARIANT_BOOL* outFlag) = 0;
  virtual HRESULT put_Flag(VARIANT_BOOL flag) = 0;
  virtual HRESULT get_Value1(LONG* outValue1) = 0;
  virtual HRESULT put_Value1(LONG value1) = 0;
  virtual HRESULT get_Value2(LONG* outValue2) = 0;
  virtual HRESULT put_Value2(LONG value2) = 0;
  virtual HRESULT get_Value3(LONG* outValue3) = 0;
  virtual HRESULT put_Value3(LONG value3) = 0;
  virtual HRESULT get_Value4(LONG* outValue4) = 0;
  virtual HRESULT put_Value4(LONG value4) = 0;
  virtual HRESULT get_Value5(LONG* outValue5) = 0;
  virtual HRESULT put_Value5(LONG value5) = 0;
  virtual HRESULT get_Value6(LONG* outValue6) = 0;
  virtual HRESULT put_Value6(LONG value6) = 0;
  virtual HRESULT get_Value7(LONG* outValue7) = 0;
  virtual HRESULT put_Value7(LONG value7) = 0;
};
template <>
constexpr const IID& IidOf<IMeridonServerMachineStatistics>() {
  return IID_IMeridonServerMachineStatistics;
}
