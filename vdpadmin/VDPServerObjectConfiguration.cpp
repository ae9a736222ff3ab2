// VDPServerObjectConfiguration: accessors, the values mirrored in the properties set, the
// service JSON and copying.
#include "vdpadmin/VDPServerObjectConfiguration.h"

#include "frame/Result.h"
#include "frame/Variant.h"
#include "model/ModelHelpers.h"
#include "model/ValueFields.h"
#include "model/ValueLists.h"
#include "platform/core/ServiceConstants.h"
#include "vdpadmin/FeatureServiceJson.h"

namespace ltv {

using detail::GetObjectField;
using detail::GetTextField;
using detail::SetObjectField;
using detail::SetPlainText;
using platform::ServiceConstants::c_fs_allowGeometryUpdates;
using platform::ServiceConstants::c_maxRecordCount;

// Keeps the settings of a feature service in plain fields, with the record limit and the
// geometry-update switch also held as entries of the properties set. Their setters write both
// places; their getters start from the field and let a usable entry of the set win, so a set put
// in later can change the answer. The service JSON is kept as given and is read into this object,
// or written from it, only on request. Clone fills a new object through its setters, while Assign
// writes the fields of this one directly. Pooling, recycling, time-outs and file storage answer
// E_NOTIMPL.
VDPServerObjectConfiguration::VDPServerObjectConfiguration(IUnknown* outer) : ComObject(outer) {
  // A set that cannot be made stays NULL.
  detail::CreatePropertySet(m_properties);
  detail::CreatePropertySet(m_info);
  detail::CreatePropertySet(m_connectionProperties);
}

// The property `name` of `set` when it is held and not empty; VT_EMPTY otherwise.
static Variant HeldProperty(IPropertySet* set, const char16_t* name) {
  Variant value;
  const Bstr key(name);
  // A failed lookup returns a fresh Variant instead of the local one, so whatever the call may
  // have left in it never reaches the caller.
  if (!set || FAILED(set->GetProperty(key.Get(), value.Put()))) return Variant();
  return value;
}

// Writes `value` into `set` when one is held; the set's result does not matter here.
static void MirrorProperty(IPropertySet* set, const char16_t* name, const Variant& value) {
  // Without a set the value lives only in the caller's field, which the getters then return.
  if (!set) return;
  const Bstr key(name);
  set->SetProperty(key.Get(), value);
}

HRESULT VDPServerObjectConfiguration::put_DatasourceName(BSTR name) {
  return SetPlainText(m_datasourceName, name);
}
HRESULT VDPServerObjectConfiguration::get_DatasourceName(BSTR* outName) {
  return GetTextField(m_datasourceName, outName);
}

// The field is written before the set, so it has the new count even when no set is held or the
// mirroring throws. The count is stored as it comes, with no range check.
HRESULT VDPServerObjectConfiguration::put_MaxRecordCount(LONG count) try {
  m_maxRecordCount = count;
  MirrorProperty(m_properties.Get(), c_maxRecordCount, Variant::FromInt32(count));
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// The field is the fallback and an entry of the set overrides it when it converts to a 32-bit
// integer. With 1000 in the field, an entry holding the text "500" gives 500, while "abc" does not
// convert and leaves 1000.
HRESULT VDPServerObjectConfiguration::get_MaxRecordCount(LONG* outCount) try {
  RETURN_IF_NULL_ARG(outCount);
  *outCount = m_maxRecordCount;
  const Variant held = HeldProperty(m_properties.Get(), c_maxRecordCount);
  Variant number;
  // VariantChangeType turns VT_EMPTY into 0 and reports success, so without this check a missing
  // entry would replace the field's count by 0.
  if (held.vt != VT_EMPTY && held.vt != VT_NULL &&
      SUCCEEDED(VariantChangeType(number.Put(), &held, 0, VT_I4))) {
    *outCount = number.lVal;
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT VDPServerObjectConfiguration::put_Layers(BSTR layers) {
  return SetPlainText(m_layers, layers);
}
HRESULT VDPServerObjectConfiguration::get_Layers(BSTR* outLayers) {
  return GetTextField(m_layers, outLayers);
}
HRESULT VDPServerObjectConfiguration::put_ConnectionProperties(IPropertySet* properties) {
  return SetObjectField(m_connectionProperties, properties);
}
HRESULT VDPServerObjectConfiguration::get_ConnectionProperties(IPropertySet** outProperties) {
  return GetObjectField(m_connectionProperties, outProperties);
}
HRESULT VDPServerObjectConfiguration::put_Extent(IExtent* extent) {
  return SetObjectField(m_extent, extent);
}
HRESULT VDPServerObjectConfiguration::get_Extent(IExtent** outExtent) {
  return GetObjectField(m_extent, outExtent);
}

// The JSON is stored before it is read, so a read that fails still leaves the new JSON in place
// for UpdateServiceJson and get_ServiceJson.
HRESULT VDPServerObjectConfiguration::put_ServiceJson(IJsonObject* json, VARIANT_BOOL read) {
  m_serviceJson = ComPtr<IJsonObject>(json);
  // Compared with VARIANT_TRUE (-1) exactly: another nonzero value, such as 1, only stores the
  // JSON.
  if (read != VARIANT_TRUE) return S_OK;
  // The type is given, so the type the JSON names is neither read nor compared.
  return detail::ReadServiceConfiguration(json, u"FeatureServer", this);
}
HRESULT VDPServerObjectConfiguration::get_ServiceJson(IJsonObject** outJson) {
  return GetObjectField(m_serviceJson, outJson);
}
HRESULT VDPServerObjectConfiguration::UpdateServiceJson() {
  // S_FALSE is a success code, so a caller that tests with SUCCEEDED alone cannot tell "no JSON
  // held" from a completed update.
  if (!m_serviceJson) return S_FALSE;
  return detail::UpdateServiceJson(m_serviceJson.Get(), this);
}

HRESULT VDPServerObjectConfiguration::put_AllowGeometryUpdates(VARIANT_BOOL allow) try {
  m_allowGeometryUpdates = allow;
  // Mirrored as the text "true" or "false", not as VT_BOOL, which is why the getter has to
  // understand text. A value other than VARIANT_TRUE is written as "false".
  MirrorProperty(m_properties.Get(), c_fs_allowGeometryUpdates,
                 Variant::FromString(allow == VARIANT_TRUE ? u"true" : u"false"));
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// An entry of the set wins over the field here too. A VT_BOOL is returned as it is; other types
// are turned into text and compared with "true" in any letter case. So "TRUE" gives VARIANT_TRUE,
// while "yes" or the number 1, whose text is "1", gives VARIANT_FALSE.
HRESULT VDPServerObjectConfiguration::get_AllowGeometryUpdates(VARIANT_BOOL* outAllow) try {
  RETURN_IF_NULL_ARG(outAllow);
  *outAllow = m_allowGeometryUpdates;
  const Variant held = HeldProperty(m_properties.Get(), c_fs_allowGeometryUpdates);
  // Needs its own branch: without the alpha-bool flag VariantChangeType makes "-1" of
  // VARIANT_TRUE, which the comparison with "true" below would take for false.
  if (held.vt == VT_BOOL) {
    *outAllow = held.boolVal;
  } else if (held.vt != VT_EMPTY && held.vt != VT_NULL) {
    Variant text;
    // An entry that cannot be made into text counts as false; it does not fall back to the field
    // as an unusable record count does. The conversion is tested first, so bstrVal is read only
    // when it holds a text.
    const bool isTrue = SUCCEEDED(VariantChangeType(text.Put(), &held, 0, VT_BSTR)) &&
                        detail::EqualsNoCase(text.bstrVal, u"true");
    *outAllow = isTrue ? VARIANT_TRUE : VARIANT_FALSE;
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT VDPServerObjectConfiguration::get_Name(BSTR* outName) {
  return GetTextField(m_name, outName);
}
HRESULT VDPServerObjectConfiguration::put_Name(BSTR name) {
  return detail::SetNameText(m_name, name);
}
HRESULT VDPServerObjectConfiguration::get_TypeName(BSTR* outTypeName) {
  return GetTextField(m_typeName, outTypeName);
}
HRESULT VDPServerObjectConfiguration::put_TypeName(BSTR typeName) {
  return detail::SetNameText(m_typeName, typeName);
}
// No description is held and the out parameter is left untouched. BuildServiceDefinition ignores
// this result and then sends an empty "serviceDescription".
HRESULT VDPServerObjectConfiguration::get_Description(BSTR*) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::put_Description(BSTR) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::get_Properties(IPropertySet** outProperties) {
  return GetObjectField(m_properties, outProperties);
}
// Replaces the set without touching the mirrored fields. Entries of the new set then win in
// get_MaxRecordCount and get_AllowGeometryUpdates; where it has none, the fields show through
// again.
HRESULT VDPServerObjectConfiguration::put_Properties(IPropertySet* properties) {
  return SetObjectField(m_properties, properties);
}
// The getters that answer E_NOTIMPL do not write their out parameter, so a caller has to check the
// result before using the value.
HRESULT VDPServerObjectConfiguration::get_RecycleProperties(IPropertySet**) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::put_RecycleProperties(IPropertySet*) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::get_MinInstances(LONG*) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::put_MinInstances(LONG) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::get_MaxInstances(LONG*) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::put_MaxInstances(LONG) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::get_IsPooled(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::put_IsPooled(VARIANT_BOOL) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::get_Isolation(LONG*) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::put_Isolation(LONG) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::get_StartupType(LONG*) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::put_StartupType(LONG) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::get_WaitTimeout(LONG*) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::put_WaitTimeout(LONG) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::get_UsageTimeout(LONG*) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::put_UsageTimeout(LONG) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::SaveToFile(BSTR) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::LoadFromFile(BSTR) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::GetExtensionProperties(BSTR, IPropertySet**) {
  return E_NOTIMPL;
}
HRESULT VDPServerObjectConfiguration::SetExtensionProperties(BSTR, IPropertySet*) {
  return E_NOTIMPL;
}
HRESULT VDPServerObjectConfiguration::GetExtensionInfo(BSTR, IPropertySet**) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::SetExtensionInfo(BSTR, IPropertySet*) { return E_NOTIMPL; }

// Knows the one type "FeatureServer", in any letter case. For other types the call succeeds and
// leaves *outEnabled as it was, so the caller must give it a value beforehand.
HRESULT VDPServerObjectConfiguration::GetExtensionEnabled(BSTR typeName, VARIANT_BOOL* outEnabled) {
  RETURN_HR_IF(E_INVALIDARG, !outEnabled);
  if (detail::EqualsNoCase(typeName, u"FeatureServer")) {
    *outEnabled = m_featureServerEnabled ? VARIANT_TRUE : VARIANT_FALSE;
  }
  return S_OK;
}
// Other types are ignored with S_OK. Only VARIANT_TRUE switches the extension on; a different
// nonzero value switches it off.
HRESULT VDPServerObjectConfiguration::SetExtensionEnabled(BSTR typeName, VARIANT_BOOL enabled) {
  if (detail::EqualsNoCase(typeName, u"FeatureServer")) {
    m_featureServerEnabled = enabled == VARIANT_TRUE;
  }
  return S_OK;
}

HRESULT VDPServerObjectConfiguration::get_CleanupTimeout(LONG*) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::put_CleanupTimeout(LONG) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::get_StartupTimeout(LONG*) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::put_StartupTimeout(LONG) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::get_Info(IPropertySet** outInfo) {
  return GetObjectField(m_info, outInfo);
}
HRESULT VDPServerObjectConfiguration::put_Info(IPropertySet* info) {
  return SetObjectField(m_info, info);
}

// Builds the copy through its public interfaces. *outCopy is cleared first, so it is null after a
// failure to create the copy. The results of the setters are not checked, which lets a refused
// empty name pass without failing the clone.
HRESULT VDPServerObjectConfiguration::Clone(IClone** outCopy) try {
  RETURN_IF_NULL_ARG(outCopy);
  *outCopy = nullptr;
  ComPtr<IVDPServerObjectConfiguration> copy;
  RETURN_IF_FAILED(BqCreateInstance(kClsid, copy.Put()));
  const ComPtr<IServerObjectConfiguration2> copy2 = copy.TryAs<IServerObjectConfiguration2>();
  RETURN_HR_IF(E_NOINTERFACE, !copy2);
  // Through the copy's setters, so an empty name or type is refused and stays empty there.
  copy2->put_TypeName(m_typeName.Get());
  copy2->put_Name(m_name.Get());
  copy->put_DatasourceName(m_datasourceName.Get());
  // Hands over the raw field, not the value get_MaxRecordCount would give; the set copied below
  // restores the difference.
  copy->put_MaxRecordCount(m_maxRecordCount);
  copy->put_AllowGeometryUpdates(m_allowGeometryUpdates);
  copy->put_Layers(m_layers.Get());
  // The connection properties are shared, not copied.
  copy->put_ConnectionProperties(m_connectionProperties.Get());
  // Must come after the setters above, which mirror their values into the copy's own set. With
  // 1000 in the field and "500" in the set, the copy first mirrors 1000, then receives the copied
  // set and reads 500 like its source. In the reverse order 1000 would overwrite the 500. When no
  // set is held here, the copy keeps the one its constructor made.
  if (m_properties) copy2->put_Properties(detail::CopyOfSet(m_properties.Get()).Get());
  if (m_info) copy2->put_Info(detail::CopyOfSet(m_info.Get()).Get());
  return copy.As(outCopy);
} catch (...) {
  return HresultFromCaughtException();
}

// Takes any source that offers IServerObjectConfiguration; another is refused before a field
// changes. The feature service values are taken only from a source that also has
// IVDPServerObjectConfiguration. A text whose getter fails keeps its present value.
HRESULT VDPServerObjectConfiguration::Assign(IClone* source) try {
  RETURN_IF_NULL_ARG(source);
  const ComPtr<IServerObjectConfiguration> from = TryAs<IServerObjectConfiguration>(source);
  RETURN_HR_IF(E_INVALIDARG, !from);
  Bstr text;
  // Straight into the fields: the name checks of the setters do not apply.
  if (SUCCEEDED(from->get_TypeName(text.Put()))) detail::SetTextField(m_typeName, text.Get());
  if (SUCCEEDED(from->get_Name(text.Put()))) detail::SetTextField(m_name, text.Get());
  if (const ComPtr<IVDPServerObjectConfiguration> vdp =
          TryAs<IVDPServerObjectConfiguration>(source)) {
    if (SUCCEEDED(vdp->get_DatasourceName(text.Put()))) {
      detail::SetTextField(m_datasourceName, text.Get());
    }
    // The source's getter gives the value with its set already applied, so a source with 1000 in
    // its field and "500" in its set leaves 500 in this field, where Clone would carry over 1000.
    vdp->get_MaxRecordCount(&m_maxRecordCount);
    vdp->get_AllowGeometryUpdates(&m_allowGeometryUpdates);
    if (SUCCEEDED(vdp->get_Layers(text.Put()))) detail::SetTextField(m_layers, text.Get());
    ComPtr<IPropertySet> connection;
    if (SUCCEEDED(vdp->get_ConnectionProperties(connection.Put()))) {
      // Shared with the source. A null that comes with a success code is taken over as well and
      // clears the connection held here, unlike the two sets below, where a null keeps the present
      // one.
      m_connectionProperties = connection;
    }
  }
  ComPtr<IPropertySet> set;
  if (SUCCEEDED(from->get_Properties(set.Put())) && set) {
    m_properties = detail::CopyOfSet(set.Get());
  }
  if (const ComPtr<IServerObjectConfiguration2> from2 =
          TryAs<IServerObjectConfiguration2>(source)) {
    if (SUCCEEDED(from2->get_Info(set.Put())) && set) m_info = detail::CopyOfSet(set.Get());
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT VDPServerObjectConfiguration::IsEqual(IClone*, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT VDPServerObjectConfiguration::IsIdentical(IClone*, VARIANT_BOOL*) { return E_NOTIMPL; }

}  // namespace ltv
