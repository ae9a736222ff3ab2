// ValueLists: text lists, object lists and their enumerators, shared by the model's value objects.
#pragma once

#include <vector>

#include "LTVClient/frame/IEnumBSTR.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"
#include "frame/HeapArray.h"
#include "frame/Result.h"
#include "frame/SimpleEnumerator.h"
#include "platform/com/ComTypes.h"

namespace ltv::detail {

// Whether `text` (NULL reads as empty) equals `expected` without regard to letter case.
bool EqualsNoCase(BSTR text, const char16_t* expected);

// Holds `object` itself (NULL allowed), releasing what was held; S_OK.
template <class I>
HRESULT SetObjectField(ComPtr<I>& field, I* object) {
  field = ComPtr<I>(object);
  return S_OK;
}

// A new EnumBSTR over copies of `texts`; E_POINTER for a NULL out-pointer.
HRESULT MakeTextEnumerator(const std::vector<Bstr>& texts, IEnumBSTR** outEnum);

// The element at `index` with a new reference: E_POINTER for NULL, then E_INVALIDARG outside the
// list, with the out-pointer first set to NULL unless `keepOutOnBadIndex`.
template <class I>
HRESULT GetListElement(const std::vector<ComPtr<I>>& list, LONG index, I** outItem,
                       bool keepOutOnBadIndex = false) {
  RETURN_IF_NULL_ARG(outItem);
  if (!keepOutOnBadIndex) *outItem = nullptr;
  RETURN_HR_IF(E_INVALIDARG, index < 0 || static_cast<std::size_t>(index) >= list.size());
  return list[static_cast<std::size_t>(index)].CopyTo(outItem);
}

// Appends `item` with a reference of the list's own; E_POINTER for NULL.
template <class I>
HRESULT AppendToList(std::vector<ComPtr<I>>& list, I* item) try {
  RETURN_IF_NULL_ARG(item);
  list.emplace_back(item);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

template <class I>
HRESULT GetListCount(const std::vector<ComPtr<I>>& list, LONG* outCount) {
  RETURN_IF_NULL_ARG(outCount);
  *outCount = static_cast<LONG>(list.size());
  return S_OK;
}

// A snapshot enumerator of type `Enum` (a SimpleEnumerator) over the list as it is now; every
// element keeps a reference of the enumerator's own.
template <class Enum, class IEnumX, class I>
HRESULT MakeSnapshotEnumerator(const std::vector<ComPtr<I>>& list, IEnumX** outEnum) try {
  RETURN_IF_NULL_ARG(outEnum);
  *outEnum = nullptr;
  HeapArray<I*> items;
  for (const ComPtr<I>& item : list) {
    if (!items.InsertAt(item.Get(), -1)) return E_OUTOFMEMORY;
  }
  *outEnum = MakeObject<Enum>(nullptr, items, true).Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv::detail
