// ModelHelpers: setters, name keys, set copies and Clone/Assign shared by the model's classes.
#pragma once

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Result.h"
#include "platform/com/ComApi.h"
#include "platform/com/IClone.h"
#include "platform/core/String.h"
#include "platform/data/IPropertySet.h"

struct IXmlReader;

namespace ltv::detail {

// The key of a named-object table for `name` (non-NULL), all its characters.
platform::String NameKey(BSTR name);

// Copies `text` into a field; NULL stores the empty text.
HRESULT SetPlainText(Bstr& field, BSTR text);
// Copies `text` into a field; E_POINTER for NULL.
HRESULT SetRequiredText(Bstr& field, BSTR text);
// Copies a service, type or cluster name into a field after CheckNameText.
HRESULT SetNameText(Bstr& field, BSTR text);

// Holds `object`; E_POINTER for NULL.
template <class I>
HRESULT SetRequiredObject(ComPtr<I>& field, I* object) {
  RETURN_IF_NULL_ARG(object);
  field = ComPtr<I>(object);
  return S_OK;
}

// A new property set holding a copy of `source`, or NULL when one cannot be made.
ComPtr<IPropertySet> CopyOfSet(IPropertySet* source);

// Makes the first child of the reader's current element current; S_FALSE (no move) when the
// element has no children, else the failure of asking or entering.
HRESULT EnterChildElements(IXmlReader* reader);

// Clone of a value object: a new object of `clsid` that `copy(self, newObject)` fills.
template <class I>
HRESULT CloneThrough(const CLSID& clsid, I* self, void (*copy)(I*, I*), IClone** outCopy) {
  RETURN_IF_NULL_ARG(outCopy);
  *outCopy = nullptr;
  ComPtr<I> made;
  RETURN_IF_FAILED(BqCreateInstance(clsid, made.Put()));
  copy(self, made.Get());
  return made.As(outCopy);
}

// Assign of a value object: E_INVALIDARG for a source without I, else `copy(source, self)`.
template <class I>
HRESULT AssignThrough(IClone* source, I* self, void (*copy)(I*, I*)) {
  RETURN_IF_NULL_ARG(source);
  const ComPtr<I> from = TryAs<I>(source);
  RETURN_HR_IF(E_INVALIDARG, !from);
  copy(from.Get(), self);
  return S_OK;
}

}  // namespace ltv::detail
