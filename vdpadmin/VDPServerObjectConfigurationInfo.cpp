// VDPServerObjectConfigurationInfo: accessors and filling an entry from a configuration.
#include "vdpadmin/VDPServerObjectConfigurationInfo.h"

#include "LTVClient/model/IServerObjectConfiguration2.h"
#include "frame/Result.h"
#include "model/ModelHelpers.h"
#include "model/ValueFields.h"

namespace ltv {

using detail::GetTextField;
using detail::GetValueField;
using detail::SetPlainText;

// Stores what a service list shows of one feature service. An entry is filled in two ways that
// complement each other: SetFromConfiguration takes the texts, the pooled flag, the information
// set and the extension information from a configuration, while the data source name, record
// limit, geometry-update switch and properties set arrive only through their setters. Values are
// plain fields here and are not mirrored in the properties set.
HRESULT VDPServerObjectConfigurationInfo::put_DatasourceName(BSTR name) {
  return SetPlainText(m_datasourceName, name);
}
HRESULT VDPServerObjectConfigurationInfo::get_DatasourceName(BSTR* outName) {
  return GetTextField(m_datasourceName, outName);
}
HRESULT VDPServerObjectConfigurationInfo::put_MaxRecordCount(LONG count) {
  m_maxRecordCount = count;
  return S_OK;
}
HRESULT VDPServerObjectConfigurationInfo::get_MaxRecordCount(LONG* outCount) {
  return GetValueField(m_maxRecordCount, outCount);
}
HRESULT VDPServerObjectConfigurationInfo::put_Properties(IPropertySet* properties) {
  return detail::SetRequiredObject(m_properties, properties);
}
HRESULT VDPServerObjectConfigurationInfo::put_Info(IPropertySet* info) {
  return detail::SetRequiredObject(m_info, info);
}

HRESULT VDPServerObjectConfigurationInfo::SetExtensionInfo(BSTR typeName, IUnknown* info) {
  return RecordExtensionInfo(typeName, info);
}

HRESULT VDPServerObjectConfigurationInfo::SetFromConfiguration(
    IServerObjectConfiguration* configuration) try {
  RETURN_HR_IF(E_INVALIDARG, !configuration);
  // Straight into the fields: the name checks of the setters do not apply here.
  CServerObjectConfigurationBase::ReadEntryTexts(configuration, m_name, m_typeName, m_description,
                                                 m_isPooled);
  const ComPtr<IServerObjectConfiguration2> configuration2 =
      TryAs<IServerObjectConfiguration2>(configuration);
  // A configuration without the second interface leaves the information set as it was, and the
  // call below then receives a null pointer.
  if (configuration2) {
    ComPtr<IPropertySet> info;
    // A failure ends the call with the texts above already replaced, so the entry may then be
    // partly filled.
    RETURN_IF_FAILED(configuration2->get_Info(info.Put()));
    // Keeps the set that get_Info returned, without making a copy of it.
    m_info = info;
  }
  // Has to follow ReadEntryTexts, which fills the type name passed here.
  return CServerObjectConfigurationBase::RecordExtensionInfos(
      configuration2.Get(), m_typeName.Get(), m_extensionInfo, false);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT VDPServerObjectConfigurationInfo::put_AllowGeometryUpdates(VARIANT_BOOL allow) {
  m_allowGeometryUpdates = allow;
  return S_OK;
}
HRESULT VDPServerObjectConfigurationInfo::get_AllowGeometryUpdates(VARIANT_BOOL* outAllow) {
  return GetValueField(m_allowGeometryUpdates, outAllow);
}
HRESULT VDPServerObjectConfigurationInfo::get_AuxObject(IUnknown** outObject) {
  RETURN_IF_NULL_ARG(outObject);
  // The set stored by put_Properties leaves the entry here, as IUnknown.
  return m_properties.TryAs<IUnknown>().CopyTo(outObject);
}
HRESULT VDPServerObjectConfigurationInfo::get_Info(IUnknown** outInfo) {
  RETURN_IF_NULL_ARG(outInfo);
  return m_info.TryAs<IUnknown>().CopyTo(outInfo);
}

}  // namespace ltv
