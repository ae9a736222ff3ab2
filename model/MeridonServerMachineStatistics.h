// MeridonServerMachineStatistics: a plain holder of a machine's statistics.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonServerMachineStatistics.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"

namespace ltv {

// Keeps four texts, a flag and seven numbers for hosts; the library neither fills nor reads them.
class MeridonServerMachineStatistics final
    : public ComObject<MeridonServerMachineStatistics, IMeridonServerMachineStatistics> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonServerMachineStatistics;

  // An outer object may be given for COM aggregation; without one the argument is null.
  explicit MeridonServerMachineStatistics(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT get_Text1(BSTR* outText1) override;
  HRESULT put_Text1(BSTR text1) override;
  HRESULT get_Text2(BSTR* outText2) override;
  HRESULT put_Text2(BSTR text2) override;
  HRESULT get_Text3(BSTR* outText3) override;
  HRESULT put_Text3(BSTR text3) override;
  HRESULT get_Text4(BSTR* outText4) override;
  HRESULT put_Text4(BSTR text4) override;
  HRESULT get_Flag(VARIANT_BOOL* outFlag) override;
  HRESULT put_Flag(VARIANT_BOOL flag) override;
  HRESULT get_Value1(LONG* outValue1) override;
  HRESULT put_Value1(LONG value1) override;
  HRESULT get_Value2(LONG* outValue2) override;
  HRESULT put_Value2(LONG value2) override;
  HRESULT get_Value3(LONG* outValue3) override;
  HRESULT put_Value3(LONG value3) override;
  HRESULT get_Value4(LONG* outValue4) override;
  HRESULT put_Value4(LONG value4) override;
  HRESULT get_Value5(LONG* outValue5) override;
  HRESULT put_Value5(LONG value5) override;
  HRESULT get_Value6(LONG* outValue6) override;
  HRESULT put_Value6(LONG value6) override;
  HRESULT get_Value7(LONG* outValue7) override;
  HRESULT put_Value7(LONG value7) override;

 private:
  // Private, so the object cannot be deleted from outside the class or made as a local variable.
  ~MeridonServerMachineStatistics() override = default;

  // Slot 0 belongs to Text1 and slot 3 to Text4; each starts as an empty text, so a getter called
  // before its setter has a text to read.
  Bstr m_texts[4] = {Bstr(u""), Bstr(u""), Bstr(u""), Bstr(u"")};
  // By COM convention this is VARIANT_TRUE (-1) or VARIANT_FALSE (0); the setter does not enforce
  // it.
  VARIANT_BOOL m_flag = VARIANT_FALSE;
  // The empty braces set all seven numbers to 0; without them the elements could start with
  // indeterminate values.
  LONG m_values[7] = {};
};

}  // namespace ltv
