// A small counted COM element and the enumerator interfaces over it, for the enumerator tests.
#pragma once

#include "frame/ComObject.h"
#include "platform/com/IClone.h"

namespace ltv::test {

// The three interface ids in this header differ in their second field and last byte; they must
// stay distinct, or a query could answer with the wrong interface.
inline constexpr IID IID_ITestItem = {
    0x6B2E4D10, 0x1111, 0x4C3D, {0x9D, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}};
struct ITestItem : IUnknown {
  virtual HRESULT get_Id(LONG* outId) = 0;
};

inline constexpr IID IID_IEnumTestItem = {
    0x6B2E4D10, 0x2222, 0x4C3D, {0x9D, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x18}};
struct IEnumTestItem : IUnknown {
  virtual HRESULT Next(ITestItem** outItem) = 0;
  virtual HRESULT Reset() = 0;
};

inline constexpr IID IID_IEnumTestItemCounted = {
    0x6B2E4D10, 0x3333, 0x4C3D, {0x9D, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x19}};
// This does not derive from IEnumTestItem, although it repeats Next and Reset: the two are
// separate interfaces with separate ids, and a pointer to one does not convert to the other.
struct IEnumTestItemCounted : IUnknown {
  virtual HRESULT Next(ITestItem** outItem) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Count(LONG* outCount) = 0;
};

}  // namespace ltv::test

// These specializations stand ahead of the element classes because an explicit specialization must
// be declared before any use that would instantiate the primary template.
template <>
constexpr const IID& IidOf<ltv::test::ITestItem>() {
  return ltv::test::IID_ITestItem;
}
template <>
constexpr const IID& IidOf<ltv::test::IEnumTestItem>() {
  return ltv::test::IID_IEnumTestItem;
}
template <>
constexpr const IID& IidOf<ltv::test::IEnumTestItemCounted>() {
  return ltv::test::IID_IEnumTestItemCounted;
}

namespace ltv::test {

// An element with an id that can clone itself (or refuse to, when told).
class TestItem final : public ComObject<TestItem, ITestItem, IClone> {
 public:
  static constexpr const OLECHAR* kClassName = u"TestItem";
  explicit TestItem(LONG id, bool cloneFails = false) : m_id(id), m_cloneFails(cloneFails) {}

  HRESULT get_Id(LONG* outId) override {
    if (!outId) return E_POINTER;
    *outId = m_id;
    return S_OK;
  }
  // The out pointer is cleared before the refusal check, so a caller that gets E_FAIL also finds
  // null. The copy takes over the id but not the refusal flag, which falls back to false.
  HRESULT Clone(IClone** outCopy) override {
    if (!outCopy) return E_POINTER;
    *outCopy = nullptr;
    if (m_cloneFails) return E_FAIL;
    return MakeObject<TestItem>(m_id).As(outCopy);
  }
  HRESULT Assign(IClone*) override { return E_NOTIMPL; }
  HRESULT IsEqual(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsIdentical(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }

 private:
  // The private destructor keeps elements off the stack and out of reach of an outside delete;
  // their lifetime runs through reference counting.
  ~TestItem() override = default;
  LONG m_id;
  bool m_cloneFails;
};

// An element without IClone.
class PlainItem final : public ComObject<PlainItem, ITestItem> {
 public:
  static constexpr const OLECHAR* kClassName = u"PlainItem";
  HRESULT get_Id(LONG* outId) override {
    if (!outId) return E_POINTER;
    *outId = 0;
    return S_OK;
  }

 private:
  ~PlainItem() override = default;
};

// The reference count of an element made by MakeObject.
inline LONG References(ITestItem* item) {
  // The downcast is unchecked, so the item must really be a TestItem; passing a PlainItem would be
  // undefined behaviour.
  return static_cast<Unknown*>(static_cast<TestItem*>(item))->ReferenceCount();
}

}  // namespace ltv::test
