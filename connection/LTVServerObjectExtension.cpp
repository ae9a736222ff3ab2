// LTVServerObjectExtension and LTVEnumServerObjectExtension: accessors and the walk.
#include "connection/LTVServerObjectExtension.h"

#include "frame/Result.h"

namespace ltv {

namespace {

// A copy of the field (NULL for a field never set).
HRESULT GetField(const Bstr& field, BSTR* outText) {
  // Checked once here for all four getters.
  RETURN_IF_NULL_ARG(outText);
  return field.CopyTo(outText);
}

// nullResult lets each setter keep its own error for a null text: put_Tag gives E_POINTER, the
// other three E_INVALIDARG. The field keeps its old value then; an empty text is accepted.
HRESULT PutField(Bstr& field, BSTR text, HRESULT nullResult) try {
  if (!text) return nullResult;
  field = Bstr(std::u16string_view(text, SysStringLen(text)));
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace

HRESULT LTVServerObjectExtension::get_TypeName(BSTR* outTypeName) {
  return GetField(m_typeName, outTypeName);
}
HRESULT LTVServerObjectExtension::put_TypeName(BSTR typeName) {
  return PutField(m_typeName, typeName, E_INVALIDARG);
}
HRESULT LTVServerObjectExtension::get_ServerObjectName(BSTR* outName) {
  return GetField(m_serverObjectName, outName);
}
HRESULT LTVServerObjectExtension::put_ServerObjectName(BSTR name) {
  return PutField(m_serverObjectName, name, E_INVALIDARG);
}
HRESULT LTVServerObjectExtension::get_ServerObjectType(BSTR* outType) {
  return GetField(m_serverObjectType, outType);
}
HRESULT LTVServerObjectExtension::put_ServerObjectType(BSTR type) {
  return PutField(m_serverObjectType, type, E_INVALIDARG);
}
HRESULT LTVServerObjectExtension::get_Tag(BSTR* outTag) { return GetField(m_tag, outTag); }
HRESULT LTVServerObjectExtension::put_Tag(BSTR tag) { return PutField(m_tag, tag, E_POINTER); }

// The array holds raw pointers and does not release them, so the reference that Add took for each
// item is given back here.
LTVEnumServerObjectExtension::~LTVEnumServerObjectExtension() {
  for (int i = m_items.Count() - 1; i >= 0; --i) m_items[i]->Release();
}

HRESULT LTVEnumServerObjectExtension::Next(ILTVServerObjectExtension** outItem) {
  RETURN_IF_NULL_ARG(outItem);
  // The cursor does not move past the end, so an item added after S_FALSE is handed out by the
  // next call.
  if (m_cursor >= m_items.Count()) return S_FALSE;
  ILTVServerObjectExtension* item = m_items[m_cursor++];
  // The caller owns this reference; the list keeps its own until it is destroyed.
  item->AddRef();
  *outItem = item;
  return S_OK;
}

HRESULT LTVEnumServerObjectExtension::Reset() {
  m_cursor = 0;
  return S_OK;
}

HRESULT LTVEnumServerObjectExtension::Add(ILTVServerObjectExtension* extension) try {
  RETURN_IF_NULL_ARG(extension);
  if (!m_items.InsertAt(extension, -1)) return E_OUTOFMEMORY;
  // Taken only after the insert succeeded, so a failed one leaves the count unchanged and the
  // destructor releases exactly what is listed.
  extension->AddRef();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
