// MeridonServerObjectType: accessors, and copying through the interfaces of the source.
#include "model/MeridonServerObjectType.h"

#include "frame/Result.h"
#include "model/ModelHelpers.h"
#include "model/ValueFields.h"

namespace ltv {

using detail::GetObjectField;
using detail::GetTextField;
using detail::GetValueField;
using detail::SetRequiredText;

// Creates the Info set up front and throws on failure, since a constructor cannot return an
// HRESULT. The texts and numbers get their defaults from the initializers in the class.
MeridonServerObjectType::MeridonServerObjectType(IUnknown* outer) : ComObject(outer) {
  const HRESULT hr = detail::CreatePropertySet(m_info);
  if (FAILED(hr)) throw HresultException(hr);
}

HRESULT MeridonServerObjectType::get_Name(BSTR* outName) { return GetTextField(m_name, outName); }
HRESULT MeridonServerObjectType::put_Name(BSTR name) { return SetRequiredText(m_name, name); }
HRESULT MeridonServerObjectType::get_Description(BSTR* outDescription) {
  return GetTextField(m_description, outDescription);
}
HRESULT MeridonServerObjectType::put_Description(BSTR description) {
  return SetRequiredText(m_description, description);
}
HRESULT MeridonServerObjectType::get_CLSID(BSTR* outClsid) {
  return GetTextField(m_clsid, outClsid);
}
// The class id is held as text and handed back as text; neither accessor converts it to a CLSID,
// so code that creates an object from it has to do that and handle a malformed value.
HRESULT MeridonServerObjectType::put_CLSID(BSTR clsid) { return SetRequiredText(m_clsid, clsid); }
HRESULT MeridonServerObjectType::get_Isolation(LONG* outIsolation) {
  return GetValueField(m_isolation, outIsolation);
}
// Takes any LONG without a range check; a new object starts at 2.
HRESULT MeridonServerObjectType::put_Isolation(LONG isolation) {
  m_isolation = isolation;
  return S_OK;
}
HRESULT MeridonServerObjectType::get_DisplayName(BSTR* outName) {
  return GetTextField(m_displayName, outName);
}
HRESULT MeridonServerObjectType::put_DisplayName(BSTR name) {
  return SetRequiredText(m_displayName, name);
}
HRESULT MeridonServerObjectType::get_ConfigurationsLimit(LONG* outLimit) {
  return GetValueField(m_configurationsLimit, outLimit);
}
// Takes any LONG. A new object holds -1, so readers must expect a negative number and not use the
// limit as a size or loop bound without testing it.
HRESULT MeridonServerObjectType::put_ConfigurationsLimit(LONG limit) {
  m_configurationsLimit = limit;
  return S_OK;
}
// Stores the caller's set through SetRequiredObject. CopyServerObjectType makes its own copy
// before it calls this, so that source and target do not end up changing the same set.
HRESULT MeridonServerObjectType::put_Info(IPropertySet* info) {
  return detail::SetRequiredObject(m_info, info);
}
HRESULT MeridonServerObjectType::get_Info(IPropertySet** outInfo) {
  return GetObjectField(m_info, outInfo);
}
HRESULT MeridonServerObjectType::get_CfgFactoryProgID(BSTR* outProgId) {
  return GetTextField(m_cfgFactoryProgId, outProgId);
}
HRESULT MeridonServerObjectType::put_CfgFactoryProgID(BSTR progId) {
  return SetRequiredText(m_cfgFactoryProgId, progId);
}
HRESULT MeridonServerObjectType::get_Private(VARIANT_BOOL* outPrivate) {
  return GetValueField(m_private, outPrivate);
}
HRESULT MeridonServerObjectType::put_Private(VARIANT_BOOL isPrivate) {
  m_private = isPrivate;
  return S_OK;
}

// Copies `source` into `target` reading and writing only through the interfaces; the single
// results are not looked at. The target gets an Info set of its own.
static void CopyServerObjectType(IServerObjectType* source, IServerObjectType* target) {
  // Each optional interface is queried on both ends, and a value moves when both have it. A source
  // that offers IServerObjectType alone still passes on its name, class id and description.
  const ComPtr<IServerObjectType2> source2 = TryAs<IServerObjectType2>(source);
  const ComPtr<IServerObjectType2> target2 = TryAs<IServerObjectType2>(target);
  // Serves the limit as well as the Info set, so a source that stops at IServerObjectType3 passes
  // on neither and the target keeps its own.
  const ComPtr<IServerObjectType4> source4 = TryAs<IServerObjectType4>(source);
  const ComPtr<IServerObjectType4> target4 = TryAs<IServerObjectType4>(target);
  const ComPtr<IServerObjectTypeImpl> sourceImpl = TryAs<IServerObjectTypeImpl>(source);
  const ComPtr<IServerObjectTypeImpl> targetImpl = TryAs<IServerObjectTypeImpl>(target);
  // Shared by all the texts below. A put runs after its own get succeeded, so a text left from an
  // earlier step is never written to the wrong property.
  Bstr text;
  if (SUCCEEDED(source->get_Name(text.Put()))) target->put_Name(text.Get());
  if (source2 && target2 && SUCCEEDED(source2->get_DisplayName(text.Put()))) {
    target2->put_DisplayName(text.Get());
  }
  if (SUCCEEDED(source->get_CLSID(text.Put()))) target->put_CLSID(text.Get());
  if (sourceImpl && targetImpl && SUCCEEDED(sourceImpl->get_CfgFactoryProgID(text.Put()))) {
    targetImpl->put_CfgFactoryProgID(text.Get());
  }
  if (SUCCEEDED(source->get_Description(text.Put()))) target->put_Description(text.Get());
  VARIANT_BOOL isPrivate = VARIANT_FALSE;
  if (sourceImpl && targetImpl && SUCCEEDED(sourceImpl->get_Private(&isPrivate))) {
    targetImpl->put_Private(isPrivate);
  }
  // Used for two numbers in turn. If the isolation read was 2 and get_ConfigurationsLimit then
  // fails, its check keeps that 2 from becoming the limit.
  LONG value = 0;
  if (source2 && target2 && SUCCEEDED(source2->get_Isolation(&value)))
    target2->put_Isolation(value);
  if (source4 && target4 && SUCCEEDED(source4->get_ConfigurationsLimit(&value))) {
    target4->put_ConfigurationsLimit(value);
  }
  ComPtr<IPropertySet> sourceInfo;
  // A source may succeed and still return no set, hence the extra null test before the copy.
  if (source4 && target4 && SUCCEEDED(source4->get_Info(sourceInfo.Put())) && sourceInfo) {
    // When no copy can be made, the target keeps the set it has: the one from its constructor in a
    // clone, the earlier one in an Assign.
    if (const auto info = detail::CopyOfSet(sourceInfo.Get())) target4->put_Info(info.Get());
  }
}

// The copy is filled through CopyServerObjectType, so a new field reaches clones once it has
// accessors on an interface and a step in that function.
HRESULT MeridonServerObjectType::Clone(IClone** outCopy) {
  return detail::CloneThrough<IServerObjectType>(kClsid, this, CopyServerObjectType, outCopy);
}

// Overwrites this object in place with the same function as Clone. Values the source cannot
// deliver stay as they were, so the result may combine both objects.
HRESULT MeridonServerObjectType::Assign(IClone* source) {
  return detail::AssignThrough<IServerObjectType>(source, this, CopyServerObjectType);
}

HRESULT MeridonServerObjectType::IsEqual(IClone*, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT MeridonServerObjectType::IsIdentical(IClone*, VARIANT_BOOL*) { return E_NOTIMPL; }

}  // namespace ltv
