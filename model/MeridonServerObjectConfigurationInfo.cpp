// MeridonServerObjectConfigurationInfo: accessors and filling an entry from a configuration.
#include "model/MeridonServerObjectConfigurationInfo.h"

#include "LTVClient/model/IMeridonDefaultServerTypes.h"
#include "LTVClient/model/IServerObjectConfiguration2.h"
#include "LTVClient/model/IServerObjectExtensionType.h"
#include "frame/Result.h"
#include "model/ModelHelpers.h"
#include "model/ValueFields.h"
#include "platform/com/ComApi.h"

namespace ltv {

using detail::GetObjectField;
using detail::GetTextField;
using detail::GetValueField;
using detail::NameKey;
using detail::SetNameText;
using detail::SetPlainText;

MeridonServerObjectConfigurationInfo::~MeridonServerObjectConfigurationInfo() {
  CServerObjectConfigurationBase::ReleaseNamedObjects(m_extensionInfo);
}

HRESULT MeridonServerObjectConfigurationInfo::get_Name(BSTR* outName) {
  return GetTextField(m_name, outName);
}
HRESULT MeridonServerObjectConfigurationInfo::get_TypeName(BSTR* outTypeName) {
  return GetTextField(m_typeName, outTypeName);
}
HRESULT MeridonServerObjectConfigurationInfo::get_Description(BSTR* outDescription) {
  return GetTextField(m_description, outDescription);
}
HRESULT MeridonServerObjectConfigurationInfo::get_IsPooled(VARIANT_BOOL* outPooled) {
  return GetValueField(m_isPooled, outPooled);
}
HRESULT MeridonServerObjectConfigurationInfo::get_AuxObject(IUnknown** outObject) {
  return GetObjectField(m_auxObject, outObject);
}
HRESULT MeridonServerObjectConfigurationInfo::get_Info(IUnknown** outInfo) {
  return GetObjectField(m_info, outInfo);
}
HRESULT MeridonServerObjectConfigurationInfo::GetExtensionInfo(BSTR typeName,
                                                               IUnknown** outInfo) try {
  RETURN_HR_IF(E_INVALIDARG, !typeName || !*typeName || !outInfo);
  *outInfo = nullptr;
  IUnknown* held = nullptr;
  if (!m_extensionInfo.Lookup(NameKey(typeName), held)) return S_FALSE;
  if (held) held->AddRef();
  *outInfo = held;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectConfigurationInfo::put_Name(BSTR name) {
  return SetNameText(m_name, name);
}
HRESULT MeridonServerObjectConfigurationInfo::put_TypeName(BSTR typeName) {
  return SetNameText(m_typeName, typeName);
}
HRESULT MeridonServerObjectConfigurationInfo::put_Description(BSTR description) {
  return SetPlainText(m_description, description);
}
HRESULT MeridonServerObjectConfigurationInfo::put_IsPooled(VARIANT_BOOL pooled) {
  m_isPooled = pooled;
  return S_OK;
}
HRESULT MeridonServerObjectConfigurationInfo::put_AuxObject(IUnknown* object) {
  return detail::SetRequiredObject(m_auxObject, object);
}
HRESULT MeridonServerObjectConfigurationInfo::put_Info(IUnknown* info) {
  return detail::SetRequiredObject(m_info, info);
}

// Records `info` (may be NULL) for a name not recorded yet; the first set recorded stays.
static void RecordExtensionInfo(NamedObjectTable& table, const platform::String& name,
                                IUnknown* info) {
  IUnknown* held = nullptr;
  if (table.Lookup(name, held)) return;
  CServerObjectConfigurationBase::HoldNamedObject(table, name, info);
}

HRESULT MeridonServerObjectConfigurationInfo::AddExtensionInfo(BSTR typeName, IUnknown* info) try {
  RETURN_HR_IF(E_INVALIDARG, !typeName || !*typeName || !info);
  RecordExtensionInfo(m_extensionInfo, NameKey(typeName), info);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectConfigurationInfo::InitFromConfiguration(
    IServerObjectConfiguration* configuration) try {
  RETURN_HR_IF(E_INVALIDARG, !configuration);
  Bstr text;
  if (SUCCEEDED(configuration->get_Name(text.Put()))) detail::SetTextField(m_name, text.Get());
  if (SUCCEEDED(configuration->get_TypeName(text.Put()))) {
    detail::SetTextField(m_typeName, text.Get());
  }
  if (SUCCEEDED(configuration->get_Description(text.Put()))) {
    detail::SetTextField(m_description, text.Get());
  }
  VARIANT_BOOL pooled = VARIANT_FALSE;
  if (SUCCEEDED(configuration->get_IsPooled(&pooled))) m_isPooled = pooled;

  m_info.Reset();
  ComPtr<IServerObjectConfiguration2> configuration2;
  RETURN_IF_FAILED(TryAs<IUnknown>(configuration).As(configuration2.Put()));
  ComPtr<IPropertySet> info;
  RETURN_IF_FAILED(configuration2->get_Info(info.Put()));
  m_info = info.TryAs<IUnknown>();

  ComPtr<IMeridonDefaultServerTypes> catalog;
  RETURN_HR_IF(E_FAIL, FAILED(BqCreateInstance(CLSID_MeridonDefaultServerTypes, catalog.Put())));
  ComPtr<IEnumServerObjectExtensionType> extensionTypes;
  const HRESULT listed = catalog->GetExtensionTypes(m_typeName.Get(), extensionTypes.Put());
  RETURN_HR_IF(E_FAIL, FAILED(listed) || !extensionTypes);
  extensionTypes->Reset();
  ComPtr<IServerObjectExtensionType> extensionType;
  while (extensionTypes->Next(extensionType.Put()) == S_OK) {
    Bstr name;
    if (FAILED(extensionType->get_Name(name.Put())) || name.Empty()) continue;
    const platform::String key = name.ToString();
    IUnknown* held = nullptr;
    if (m_extensionInfo.Lookup(key, held)) continue;
    ComPtr<IPropertySet> extensionInfo;
    configuration2->GetExtensionInfo(name.Get(), extensionInfo.Put());
    RecordExtensionInfo(m_extensionInfo, key, extensionInfo.Get());
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectConfigurationInfo::get_HasStatus(VARIANT_BOOL* outHasStatus) {
  return GetValueField(m_hasStatus, outHasStatus);
}
HRESULT MeridonServerObjectConfigurationInfo::put_HasStatus(VARIANT_BOOL hasStatus) {
  m_hasStatus = hasStatus;
  return S_OK;
}
HRESULT MeridonServerObjectConfigurationInfo::get_RealTimeState(LONG* outState) {
  return GetValueField(m_realTimeState, outState);
}
HRESULT MeridonServerObjectConfigurationInfo::put_RealTimeState(LONG state) {
  m_realTimeState = state;
  return S_OK;
}
HRESULT MeridonServerObjectConfigurationInfo::get_ConfiguredState(LONG* outState) {
  return GetValueField(m_configuredState, outState);
}
HRESULT MeridonServerObjectConfigurationInfo::put_ConfiguredState(LONG state) {
  m_configuredState = state;
  return S_OK;
}
HRESULT MeridonServerObjectConfigurationInfo::get_BusyInstances(LONG* outCount) {
  return GetValueField(m_busyInstances, outCount);
}
HRESULT MeridonServerObjectConfigurationInfo::put_BusyInstances(LONG count) {
  m_busyInstances = count;
  return S_OK;
}
HRESULT MeridonServerObjectConfigurationInfo::get_FreeInstances(LONG* outCount) {
  return GetValueField(m_freeInstances, outCount);
}
HRESULT MeridonServerObjectConfigurationInfo::put_FreeInstances(LONG count) {
  m_freeInstances = count;
  return S_OK;
}
HRESULT MeridonServerObjectConfigurationInfo::put_URL(BSTR url) { return SetPlainText(m_url, url); }
HRESULT MeridonServerObjectConfigurationInfo::get_URL(BSTR* outUrl) {
  return GetTextField(m_url, outUrl);
}

}  // namespace ltv
