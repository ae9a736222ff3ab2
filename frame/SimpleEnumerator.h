// SimpleEnumerator: the enumerator of interface pointers over its own copy of a heap array.
#pragma once

#include "frame/ComObject.h"
#include "frame/ComPtr.h"
#include "frame/HeapArray.h"
#include "frame/Result.h"

namespace ltv {

// An IEnumX over a fixed list of IX pointers. With holdsReferences it keeps one reference on
// every element for its whole life; without, the builder guarantees that the elements outlive
// it. Every element handed out carries a new reference for the caller.
template <class IEnumX, class IX, const IID* kEnumIid>
class SimpleEnumerator final : public ComObject<SimpleEnumerator<IEnumX, IX, kEnumIid>, IEnumX> {
  static_assert(*kEnumIid == IidOf<IEnumX>(), "the IID is the enumerator interface's");

 public:
  static constexpr const OLECHAR* kClassName = u"ENUM_TYPE";

  // Copies `items` (the builder keeps its array and its references); `owner`, when given, is
  // kept alive until the enumerator goes. Throws std::bad_alloc when memory runs out.
  SimpleEnumerator(IUnknown* owner, const HeapArray<IX*>& items, bool holdsReferences)
      : m_owner(owner), m_items(items), m_holdsReferences(holdsReferences) {
    if (m_holdsReferences) {
      for (IX* item : m_items) {
        if (item) item->AddRef();
      }
    }
  }

  HRESULT Next(IX** outItem) override {
    RETURN_IF_NULL_ARG(outItem);
    *outItem = nullptr;
    if (m_cursor >= m_items.Count()) return S_FALSE;
    IX* item = m_items[m_cursor++];
    if (item) item->AddRef();
    *outItem = item;
    return S_OK;
  }

  HRESULT Reset() override {
    m_cursor = 0;
    return S_OK;
  }

 private:
  ~SimpleEnumerator() override {
    if (m_holdsReferences) {
      for (IX* item : m_items) {
        if (item) item->Release();
      }
    }
  }

  ComPtr<IUnknown> m_owner;
  int m_cursor = 0;
  HeapArray<IX*> m_items;
  bool m_holdsReferences;
};

}  // namespace ltv
