// IntegerList: an ordered list of 32-bit integers (an upload's part numbers).
#include "platform/data/IntegerList.h"

#include <cstddef>
#include <vector>

#include "platform/com/ComponentObject.h"
#include "platform/com/Holders.h"

namespace ltv::platform {

namespace {

// Keeps 32-bit integers in a vector behind a COM interface, addressed by zero-based position.
// Element, Replace and Remove have InRange check the index before they touch m_items, while Insert
// has a check of its own. Add and Insert can allocate, so they turn an exception into an HRESULT
// and let none cross the interface.
class IntegerList final : public ComponentObject<IntegerList, IIntegerList> {
 public:
  HRESULT Count(LONG* outCount) override {
    if (!outCount) return E_POINTER;
    *outCount = static_cast<LONG>(m_items.size());
    return S_OK;
  }

  HRESULT Element(LONG index, LONG* outValue) override {
    if (!outValue) return E_POINTER;
    *outValue = 0;
    if (!InRange(index)) return E_INVALIDARG;
    *outValue = m_items[static_cast<std::size_t>(index)];
    return S_OK;
  }

  HRESULT Replace(LONG index, LONG value) override {
    if (!InRange(index)) return E_INVALIDARG;
    m_items[static_cast<std::size_t>(index)] = value;
    return S_OK;
  }

  HRESULT Remove(LONG index) override {
    if (!InRange(index)) return E_INVALIDARG;
    m_items.erase(m_items.begin() + index);
    return S_OK;
  }

  HRESULT RemoveAll() override {
    m_items.clear();
    return S_OK;
  }

  HRESULT Add(LONG value) override try {
    m_items.push_back(value);
    return S_OK;
  } catch (...) {
    return holders::CaughtHresult();
  }

  HRESULT Insert(LONG index, LONG value) override try {
    // The end position is allowed here, unlike in InRange: with three items, index 3 appends and 4
    // is refused.
    if (index < 0 || static_cast<std::size_t>(index) > m_items.size()) return E_INVALIDARG;
    m_items.insert(m_items.begin() + index, value);
    return S_OK;
  } catch (...) {
    return holders::CaughtHresult();
  }

 private:
  bool InRange(LONG index) const {
    // With three items 0 to 2 pass, -1 and 3 fail; an empty list refuses every index.
    return index >= 0 && static_cast<std::size_t>(index) < m_items.size();
  }

  std::vector<LONG> m_items;
};

}  // namespace

IClassFactory* IntegerListFactory() { return ComponentFactory<IntegerList>::Get(); }

}  // namespace ltv::platform
