// ModelHelpers: the text setters and the property set copy.
#include "model/ModelHelpers.h"

#include "model/ValueFields.h"
#include "platform/xml/IXmlReader.h"

namespace ltv::detail {

// The text setters end in SetPlainText, which turns a thrown allocation failure into an HRESULT;
// the stricter ones check first, so a refused text leaves the field as it was. The other helpers
// build table keys, step into XML elements and copy property sets.
platform::String NameKey(BSTR name) {
  return platform::String(std::u16string(name, SysStringLen(name)));
}

HRESULT SetPlainText(Bstr& field, BSTR text) try {
  SetTextField(field, text);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT SetRequiredText(Bstr& field, BSTR text) {
  RETURN_IF_NULL_ARG(text);
  return SetPlainText(field, text);
}

HRESULT SetNameText(Bstr& field, BSTR text) {
  RETURN_IF_FAILED(CheckNameText(text));
  return SetPlainText(field, text);
}

HRESULT EnterChildElements(IXmlReader* reader) {
  VARIANT_BOOL hasChildren = VARIANT_FALSE;
  RETURN_IF_FAILED(reader->HasChildElements(&hasChildren));
  // S_FALSE passes a SUCCEEDED test, so a caller must compare with S_OK before reading children.
  if (!hasChildren) return S_FALSE;
  RETURN_IF_FAILED(reader->EnterElement());
  return S_OK;
}

ComPtr<IPropertySet> CopyOfSet(IPropertySet* source) {
  ComPtr<IPropertySet> copy;
  if (!source || FAILED(CreatePropertySet(copy))) return nullptr;
  const ComPtr<IClone> target = copy.TryAs<IClone>();
  const ComPtr<IClone> from = TryAs<IClone>(source);
  // On failure the partly filled copy is released and the reason is dropped.
  if (!target || !from || FAILED(target->Assign(from.Get()))) return nullptr;
  return copy;
}

}  // namespace ltv::detail
