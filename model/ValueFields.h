// Small accessors shared by the value objects of the server object model.
#pragma once

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"

namespace ltv::detail {

// A new copy of a text field for an out-parameter (an empty text for a field never set).
inline HRESULT GetTextField(const Bstr& field, BSTR* outText) {
  if (!outText) return E_POINTER;
  *outText = SysAllocStringLen(field.Get(), field.Length());
  return *outText ? S_OK : E_OUTOFMEMORY;
}

// Copies `text` into a field; NULL stores the empty text. Throws std::bad_alloc.
inline void SetTextField(Bstr& field, BSTR text) {
  field = Bstr(std::u16string_view(text ? text : u"", text ? SysStringLen(text) : 0));
}

template <class T>
HRESULT GetValueField(T field, T* outValue) {
  if (!outValue) return E_POINTER;
  *outValue = field;
  return S_OK;
}

// The held object with a new reference, or NULL; S_OK.
template <class I>
HRESULT GetObjectField(const ComPtr<I>& field, I** outObject) {
  if (!outObject) return E_POINTER;
  return field.CopyTo(outObject);
}

// Texts of service, type and cluster names: 1 to 120 characters.
inline HRESULT CheckNameText(BSTR text) {
  if (!text) return E_POINTER;
  const UINT length = SysStringLen(text);
  return length == 0 || length > 120 ? E_INVALIDARG : S_OK;
}

// A new, empty property set.
inline HRESULT CreatePropertySet(ComPtr<IPropertySet>& outSet) {
  return BqCreateInstance(CLSID_PropertySet, outSet.Put());
}

}  // namespace ltv::detail
