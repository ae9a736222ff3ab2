// MeridonDataSpaceItem: the accessors.
#include "model/MeridonDataSpaceItem.h"

#include "model/ModelHelpers.h"
#include "model/ValueFields.h"
#include "model/ValueLists.h"

namespace ltv {

// The result of the creation is ignored, so constructing the item does not fail for lack of a set,
// and users of get_Info must be ready for a null one.
MeridonDataSpaceItem::MeridonDataSpaceItem(IUnknown* outer) : ComObject(outer) {
  // A set that cannot be made leaves the information NULL.
  detail::CreatePropertySet(m_info);
}

HRESULT MeridonDataSpaceItem::get_Id(BSTR* outId) { return detail::GetTextField(m_id, outId); }
HRESULT MeridonDataSpaceItem::put_Id(BSTR id) { return detail::SetPlainText(m_id, id); }
HRESULT MeridonDataSpaceItem::get_Type(LONG* outType) {
  return detail::GetValueField(m_type, outType);
}
HRESULT MeridonDataSpaceItem::put_Type(LONG type) {
  m_type = type;
  return S_OK;
}
HRESULT MeridonDataSpaceItem::get_Path(BSTR* outPath) {
  return detail::GetTextField(m_path, outPath);
}
HRESULT MeridonDataSpaceItem::put_Path(BSTR path) { return detail::SetPlainText(m_path, path); }
HRESULT MeridonDataSpaceItem::get_ClientPath(BSTR* outClientPath) {
  return detail::GetTextField(m_clientPath, outClientPath);
}
HRESULT MeridonDataSpaceItem::put_ClientPath(BSTR clientPath) {
  return detail::SetPlainText(m_clientPath, clientPath);
}
HRESULT MeridonDataSpaceItem::get_Info(IPropertySet** outInfo) {
  return detail::GetObjectField(m_info, outInfo);
}
HRESULT MeridonDataSpaceItem::put_Info(IPropertySet* info) {
  return detail::SetObjectField(m_info, info);
}
HRESULT MeridonDataSpaceItem::get_Provider(BSTR* outProvider) {
  return detail::GetTextField(m_provider, outProvider);
}
HRESULT MeridonDataSpaceItem::put_Provider(BSTR provider) {
  return detail::SetPlainText(m_provider, provider);
}
HRESULT MeridonDataSpaceItem::get_InfoObject(IJsonObject** outInfoObject) {
  return detail::GetObjectField(m_infoObject, outInfoObject);
}
HRESULT MeridonDataSpaceItem::put_InfoObject(IJsonObject* infoObject) {
  return detail::SetObjectField(m_infoObject, infoObject);
}

// Replaces the list of references. A null enumerator is refused before the clear, so the earlier
// list survives that call.
HRESULT MeridonDataSpaceItem::put_References(IEnumBSTR* references) try {
  RETURN_IF_NULL_ARG(references);
  m_references.clear();
  HRESULT result = S_OK;
  Bstr reference;
  // The inner parentheses make result hold the HRESULT of Next and not the outcome of the
  // comparison. A null string also ends the loop, while an empty but non-null one is stored.
  while ((result = references->Next(reference.Put())) == S_OK && reference.Get()) {
    m_references.push_back(reference);
  }
  // The last result of Next is passed on, so an enumerator that ends with S_FALSE makes this
  // return S_FALSE although the list was filled. After a failure the references read so far
  // remain.
  return result;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonDataSpaceItem::get_References(IEnumBSTR** outReferences) {
  return detail::MakeTextEnumerator(m_references, outReferences);
}

}  // namespace ltv
