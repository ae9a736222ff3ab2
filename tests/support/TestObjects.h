// Small COM classes and interfaces shared by the frame tests.
#pragma once

#include "frame/ComObject.h"
#include "frame/Unknown.h"
#include "platform/com/ComTypes.h"

namespace ltv::test {

inline constexpr IID IID_ITestWidget = {0x5A1D3C00, 0x1111, 0x4A2B,
                                        {0x8C, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}};
struct ITestWidget : IUnknown {
  virtual HRESULT get_Value(LONG* outValue) = 0;
  virtual HRESULT put_Value(LONG value) = 0;
};

inline constexpr IID IID_ITestWidget2 = {0x5A1D3C00, 0x2222, 0x4A2B,
                                         {0x8C, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x08}};
struct ITestWidget2 : ITestWidget {
  using BaseInterface = ITestWidget;
  virtual HRESULT Twice(LONG* outValue) = 0;
};

inline constexpr IID IID_ITestGadget = {0x5A1D3C00, 0x3333, 0x4A2B,
                                        {0x8C, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x09}};
struct ITestGadget : IUnknown {
  virtual HRESULT Fail(HRESULT hr, UINT resourceId, const OLECHAR* text) = 0;
};

}  // namespace ltv::test

template <>
constexpr const IID& IidOf<ltv::test::ITestWidget>() {
  return ltv::test::IID_ITestWidget;
}
template <>
constexpr const IID& IidOf<ltv::test::ITestWidget2>() {
  return ltv::test::IID_ITestWidget2;
}
template <>
constexpr const IID& IidOf<ltv::test::ITestGadget>() {
  return ltv::test::IID_ITestGadget;
}

namespace ltv::test {

// A widget with two interfaces; counts its live instances. `Clsid` names the class it claims
// to be (CLSID_NULL: a class without CLSID).
class Widget : public ComObject<Widget, ITestWidget2, ITestGadget> {
 public:
  static constexpr const OLECHAR* kClassName = u"Widget";
  static inline int s_live = 0;
  explicit Widget(IUnknown* outer = nullptr) : ComObject(outer) { ++s_live; }

  HRESULT get_Value(LONG* outValue) override {
    if (!outValue) return E_POINTER;
    *outValue = m_value;
    return S_OK;
  }
  HRESULT put_Value(LONG value) override {
    m_value = value;
    return S_OK;
  }
  HRESULT Twice(LONG* outValue) override {
    if (!outValue) return E_POINTER;
    *outValue = 2 * m_value;
    return S_OK;
  }
  HRESULT Fail(HRESULT hr, UINT resourceId, const OLECHAR* text) override {
    return text ? ReportErrorFromText(hr, text, 0, IID_ITestGadget)
                : ReportErrorFromResource(hr, resourceId, 0, IID_ITestGadget);
  }

 protected:
  ~Widget() override { --s_live; }

 private:
  LONG m_value = 0;
};

// A widget that claims to be a creatable class of the map, for identity and error-source tests.
template <const CLSID& kClassId>
class MappedWidget final : public ComObject<MappedWidget<kClassId>, ITestGadget> {
 public:
  static constexpr const CLSID& kClsid = kClassId;
  explicit MappedWidget(IUnknown* outer = nullptr) : ComObject<MappedWidget<kClassId>, ITestGadget>(outer) {}
  HRESULT Fail(HRESULT hr, UINT resourceId, const OLECHAR* text) override {
    return text ? this->ReportErrorFromText(hr, text, 0, IID_ITestGadget)
                : this->ReportErrorFromResource(hr, resourceId, 0, IID_ITestGadget);
  }

 private:
  ~MappedWidget() override = default;
};

// A controlling unknown for aggregation tests: holds the inner unknown and forwards the widget
// interface to it.
class Outer final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID iid, void** outObject) override {
    if (!outObject) return E_POINTER;
    if (iid == IID_IUnknown) {
      *outObject = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    if (m_inner) return m_inner->QueryInterface(iid, outObject);
    *outObject = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_count; }
  ULONG Release() override { return --m_count; }
  void SetInner(IUnknown* inner) { m_inner = inner; }
  IUnknown* Inner() const { return m_inner; }
  ULONG Count() const { return m_count; }

 private:
  IUnknown* m_inner = nullptr;
  ULONG m_count = 1;
};

}  // namespace ltv::test
