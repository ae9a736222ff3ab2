// MeridonServerObjectConfigurationInfo: accessors and filling an entry from a configuration.
#include "model/MeridonServerObjectConfigurationInfo.h"

#include "LTVClient/model/IServerObjectConfiguration2.h"
#include "frame/Result.h"
#include "model/ModelHelpers.h"
#include "model/ValueFields.h"
#include "platform/com/ComApi.h"

namespace ltv {

using detail::GetObjectField;
using detail::GetValueField;

// Leaves the handling of the out pointer to GetObjectField, as get_Info does; the plain values
// below use GetValueField in the same way.
HRESULT MeridonServerObjectConfigurationInfo::get_AuxObject(IUnknown** outObject) {
  return GetObjectField(m_auxObject, outObject);
}
HRESULT MeridonServerObjectConfigurationInfo::get_Info(IUnknown** outInfo) {
  return GetObjectField(m_info, outInfo);
}
// The result of SetRequiredObject goes back to the caller and has to be checked, unlike the state
// setters below, which return S_OK for any value.
HRESULT MeridonServerObjectConfigurationInfo::put_AuxObject(IUnknown* object) {
  return detail::SetRequiredObject(m_auxObject, object);
}
HRESULT MeridonServerObjectConfigurationInfo::put_Info(IUnknown* info) {
  return detail::SetRequiredObject(m_info, info);
}

HRESULT MeridonServerObjectConfigurationInfo::AddExtensionInfo(BSTR typeName, IUnknown* info) {
  return RecordExtensionInfo(typeName, info);
}

// Refills the entry from a configuration: texts and pooling first, then the information set, then
// the extension information. Fields are written along the way, so after a failure the entry can
// hold a mix of new and old values. Run state is not touched: an entry with 3 busy instances still
// reports 3 afterwards.
HRESULT MeridonServerObjectConfigurationInfo::InitFromConfiguration(
    IServerObjectConfiguration* configuration) try {
  // Must come first, because the next call already reads from the configuration.
  RETURN_HR_IF(E_INVALIDARG, !configuration);
  // Has to run before RecordExtensionInfos, which is given the m_typeName filled here.
  CServerObjectConfigurationBase::ReadEntryTexts(configuration, m_name, m_typeName, m_description,
                                                 m_isPooled);

  // Cleared before the steps that can fail, so an early return does not leave the information of a
  // previous configuration in place.
  m_info.Reset();
  ComPtr<IServerObjectConfiguration2> configuration2;
  // A configuration without IServerObjectConfiguration2 ends the call here with the error of the
  // query, since both remaining steps need that interface.
  RETURN_IF_FAILED(TryAs<IUnknown>(configuration).As(configuration2.Put()));
  ComPtr<IPropertySet> info;
  RETURN_IF_FAILED(configuration2->get_Info(info.Put()));
  m_info = info.TryAs<IUnknown>();

  // A failure in this step is reported as E_FAIL whatever its own code was, so E_OUTOFMEMORY would
  // arrive as E_FAIL. The two steps above pass their codes on unchanged.
  RETURN_HR_IF(E_FAIL, FAILED(CServerObjectConfigurationBase::RecordExtensionInfos(
                           configuration2.Get(), m_typeName.Get(), m_extensionInfo, true)));
  return S_OK;
} catch (...) {
  // Exceptions must not cross a COM boundary. The helper takes no argument and works on the
  // exception being handled, so it has to be called inside a catch block.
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
// Busy and free counts are not tied together: going from 2 busy and 1 free to 3 busy also takes a
// put_FreeInstances(0).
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
}  // namespace ltv
