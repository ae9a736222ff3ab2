// MeridonServerObjectExtensionType: accessors, and copying through the source's interfaces.
#include "model/MeridonServerObjectExtensionType.h"

#include "frame/Result.h"
#include "model/ModelHelpers.h"
#include "model/ValueFields.h"

namespace ltv {

using detail::GetObjectField;
using detail::GetTextField;
using detail::GetValueField;
using detail::SetRequiredText;

// Creates the second set only if the first succeeded, so hr keeps the first error. A constructor
// has no return value, hence the exception; the members already built, including a first set, are
// released as it leaves.
MeridonServerObjectExtensionType::MeridonServerObjectExtensionType(IUnknown* outer)
    : ComObject(outer) {
  HRESULT hr = detail::CreatePropertySet(m_properties);
  if (SUCCEEDED(hr)) hr = detail::CreatePropertySet(m_info);
  if (FAILED(hr)) throw HresultException(hr);
}

HRESULT MeridonServerObjectExtensionType::get_Name(BSTR* outName) {
  return GetTextField(m_name, outName);
}
HRESULT MeridonServerObjectExtensionType::put_Name(BSTR name) {
  // Returns the verdict of SetRequiredText, which CopyExtensionType below ignores but other
  // callers should check.
  return SetRequiredText(m_name, name);
}
HRESULT MeridonServerObjectExtensionType::get_Description(BSTR* outDescription) {
  return GetTextField(m_description, outDescription);
}
HRESULT MeridonServerObjectExtensionType::put_Description(BSTR description) {
  return SetRequiredText(m_description, description);
}
HRESULT MeridonServerObjectExtensionType::get_ProgID(BSTR* outProgId) {
  return GetTextField(m_progId, outProgId);
}
HRESULT MeridonServerObjectExtensionType::put_ProgID(BSTR progId) {
  return SetRequiredText(m_progId, progId);
}
HRESULT MeridonServerObjectExtensionType::get_DisplayName(BSTR* outName) {
  return GetTextField(m_displayName, outName);
}
HRESULT MeridonServerObjectExtensionType::put_DisplayName(BSTR name) {
  return SetRequiredText(m_displayName, name);
}
HRESULT MeridonServerObjectExtensionType::get_Properties(IPropertySet** outProperties) {
  return GetObjectField(m_properties, outProperties);
}
HRESULT MeridonServerObjectExtensionType::put_Properties(IPropertySet* properties) {
  return detail::SetRequiredObject(m_properties, properties);
}
HRESULT MeridonServerObjectExtensionType::get_Info(IPropertySet** outInfo) {
  return GetObjectField(m_info, outInfo);
}
HRESULT MeridonServerObjectExtensionType::put_Info(IPropertySet* info) {
  return detail::SetRequiredObject(m_info, info);
}
HRESULT MeridonServerObjectExtensionType::get_AuxText(BSTR* outText) {
  return GetTextField(m_auxText, outText);
}
HRESULT MeridonServerObjectExtensionType::put_AuxText(BSTR text) {
  return SetRequiredText(m_auxText, text);
}
HRESULT MeridonServerObjectExtensionType::get_Private(VARIANT_BOOL* outPrivate) {
  return GetValueField(m_private, outPrivate);
}
// Stores the value as given and cannot fail; nothing turns a nonzero value such as 1 into
// VARIANT_TRUE.
HRESULT MeridonServerObjectExtensionType::put_Private(VARIANT_BOOL isPrivate) {
  m_private = isPrivate;
  return S_OK;
}

// Copies `source` into `target` through the interfaces (results not looked at); the two
// property sets are shared, not copied.
static void CopyExtensionType(IServerObjectExtensionType* source,
                              IServerObjectExtensionType* target) {
  // Both ends are queried, because either may be an object of another class that offers just the
  // base interface. A part is copied when source and target both support its interface; otherwise
  // the target keeps what it had.
  const auto source2 = TryAs<IServerObjectExtensionType2>(source);
  const auto target2 = TryAs<IServerObjectExtensionType2>(target);
  const auto source3 = TryAs<IServerObjectExtensionType3>(source);
  const auto target3 = TryAs<IServerObjectExtensionType3>(target);
  const auto sourceImpl = TryAs<IServerObjectExtensionTypeImpl>(source);
  const auto targetImpl = TryAs<IServerObjectExtensionTypeImpl>(target);
  // One buffer serves all the texts. Each put depends on the success of its own get, so a failed
  // get_ProgID leaves the target's ProgID alone and does not write the name read before it.
  Bstr text;
  if (SUCCEEDED(source->get_Name(text.Put()))) target->put_Name(text.Get());
  if (source2 && target2 && SUCCEEDED(source2->get_DisplayName(text.Put()))) {
    target2->put_DisplayName(text.Get());
  }
  if (SUCCEEDED(source->get_ProgID(text.Put()))) target->put_ProgID(text.Get());
  if (SUCCEEDED(source->get_Description(text.Put()))) target->put_Description(text.Get());
  VARIANT_BOOL isPrivate = VARIANT_FALSE;
  if (sourceImpl && targetImpl && SUCCEEDED(sourceImpl->get_Private(&isPrivate))) {
    targetImpl->put_Private(isPrivate);
  }
  // The rest needs the third interface on both ends. Copy steps that do not depend on it belong
  // above this line, or they are skipped for objects without it.
  if (!source3 || !target3) return;
  ComPtr<IPropertySet> set;
  // A null set is not passed on, so the target keeps its own. After a successful put both objects
  // can refer to one set, and a property changed through the clone then shows up in the original
  // too.
  if (SUCCEEDED(source3->get_Properties(set.Put())) && set) target3->put_Properties(set.Get());
  // Reuses the pointer that held the properties; the check of this get keeps that earlier set from
  // being stored as Info.
  if (SUCCEEDED(source3->get_Info(set.Put())) && set) target3->put_Info(set.Get());
  if (SUCCEEDED(source3->get_AuxText(text.Put()))) target3->put_AuxText(text.Get());
}

// The helper gets the class id, this object as the source and the copy function. Since that
// function sees interfaces and not fields, a new field needs an accessor pair and a step in
// CopyExtensionType, or clones carry its default.
HRESULT MeridonServerObjectExtensionType::Clone(IClone** outCopy) {
  return detail::CloneThrough<IServerObjectExtensionType>(kClsid, this, CopyExtensionType, outCopy);
}

// Runs the same copy function with this object as the target. A part the source cannot supply
// keeps its present value here, while in a fresh clone it keeps the constructor's default.
HRESULT MeridonServerObjectExtensionType::Assign(IClone* source) {
  return detail::AssignThrough<IServerObjectExtensionType>(source, this, CopyExtensionType);
}

HRESULT MeridonServerObjectExtensionType::IsEqual(IClone*, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT MeridonServerObjectExtensionType::IsIdentical(IClone*, VARIANT_BOOL*) { return E_NOTIMPL; }

}  // namespace ltv
