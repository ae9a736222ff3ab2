// MeridonServerObjectConfiguration: checked setters, extension tables, Clone and Assign.
#include "model/MeridonServerObjectConfiguration.h"

#include <limits>
#include <optional>
#include <vector>

#include "frame/PropertySetWalk.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "model/CopyObjectViaStream.h"
#include "model/ModelHelpers.h"
#include "model/SitePooling.h"
#include "model/ValueFields.h"
#include "platform/com/ComApi.h"
#include "platform/data/IStringList.h"
#include "platform/xml/IXmlReader.h"
#include "platform/xml/IXmlStream.h"
#include "platform/xml/IXmlWriter.h"

namespace ltv {

using detail::GetObjectField;
using detail::GetTextField;
using detail::GetValueField;
using detail::NameKey;
using detail::SetPlainText;

// Keeps the settings of one server object configuration, checks them on the way in, copies them
// between objects and moves them to and from an XML file. Clone pushes values through a new
// object's setters, while Assign reads a source's getters straight into the fields. Saving runs
// the fields through WriteXML into a stream. Loading works in two stages: ReadXML collects values
// in a separate structure, and CommitFileValues then applies them. Three tables keyed by extension
// type name hold the properties, info and enabled flags of extensions.
MeridonServerObjectConfiguration::MeridonServerObjectConfiguration(IUnknown* outer)
    : ComObject(outer) {
  HRESULT hr = detail::CreatePropertySet(m_properties);
  if (SUCCEEDED(hr)) hr = detail::CreatePropertySet(m_recycleProperties);
  if (SUCCEEDED(hr)) hr = detail::CreatePropertySet(m_info);
  // A constructor has no result to return, so the failure travels as an exception; the destructor
  // does not run in that case, and the members already built are released on their own.
  if (FAILED(hr)) throw HresultException(hr);
}

// The two object tables hold plain IUnknown pointers, so their references must be released by hand
// before the tables go away.
MeridonServerObjectConfiguration::~MeridonServerObjectConfiguration() { ClearExtensions(); }

// Serves count and timeout setters that refuse negatives: 0 is accepted, while -1 returns
// E_INVALIDARG and leaves both the field and the modified state alone.
HRESULT MeridonServerObjectConfiguration::SetCheckedCount(LONG& field, LONG value) {
  RETURN_HR_IF(E_INVALIDARG, value < 0);
  field = value;
  MarkModified();
  return S_OK;
}

// The modified mark is set only after the text was stored, so a refused name does not make the
// configuration look changed.
HRESULT MeridonServerObjectConfiguration::SetCheckedName(Bstr& field, BSTR text) {
  RETURN_IF_FAILED(detail::SetNameText(field, text));
  MarkModified();
  return S_OK;
}

HRESULT MeridonServerObjectConfiguration::get_Name(BSTR* outName) {
  return GetTextField(m_name, outName);
}
HRESULT MeridonServerObjectConfiguration::put_Name(BSTR name) {
  return SetCheckedName(m_name, name);
}
HRESULT MeridonServerObjectConfiguration::get_TypeName(BSTR* outTypeName) {
  return GetTextField(m_typeName, outTypeName);
}
HRESULT MeridonServerObjectConfiguration::put_TypeName(BSTR typeName) {
  return SetCheckedName(m_typeName, typeName);
}
HRESULT MeridonServerObjectConfiguration::get_Description(BSTR* outDescription) {
  return GetTextField(m_description, outDescription);
}
HRESULT MeridonServerObjectConfiguration::put_Description(BSTR description) {
  RETURN_IF_FAILED(detail::SetRequiredText(m_description, description));
  MarkModified();
  return S_OK;
}
HRESULT MeridonServerObjectConfiguration::get_Properties(IPropertySet** outProperties) {
  return GetObjectField(m_properties, outProperties);
}
// The set is kept by reference, not copied, so later changes the caller makes to it show here
// without a call to MarkModified; null is accepted and leaves no set.
HRESULT MeridonServerObjectConfiguration::put_Properties(IPropertySet* properties) {
  m_properties = ComPtr<IPropertySet>(properties);
  MarkModified();
  return S_OK;
}
HRESULT MeridonServerObjectConfiguration::get_RecycleProperties(IPropertySet** outProperties) {
  return GetObjectField(m_recycleProperties, outProperties);
}
HRESULT MeridonServerObjectConfiguration::put_RecycleProperties(IPropertySet* properties) {
  m_recycleProperties = ComPtr<IPropertySet>(properties);
  MarkModified();
  return S_OK;
}
HRESULT MeridonServerObjectConfiguration::get_MinInstances(LONG* outValue) {
  return GetValueField(m_minInstances, outValue);
}
HRESULT MeridonServerObjectConfiguration::put_MinInstances(LONG value) {
  return SetCheckedCount(m_minInstances, value);
}
HRESULT MeridonServerObjectConfiguration::get_MaxInstances(LONG* outValue) {
  return GetValueField(m_maxInstances, outValue);
}
HRESULT MeridonServerObjectConfiguration::put_MaxInstances(LONG value) {
  return SetCheckedCount(m_maxInstances, value);
}
HRESULT MeridonServerObjectConfiguration::get_IsPooled(VARIANT_BOOL* outPooled) {
  return GetValueField(m_isPooled, outPooled);
}
// The test comes before any change, so a refused call alters neither the pooling flag nor the
// modified state. put_Isolation holds the other half of the rule: to end with low isolation, turn
// pooling on first; to end without pooling, move away from low isolation first.
HRESULT MeridonServerObjectConfiguration::put_IsPooled(VARIANT_BOOL pooled) {
  // Low isolation requires pooling.
  RETURN_HR_IF(E_FAIL, m_isolation == site_pooling::kLowIsolation && pooled == VARIANT_FALSE);
  MarkModified();
  m_isPooled = pooled;
  return S_OK;
}
HRESULT MeridonServerObjectConfiguration::get_Isolation(LONG* outIsolation) {
  return GetValueField(m_isolation, outIsolation);
}
HRESULT MeridonServerObjectConfiguration::put_Isolation(LONG isolation) {
  // Low isolation on an unpooled configuration is refused with E_FAIL, the mirror of the test in
  // put_IsPooled, so neither setter can bring the two fields into that combination.
  RETURN_HR_IF(E_FAIL, m_isPooled == VARIANT_FALSE && isolation == site_pooling::kLowIsolation);
  MarkModified();
  // 2 is accepted as another way to write high isolation; other numbers are stored as given.
  m_isolation = isolation == 2 ? site_pooling::kHighIsolation : isolation;
  if (m_isolation == site_pooling::kHighIsolation || m_isolation == site_pooling::kLowIsolation) {
    // Setting the high or low level discards the former instance count and asks for the one that
    // goes with that level, so a wanted count has to be set after the isolation. A value that is
    // neither level keeps the old count.
    m_instancesPerContainer = site_pooling::InstancesPerContainerFor(m_isolation, 0);
  }
  return S_OK;
}
HRESULT MeridonServerObjectConfiguration::get_StartupType(LONG* outValue) {
  return GetValueField(m_startupType, outValue);
}
HRESULT MeridonServerObjectConfiguration::put_StartupType(LONG value) {
  m_startupType = value;
  MarkModified();
  return S_OK;
}
HRESULT MeridonServerObjectConfiguration::get_WaitTimeout(LONG* outSeconds) {
  return GetValueField(m_waitTimeout, outSeconds);
}
HRESULT MeridonServerObjectConfiguration::put_WaitTimeout(LONG seconds) {
  return SetCheckedCount(m_waitTimeout, seconds);
}
HRESULT MeridonServerObjectConfiguration::get_UsageTimeout(LONG* outSeconds) {
  return GetValueField(m_usageTimeout, outSeconds);
}
HRESULT MeridonServerObjectConfiguration::put_UsageTimeout(LONG seconds) {
  RETURN_HR_IF(E_INVALIDARG, seconds < 0);
  m_usageTimeout = seconds;
  return S_OK;
}

// The accessors from here to the enabled flag work on three separate tables, one for the
// properties, one for the info and one for the flag, each addressed by the extension's type name.
HRESULT MeridonServerObjectConfiguration::GetExtensionProperties(BSTR typeName,
                                                                 IPropertySet** outProperties) {
  return GetNamedSet(typeName, outProperties, m_extensionProperties);
}
HRESULT MeridonServerObjectConfiguration::SetExtensionProperties(BSTR typeName,
                                                                 IPropertySet* properties) {
  return PutNamedObject(typeName, properties, m_extensionProperties);
}
HRESULT MeridonServerObjectConfiguration::GetExtensionInfo(BSTR typeName, IPropertySet** outInfo) {
  return GetNamedSet(typeName, outInfo, m_extensionInfo);
}
HRESULT MeridonServerObjectConfiguration::SetExtensionInfo(BSTR typeName, IPropertySet* info) {
  return PutNamedObject(typeName, info, m_extensionInfo);
}
HRESULT MeridonServerObjectConfiguration::GetExtensionEnabled(BSTR typeName,
                                                              VARIANT_BOOL* outEnabled) {
  return ReadEnabledFlag(m_extensionEnabled, typeName, outEnabled);
}
HRESULT MeridonServerObjectConfiguration::SetExtensionEnabled(BSTR typeName, VARIANT_BOOL enabled) {
  RETURN_IF_FAILED(RecordEnabledFlag(m_extensionEnabled, typeName, enabled));
  MarkModified();
  return S_OK;
}
HRESULT MeridonServerObjectConfiguration::get_CleanupTimeout(LONG* outSeconds) {
  return GetValueField(m_cleanupTimeout, outSeconds);
}
HRESULT MeridonServerObjectConfiguration::put_CleanupTimeout(LONG seconds) {
  return SetCheckedCount(m_cleanupTimeout, seconds);
}
HRESULT MeridonServerObjectConfiguration::get_StartupTimeout(LONG* outSeconds) {
  return GetValueField(m_startupTimeout, outSeconds);
}
HRESULT MeridonServerObjectConfiguration::put_StartupTimeout(LONG seconds) {
  return SetCheckedCount(m_startupTimeout, seconds);
}
HRESULT MeridonServerObjectConfiguration::get_Info(IPropertySet** outInfo) {
  return GetObjectField(m_info, outInfo);
}
// Info has its own changed flag, m_isInfoModified, and leaves m_isModified as it was, so the two
// kinds of change can be told apart.
HRESULT MeridonServerObjectConfiguration::put_Info(IPropertySet* info) {
  m_info = ComPtr<IPropertySet>(info);
  m_isInfoModified = VARIANT_TRUE;
  return S_OK;
}
HRESULT MeridonServerObjectConfiguration::get_IdleTimeout(LONG* outSeconds) {
  return GetValueField(m_idleTimeout, outSeconds);
}
// Negative values are accepted here, as in put_KeepAliveInterval, and ReadXML sets no lower bound
// for these two either.
HRESULT MeridonServerObjectConfiguration::put_IdleTimeout(LONG seconds) {
  m_idleTimeout = seconds;
  MarkModified();
  return S_OK;
}
HRESULT MeridonServerObjectConfiguration::get_InstancesPerContainer(LONG* outValue) {
  return GetValueField(m_instancesPerContainer, outValue);
}
// The value given is only a request: it is run through InstancesPerContainerFor with the current
// isolation, and the result is what gets stored and returned by the getter.
HRESULT MeridonServerObjectConfiguration::put_InstancesPerContainer(LONG value) {
  MarkModified();
  m_instancesPerContainer = site_pooling::InstancesPerContainerFor(m_isolation, value);
  return S_OK;
}
HRESULT MeridonServerObjectConfiguration::get_KeepAliveInterval(LONG* outSeconds) {
  return GetValueField(m_keepAliveInterval, outSeconds);
}
HRESULT MeridonServerObjectConfiguration::put_KeepAliveInterval(LONG seconds) {
  m_keepAliveInterval = seconds;
  MarkModified();
  return S_OK;
}
HRESULT MeridonServerObjectConfiguration::put_AuxValue(LONG value) {
  m_auxValue = value;
  return S_OK;
}
HRESULT MeridonServerObjectConfiguration::get_AuxValue(LONG* outValue) {
  return GetValueField(m_auxValue, outValue);
}
HRESULT MeridonServerObjectConfiguration::get_ExtensionNames(IStringList** outNames) {
  return ListExtensionNames(m_extensionEnabled, outNames);
}
// The list is duplicated through a stream, so later changes to the caller's list do not reach this
// configuration. The result of the copying is not returned: a null copy clears m_datasets, and the
// call still marks the configuration modified and gives S_OK.
HRESULT MeridonServerObjectConfiguration::put_Datasets(IStringList* datasets) {
  RETURN_IF_NULL_ARG(datasets);
  // A list that cannot be copied leaves the configuration without one.
  ComPtr<IUnknown> copy;
  CopyObjectViaStream(datasets, copy.Put());
  m_datasets = copy.TryAs<IStringList>();
  MarkModified();
  return S_OK;
}
HRESULT MeridonServerObjectConfiguration::get_Datasets(IStringList** outDatasets) {
  return GetObjectField(m_datasets, outDatasets);
}
HRESULT MeridonServerObjectConfiguration::put_TargetCluster(BSTR cluster) {
  return SetCheckedName(m_targetCluster, cluster);
}
HRESULT MeridonServerObjectConfiguration::get_TargetCluster(BSTR* outCluster) {
  return GetTextField(m_targetCluster, outCluster);
}
HRESULT MeridonServerObjectConfiguration::put_LoadBalancing(LONG value) {
  m_loadBalancing = value;
  MarkModified();
  return S_OK;
}
HRESULT MeridonServerObjectConfiguration::get_LoadBalancing(LONG* outValue) {
  return GetValueField(m_loadBalancing, outValue);
}

// The portal, JSON and framework objects and the provider text are stored without marking the
// configuration modified, and the objects are held by reference.
HRESULT MeridonServerObjectConfiguration::put_PortalProperties(IUnknown* properties) {
  m_portalProperties = ComPtr<IUnknown>(properties);
  return S_OK;
}
HRESULT MeridonServerObjectConfiguration::get_PortalProperties(IUnknown** outProperties) {
  return GetObjectField(m_portalProperties, outProperties);
}
HRESULT MeridonServerObjectConfiguration::put_JsonProperties(IUnknown* properties) {
  m_jsonProperties = ComPtr<IUnknown>(properties);
  return S_OK;
}
HRESULT MeridonServerObjectConfiguration::get_JsonProperties(IUnknown** outProperties) {
  return GetObjectField(m_jsonProperties, outProperties);
}
HRESULT MeridonServerObjectConfiguration::put_Provider(BSTR provider) {
  return SetPlainText(m_provider, provider);
}
HRESULT MeridonServerObjectConfiguration::get_Provider(BSTR* outProvider) {
  return GetTextField(m_provider, outProvider);
}
HRESULT MeridonServerObjectConfiguration::put_FrameworkProperties(IUnknown* properties) {
  m_frameworkProperties = ComPtr<IUnknown>(properties);
  return S_OK;
}
HRESULT MeridonServerObjectConfiguration::get_FrameworkProperties(IUnknown** outProperties) {
  return GetObjectField(m_frameworkProperties, outProperties);
}

HRESULT MeridonServerObjectConfiguration::get_InternalText(BSTR* outText) {
  return GetTextField(m_internalText, outText);
}
HRESULT MeridonServerObjectConfiguration::put_InternalText(BSTR text) {
  return SetPlainText(m_internalText, text);
}
HRESULT MeridonServerObjectConfiguration::get_IsModified(VARIANT_BOOL* outModified) {
  return GetValueField(m_isModified, outModified);
}
HRESULT MeridonServerObjectConfiguration::put_IsModified(VARIANT_BOOL modified) {
  m_isModified = modified;
  return S_OK;
}
HRESULT MeridonServerObjectConfiguration::get_InternalFlag(VARIANT_BOOL* outFlag) {
  return GetValueField(m_internalFlag, outFlag);
}
HRESULT MeridonServerObjectConfiguration::put_InternalFlag(VARIANT_BOOL flag) {
  m_internalFlag = flag;
  return S_OK;
}
HRESULT MeridonServerObjectConfiguration::get_IsInfoModified(VARIANT_BOOL* outModified) {
  return GetValueField(m_isInfoModified, outModified);
}
HRESULT MeridonServerObjectConfiguration::put_IsInfoModified(VARIANT_BOOL modified) {
  m_isInfoModified = modified;
  return S_OK;
}
HRESULT MeridonServerObjectConfiguration::ClearExtensions() {
  ReleaseNamedObjects(m_extensionProperties);
  ReleaseNamedObjects(m_extensionInfo);
  m_extensionEnabled.RemoveAll();
  return S_OK;
}
HRESULT MeridonServerObjectConfiguration::get_StateText(BSTR* outText) {
  return GetTextField(m_stateText, outText);
}
HRESULT MeridonServerObjectConfiguration::put_StateText(BSTR text) {
  return SetPlainText(m_stateText, text);
}

// Builds a new object of the same class and fills it through its public setters, so the order of
// the calls matters where one setter depends on another's field. Results of the setters are not
// checked; creating the copy and finding its interfaces are what can fail the call, apart from an
// exception.
HRESULT MeridonServerObjectConfiguration::Clone(IClone** outCopy) try {
  RETURN_IF_NULL_ARG(outCopy);
  *outCopy = nullptr;
  ComPtr<IServerObjectConfiguration5> copy;
  RETURN_IF_FAILED(BqCreateInstance(kClsid, copy.Put()));
  const auto copyImpl = copy.TryAs<IServerObjectConfigurationImpl3>();
  const auto copyMeridon = copy.TryAs<IMeridonServerObjectConfiguration>();
  RETURN_HR_IF(E_NOINTERFACE, !copyImpl || !copyMeridon);
  // The copy's own setters apply their checks; refused values leave the copy's defaults.
  copy->put_TypeName(m_typeName.Get());
  copy->put_Name(m_name.Get());
  // Pooling is copied before isolation because put_Isolation refuses low isolation while the copy
  // is unpooled; the other way round, a pooled source with low isolation could lose its isolation.
  copy->put_IsPooled(m_isPooled);
  copy->put_StartupType(m_startupType);
  copy->put_MinInstances(m_minInstances);
  copy->put_MaxInstances(m_maxInstances);
  copy->put_Isolation(m_isolation);
  copy->put_Description(m_description.Get());
  copy->put_WaitTimeout(m_waitTimeout);
  copy->put_UsageTimeout(m_usageTimeout);
  copy->put_CleanupTimeout(m_cleanupTimeout);
  copy->put_StartupTimeout(m_startupTimeout);
  copy->put_IdleTimeout(m_idleTimeout);
  // Must follow put_Isolation, which resets the count for the high and low levels; set earlier,
  // the copied count would be overwritten.
  copy->put_InstancesPerContainer(m_instancesPerContainer);
  copy->put_KeepAliveInterval(m_keepAliveInterval);
  copy->put_AuxValue(m_auxValue);
  // put_Datasets refuses null, so a configuration without a list skips the call; the setter makes
  // its own duplicate of the list.
  if (m_datasets) copy->put_Datasets(m_datasets.Get());
  copyImpl->put_InternalText(m_internalText.Get());
  copy->put_TargetCluster(m_targetCluster.Get());
  copy->put_LoadBalancing(m_loadBalancing);
  if (m_properties) {
    // The copy gets a set of its own, so properties set on one configuration do not show in the
    // other. If the set cannot be copied, the one made by the copy's constructor stays.
    if (auto set = detail::CopyOfSet(m_properties.Get())) copy->put_Properties(set.Get());
  }
  if (m_info) {
    if (auto set = detail::CopyOfSet(m_info.Get())) copy->put_Info(set.Get());
  }
  if (m_recycleProperties) {
    if (auto set = detail::CopyOfSet(m_recycleProperties.Get())) {
      copy->put_RecycleProperties(set.Get());
    }
  }
  // The extension sets are shared with the copy.
  CopyExtensionsTo(copy.Get(), m_extensionProperties, m_extensionEnabled, m_extensionInfo);
  // Comes after the setters above because they mark the copy as modified; cleared earlier, a fresh
  // copy would report changes.
  copyImpl->put_IsModified(VARIANT_FALSE);
  copyImpl->put_IsInfoModified(VARIANT_FALSE);
  copyImpl->put_StateText(m_stateText.Get());
  copyMeridon->put_PortalProperties(m_portalProperties.Get());
  copyMeridon->put_JsonProperties(m_jsonProperties.Get());
  copyMeridon->put_Provider(m_provider.Get());
  copyMeridon->put_FrameworkProperties(m_frameworkProperties.Get());
  return copy.As(outCopy);
} catch (...) {
  return HresultFromCaughtException();
}

// Reads a text through a getter into a field; a failing getter leaves the field.
template <class I>
static void TakeText(I* source, HRESULT (I::*getter)(BSTR*), Bstr& field) {
  // A null source stands for an interface the object does not offer and leaves the field too. A
  // null text becomes an empty one, so the field does not end up null.
  Bstr text;
  if (source && SUCCEEDED((source->*getter)(text.Put()))) {
    field = text.Get() ? std::move(text) : Bstr(u"");
  }
}
template <class I, class T>
static void TakeValue(I* source, HRESULT (I::*getter)(T*), T& field) {
  T value{};
  if (source && SUCCEEDED((source->*getter)(&value))) field = value;
}

// Reads the source's getters straight into the fields, past the setters' checks and without
// MarkModified; the modified flags are taken from the source instead. Only the base configuration
// interface is required. Values the source cannot supply keep what this object had.
HRESULT MeridonServerObjectConfiguration::Assign(IClone* source) try {
  RETURN_IF_NULL_ARG(source);
  const auto from = TryAs<IServerObjectConfiguration>(source);
  RETURN_HR_IF(E_INVALIDARG, !from);
  // Sources that offer only the early versions (the portal's) give what they have.
  const auto from2 = TryAs<IServerObjectConfiguration2>(source);
  const auto from3 = TryAs<IServerObjectConfiguration3>(source);
  const auto from4 = TryAs<IServerObjectConfiguration4>(source);
  const auto from5 = TryAs<IServerObjectConfiguration5>(source);
  const auto fromImpl = TryAs<IServerObjectConfigurationImpl>(source);
  const auto fromImpl2 = TryAs<IServerObjectConfigurationImpl2>(source);
  const auto fromImpl3 = TryAs<IServerObjectConfigurationImpl3>(source);
  const auto fromMeridon = TryAs<IMeridonServerObjectConfiguration>(source);

  TakeText(from.Get(), &IServerObjectConfiguration::get_TypeName, m_typeName);
  TakeText(from.Get(), &IServerObjectConfiguration::get_Name, m_name);
  TakeValue(from.Get(), &IServerObjectConfiguration::get_IsPooled, m_isPooled);
  TakeValue(from.Get(), &IServerObjectConfiguration::get_StartupType, m_startupType);
  TakeValue(from.Get(), &IServerObjectConfiguration::get_MinInstances, m_minInstances);
  TakeValue(from.Get(), &IServerObjectConfiguration::get_MaxInstances, m_maxInstances);
  TakeValue(from.Get(), &IServerObjectConfiguration::get_Isolation, m_isolation);
  TakeText(from.Get(), &IServerObjectConfiguration::get_Description, m_description);
  TakeValue(from.Get(), &IServerObjectConfiguration::get_WaitTimeout, m_waitTimeout);
  TakeValue(from.Get(), &IServerObjectConfiguration::get_UsageTimeout, m_usageTimeout);
  TakeValue(from2.Get(), &IServerObjectConfiguration2::get_CleanupTimeout, m_cleanupTimeout);
  TakeValue(from2.Get(), &IServerObjectConfiguration2::get_StartupTimeout, m_startupTimeout);
  TakeValue(from3.Get(), &IServerObjectConfiguration3::get_IdleTimeout, m_idleTimeout);
  TakeValue(from3.Get(), &IServerObjectConfiguration3::get_InstancesPerContainer,
            m_instancesPerContainer);
  TakeValue(from5.Get(), &IServerObjectConfiguration5::get_AuxValue, m_auxValue);
  if (from5) {
    ComPtr<IStringList> datasets;
    // The list object is taken as the source hands it out, with no duplicate made here, unlike in
    // put_Datasets; a null list from a successful getter clears the field.
    if (SUCCEEDED(from5->get_Datasets(datasets.Put()))) m_datasets = datasets;
  }
  TakeText(from5.Get(), &IServerObjectConfiguration5::get_TargetCluster, m_targetCluster);
  TakeValue(from5.Get(), &IServerObjectConfiguration5::get_LoadBalancing, m_loadBalancing);
  TakeText(fromImpl.Get(), &IServerObjectConfigurationImpl::get_InternalText, m_internalText);
  TakeValue(fromImpl.Get(), &IServerObjectConfigurationImpl::get_IsModified, m_isModified);
  TakeValue(fromImpl2.Get(), &IServerObjectConfigurationImpl2::get_IsInfoModified,
            m_isInfoModified);
  TakeValue(from4.Get(), &IServerObjectConfiguration4::get_KeepAliveInterval, m_keepAliveInterval);
  TakeText(fromImpl3.Get(), &IServerObjectConfigurationImpl3::get_StateText, m_stateText);
  // Depends on the type name taken above. The internal flag is copied only for this type, compared
  // without regard to letter case; for other types the flag this object had stays.
  if (platform::WideCompareNoCase(m_typeName.Get() ? m_typeName.Get() : u"", u"SearchServer") ==
      0) {
    TakeValue(fromImpl.Get(), &IServerObjectConfigurationImpl::get_InternalFlag, m_internalFlag);
  }

  ComPtr<IPropertySet> set;
  if (SUCCEEDED(from->get_Properties(set.Put())) && set) {
    // The set is replaced by a copy of the source's; if the getter fails, gives null or the copy
    // cannot be made, the present set stays.
    if (auto copy = detail::CopyOfSet(set.Get())) m_properties = copy;
  }
  if (from2 && SUCCEEDED(from2->get_Info(set.Put())) && set) {
    if (auto copy = detail::CopyOfSet(set.Get())) m_info = copy;
  }
  if (SUCCEEDED(from->get_RecycleProperties(set.Put())) && set) {
    if (auto copy = detail::CopyOfSet(set.Get())) m_recycleProperties = copy;
  }

  // Only the extensions this configuration already records are refreshed from the source.
  if (from2) {
    RefreshExtensionsFrom(from2.Get(), this, m_extensionEnabled, m_extensionProperties,
                          m_extensionInfo);
  }

  // These objects are shared with the source, not copied; a getter that succeeds with null clears
  // the field.
  if (fromMeridon) {
    ComPtr<IUnknown> object;
    if (SUCCEEDED(fromMeridon->get_PortalProperties(object.Put()))) m_portalProperties = object;
    if (SUCCEEDED(fromMeridon->get_JsonProperties(object.Put()))) m_jsonProperties = object;
    if (SUCCEEDED(fromMeridon->get_FrameworkProperties(object.Put()))) {
      m_frameworkProperties = object;
    }
    TakeText(fromMeridon.Get(), &IMeridonServerObjectConfiguration::get_Provider, m_provider);
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectConfiguration::IsEqual(IClone*, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT MeridonServerObjectConfiguration::IsIdentical(IClone*, VARIANT_BOOL*) { return E_NOTIMPL; }

// The configuration file: what a load reads before it changes anything, the writer, the reader.

namespace detail {

struct PropertyText {
  Bstr name;
  Bstr text;
};

struct ExtensionRead {
  platform::String typeName;
  bool enabled = false;
  std::vector<PropertyText> properties;
  std::vector<PropertyText> info;
};

// What a file gave, held apart until the whole file was read: a failed load changes nothing.
struct ConfigurationFileValues {
  // An empty optional means that the file gave no value, and CommitFileValues then leaves that
  // field as it is; a present 0 or empty text is a value and is applied.
  std::optional<Bstr> description;
  std::optional<Bstr> targetCluster;
  std::optional<LONG> minInstances;
  std::optional<LONG> maxInstances;
  std::optional<LONG> cleanupTimeout;
  std::optional<LONG> startupTimeout;
  std::optional<LONG> waitTimeout;
  std::optional<LONG> usageTimeout;
  std::optional<LONG> idleTimeout;
  std::optional<LONG> keepAliveInterval;
  std::optional<LONG> isolation;
  std::optional<LONG> startupType;
  std::optional<LONG> loadBalancing;
  std::optional<VARIANT_BOOL> isPooled;
  LONG instancesPerContainer = -1;  // -1: not in the file
  // Separates a Datasets element that was empty, which clears the list, from a missing one, which
  // keeps it; a null datasets pointer alone could mean either.
  bool datasetsRead = false;
  ComPtr<IStringList> datasets;
  std::vector<PropertyText> properties;
  std::vector<PropertyText> info;
  std::vector<PropertyText> recycling;
  std::vector<ExtensionRead> extensions;
};

}  // namespace detail

namespace {

// The writer calls of one document; the first failure is kept and decides the result.
class ConfigurationWriter {
 public:
  // The writer is borrowed without a reference, so the caller must keep it alive for as long as
  // this object is used.
  explicit ConfigurationWriter(IXmlWriter* writer) : m_writer(writer) {}
  HRESULT Result() const { return m_result; }

  void Text(const OLECHAR* text) {
    const Bstr value(text);
    Note(m_writer->WriteText(value.Get()));
  }
  void Start(const OLECHAR* name) {
    const Bstr element(name);
    Note(m_writer->StartElement(element.Get(), nullptr, nullptr, nullptr, 0));
  }
  void End() { Note(m_writer->EndElement()); }
  void Breaks(int count) {
    for (int i = 0; i < count; ++i) Note(m_writer->WriteLineBreak());
  }
  void Integer(LONG value) { Note(m_writer->WriteInteger(value)); }
  void Value(const VARIANT& value) {
    if (value.vt == VT_BSTR) {
      Note(m_writer->WriteText(value.bstrVal));
    } else if (value.vt == VT_I4) {
      Integer(value.lVal);
    } else if (value.vt == VT_I2) {
      Integer(value.iVal);
    } else {
      Variant text;
      if (SUCCEEDED(VariantChangeType(text.Put(), &value, 0, VT_BSTR))) {
        Note(m_writer->WriteText(text.bstrVal));
      }
    }
  }
  // One element holding a text, with its indentation and the line breaks after it.
  void TextElement(const OLECHAR* indent, const OLECHAR* name, const OLECHAR* text, int breaks) {
    Text(indent);
    Start(name);
    Text(text);
    End();
    Breaks(breaks);
  }
  void IntegerElement(const OLECHAR* name, LONG value) {
    Text(u"\t");
    Start(name);
    Integer(value);
    End();
    Breaks(1);
  }
  // An element with one child per property; `indent` before the start and end tags.
  void PropertySetElement(const OLECHAR* indent, const OLECHAR* name, IPropertySet* set,
                          const OLECHAR* propertyIndent, int breaks) {
    // The element is written even when the set is null; it then has only a line break and the
    // closing indentation inside, so the file's layout stays the same.
    Text(indent);
    Start(name);
    Breaks(1);
    if (set) WriteProperties(set, propertyIndent);
    Text(indent);
    End();
    Breaks(breaks);
  }

 private:
  void Note(HRESULT hr) {
    // Writing goes on after a failure, so callers need no test after each call; they must ask
    // Result at the end.
    if (SUCCEEDED(m_result) && FAILED(hr)) m_result = hr;
  }
  void WriteProperties(IPropertySet* set, const OLECHAR* indent) {
    Variant names;
    Variant values;
    const HRESULT hr = set->GetAllProperties(names.Put(), values.Put());
    Note(hr);
    if (FAILED(hr) || names.vt != (VT_ARRAY | VT_BSTR) || values.vt != (VT_ARRAY | VT_VARIANT)) {
      return;
    }
    WalkPropertyArrays(names.parray, values.parray,
                       [&](HRESULT read, const Bstr& name, const Variant& value) {
                         if (FAILED(read)) {
                           // A pair that cannot be read makes the save fail instead of leaving
                           // that property out unnoticed.
                           Note(E_UNEXPECTED);
                           return;
                         }
                         Text(indent);
                         Start(name.Get());
                         Value(value);
                         End();
                         Breaks(1);
                       });
  }

  IXmlWriter* m_writer;
  HRESULT m_result = S_OK;
};

}  // namespace

static bool IsName(const Bstr& name, const char16_t* expected) {
  // A null name is compared as an empty text. Letter case is ignored, so keepAliveInterval and
  // KeepAliveInterval name the same element.
  return platform::WideCompareNoCase(name.Get() ? name.Get() : u"", expected) == 0;
}

// The dataset names joined with ",", the separator that reading splits at; empty names are
// left out.
static Bstr FormatDatasets(IStringList* datasets) {
  platform::String text;
  LONG count = 0;
  if (!datasets || FAILED(datasets->Count(&count))) return Bstr(u"");
  for (LONG i = 0; i < count; ++i) {
    Bstr entry;
    if (FAILED(datasets->Element(i, entry.Put())) || entry.Empty()) continue;
    // The separator is added only once text has content, so "a", "" and "b" give "a,b" with no
    // leading or doubled comma.
    if (!text.empty()) text += u",";
    text += entry.View();
  }
  return Bstr(text);
}

// Space and the codes from tab to carriage return: the same set isspace accepts in the C locale.
static bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

static std::u16string_view Trimmed(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Splits at commas: each part before a comma as it stands, the rest after it trimmed.
static HRESULT ParseDatasets(const Bstr& text, ComPtr<IStringList>& outList) {
  outList = nullptr;
  // An empty text gives E_FAIL and a null list; ReadXML tells that case apart and does not treat
  // it as an error.
  if (text.Empty()) return E_FAIL;
  ComPtr<IStringList> list;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_StringList, list.Put()));
  std::u16string_view rest = text.View();
  for (std::size_t comma = rest.find(u','); comma != std::u16string_view::npos;
       comma = rest.find(u',')) {
    // For "a, b,,c" the first comma gives "a" and the rest becomes "b,,c", then "b" and ",c"; the
    // comma at 0 adds nothing, and "c" is added after the loop.
    if (comma > 0) {
      const Bstr part(rest.substr(0, comma));
      RETURN_IF_FAILED(list->Add(part.Get()));
    }
    rest = Trimmed(rest.substr(comma + 1));
  }
  if (!rest.empty()) {
    const Bstr part(rest);
    RETURN_IF_FAILED(list->Add(part.Get()));
  }
  // Handed over only when complete, so a failing Add leaves the caller with null and not with a
  // partial list.
  outList = list;
  return S_OK;
}

// A decimal number as the runtime's scanner reads it: blanks, a sign, at least one digit.
static bool ScanNumber(std::u16string_view& text, long long& outValue) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == u'+' || text.front() == u'-')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  long long value = 0;
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9') {
    // Digits are added only while the value is below 100000000, which keeps it within nine digits
    // and rules out overflow; further digits are still consumed. "12345678901" gives 123456789
    // with nothing left over.
    if (value < 100000000) value = value * 10 + (text[digits] - u'0');
    ++digits;
  }
  // A sign without digits fails. The blanks and the sign are already removed from the view by
  // then, so a caller should not go on with it.
  if (digits == 0) return false;
  // The number is cut off the caller's view, so a second call continues right behind it;
  // IsTimeOfDay relies on this.
  text.remove_prefix(digits);
  outValue = negative ? -value : value;
  return true;
}

// "Start" of the recycling settings: hours, a separator as the third character, minutes.
static bool IsTimeOfDay(const Bstr& text) {
  // Guards the write to the third character below.
  if (text.Length() < 3) return false;
  std::u16string spaced(text.View());
  // Whatever stands third becomes a blank, which the second scan skips: "08:30" turns into "08 30"
  // and gives 8 and 30. "8:30" becomes "8: 0", the second scan stops at the colon, and the text is
  // refused; "24:00" fails on the hour range.
  spaced[2] = u' ';
  std::u16string_view rest = spaced;
  long long hours = 0;
  long long minutes = 0;
  return ScanNumber(rest, hours) && ScanNumber(rest, minutes) && hours >= 0 && hours <= 23 &&
         minutes >= 0 && minutes <= 59;
}

// "Interval" of the recycling settings: its leading number must be at least 1.
static bool IsInterval(const Bstr& text) {
  std::u16string_view rest = text.View();
  long long value = 0;
  // Only the start of the text counts: "24h" passes as 24, while "0", "-5" and "h24" are refused.
  return ScanNumber(rest, value) && value >= 1;
}

// The children of the current element as (name, text) pairs; a child whose name or text cannot
// be read is passed over, and a failure on the last child is the result.
static HRESULT ReadPropertyTexts(IXmlReader* reader, std::vector<detail::PropertyText>& out) {
  const HRESULT entered = detail::EnterChildElements(reader);
  // A success code other than S_OK means no child was entered, so there is nothing to read and no
  // LeaveElement call to make.
  if (entered != S_OK) return FAILED(entered) ? entered : S_OK;
  HRESULT last = S_OK;
  do {
    detail::PropertyText property;
    last = reader->GetName(property.name.Put());
    if (SUCCEEDED(last)) last = reader->GetText(property.text.Put());
    if (SUCCEEDED(last) && !property.name.Empty()) out.push_back(std::move(property));
  } while (reader->MoveToNextSibling() == S_OK);
  reader->LeaveElement();
  return FAILED(last) ? last : S_OK;
}

static HRESULT ReadExtension(IXmlReader* reader, detail::ConfigurationFileValues& values) {
  const HRESULT entered = detail::EnterChildElements(reader);
  if (entered != S_OK) return FAILED(entered) ? entered : S_OK;
  detail::ExtensionRead extension;
  bool named = false;
  HRESULT last = S_OK;
  do {
    Bstr name;
    last = reader->GetName(name.Put());
    if (FAILED(last)) break;
    Bstr text;
    if (IsName(name, u"TypeName")) {
      // The first non-empty type name wins. In a do-while loop, continue goes to the condition, so
      // the reader still moves to the next sibling.
      if (named) continue;
      last = reader->GetText(text.Put());
      if (FAILED(last)) break;
      extension.typeName = text.ToString();
      // An empty type name names no extension.
      named = !extension.typeName.empty();
    } else if (IsName(name, u"Enabled")) {
      last = reader->GetText(text.Put());
      if (FAILED(last)) break;
      // Any text but "true", in whatever letter case, counts as false and is not an error, unlike
      // IsPooled, where ReadChoice refuses other words.
      extension.enabled = IsName(text, u"true");
    } else if (IsName(name, u"Properties")) {
      last = ReadPropertyTexts(reader, extension.properties);
    } else if (IsName(name, u"Info")) {
      last = ReadPropertyTexts(reader, extension.info);
    }
    if (FAILED(last)) break;
  } while (reader->MoveToNextSibling() == S_OK);
  reader->LeaveElement();
  RETURN_IF_FAILED(last);
  if (named) values.extensions.push_back(std::move(extension));
  return S_OK;
}

static HRESULT ReadRecycling(IXmlReader* reader, detail::ConfigurationFileValues& values) {
  const HRESULT entered = detail::EnterChildElements(reader);
  if (entered != S_OK) return FAILED(entered) ? entered : S_OK;
  HRESULT last = S_OK;
  do {
    detail::PropertyText setting;
    last = reader->GetName(setting.name.Put());
    if (FAILED(last)) break;
    const bool start = IsName(setting.name, u"Start");
    // Other settings are passed over unread, so their texts neither fail the load nor reach the
    // recycling set.
    if (!start && !IsName(setting.name, u"Interval")) continue;
    last = reader->GetText(setting.text.Put());
    if (FAILED(last)) break;
    // One malformed setting fails the whole load, and because nothing was committed yet, the
    // configuration keeps its present state.
    if (start ? !IsTimeOfDay(setting.text) : !IsInterval(setting.text)) {
      last = E_FAIL;
      break;
    }
    values.recycling.push_back(std::move(setting));
  } while (reader->MoveToNextSibling() == S_OK);
  reader->LeaveElement();
  return last;
}

// Reads one integer element; `minimum` refuses smaller values with E_FAIL.
static HRESULT ReadInteger(IXmlReader* reader, std::optional<LONG>& field, LONG minimum) {
  // The field is assigned last, so a failed read or a value below the minimum leaves it as it was.
  LONG value = 0;
  RETURN_IF_FAILED(reader->GetInteger(&value));
  RETURN_HR_IF(E_FAIL, value < minimum);
  field = value;
  return S_OK;
}

// Reads a text element that must be one of two words (letter case ignored).
static HRESULT ReadChoice(IXmlReader* reader, const char16_t* first, const char16_t* second,
                          std::optional<LONG>& field) {
  Bstr text;
  RETURN_IF_FAILED(reader->GetText(text.Put()));
  // The order of the words decides the number: the first gives 0 and the second 1, so a caller
  // must pass them in the order of the values that its field uses.
  if (IsName(text, first)) {
    field = 0;
  } else if (IsName(text, second)) {
    field = 1;
  } else {
    return E_FAIL;
  }
  return S_OK;
}

// Walks the children of the document element and sends each known name to the reader for its kind;
// a name not listed is passed over. The first failure ends the walk. Results go into values and
// not into the configuration's own fields. If a number element occurs twice, the later one counts,
// while property lists grow.
HRESULT MeridonServerObjectConfiguration::ReadXML(IXmlReader* reader,
                                                  detail::ConfigurationFileValues& values) {
  // The document element's name is not looked at.
  RETURN_IF_FAILED(reader->EnterElement());
  constexpr LONG kAny = std::numeric_limits<LONG>::min();
  HRESULT result = S_OK;
  do {
    Bstr name;
    result = reader->GetName(name.Put());
    if (FAILED(result)) break;
    Bstr text;
    if (IsName(name, u"Description") || IsName(name, u"TargetCluster")) {
      result = reader->GetText(text.Put());
      if (SUCCEEDED(result)) {
        (IsName(name, u"Description") ? values.description : values.targetCluster) =
            text.Get() ? std::move(text) : Bstr(u"");
      }
    } else if (IsName(name, u"MinInstances")) {
      result = ReadInteger(reader, values.minInstances, 0);
    } else if (IsName(name, u"MaxInstances")) {
      result = ReadInteger(reader, values.maxInstances, 0);
    } else if (IsName(name, u"CleanupTimeout")) {
      result = ReadInteger(reader, values.cleanupTimeout, 0);
    } else if (IsName(name, u"StartupTimeout")) {
      result = ReadInteger(reader, values.startupTimeout, 0);
    } else if (IsName(name, u"WaitTimeout")) {
      // 0 is a value the setter takes and the file holds, so it loads too.
      result = ReadInteger(reader, values.waitTimeout, 0);
    } else if (IsName(name, u"UsageTimeout")) {
      result = ReadInteger(reader, values.usageTimeout, 0);
    } else if (IsName(name, u"InstancesPerContainer")) {
      std::optional<LONG> value;
      result = ReadInteger(reader, value, kAny);
      if (value) values.instancesPerContainer = *value;
    } else if (IsName(name, u"IdleTimeout")) {
      result = ReadInteger(reader, values.idleTimeout, kAny);
    } else if (IsName(name, u"keepAliveInterval")) {
      result = ReadInteger(reader, values.keepAliveInterval, kAny);
    } else if (IsName(name, u"IsPooled")) {
      std::optional<LONG> pooled;
      result = ReadChoice(reader, u"false", u"true", pooled);
      if (pooled) values.isPooled = *pooled ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (IsName(name, u"StartupType")) {
      result = ReadChoice(reader, site_pooling::kAutomaticWord, site_pooling::kManualWord,
                          values.startupType);
    } else if (IsName(name, u"Isolation")) {
      result =
          ReadChoice(reader, site_pooling::kHighWord, site_pooling::kLowWord, values.isolation);
    } else if (IsName(name, u"LoadBalancing")) {
      result = reader->GetText(text.Put());
      // Only the round-robin word is taken over. Another word leaves the optional as it was
      // without failing, so a file with just that word does not change the configuration's
      // balancing value.
      if (SUCCEEDED(result) && IsName(text, site_pooling::kRoundRobinWord)) {
        values.loadBalancing = site_pooling::kRoundRobin;
      }
    } else if (IsName(name, u"Datasets")) {
      result = reader->GetText(text.Put());
      if (SUCCEEDED(result)) {
        // Set before parsing, so that an empty element, for which ParseDatasets returns E_FAIL and
        // null, still counts as read and clears the list on commit.
        values.datasetsRead = true;
        const HRESULT parsed = ParseDatasets(text, values.datasets);
        if (FAILED(parsed) && !text.Empty()) result = parsed;
      }
    } else if (IsName(name, u"Properties")) {
      result = ReadPropertyTexts(reader, values.properties);
    } else if (IsName(name, u"Info")) {
      result = ReadPropertyTexts(reader, values.info);
    } else if (IsName(name, u"Extension")) {
      result = ReadExtension(reader, values);
    } else if (IsName(name, u"Recycling")) {
      result = ReadRecycling(reader, values);
    }
    if (FAILED(result)) break;
  } while (reader->MoveToNextSibling() == S_OK);
  reader->LeaveElement();
  return FAILED(result) ? result : S_OK;
}

static HRESULT MergeTexts(IPropertySet* set, const std::vector<detail::PropertyText>& texts) {
  if (!set) return S_OK;
  for (const detail::PropertyText& property : texts) {
    // Properties are stored as texts whatever they were when saved: a VT_I4 holding 5 is written
    // as 5 and comes back as the text "5". Names not in the file stay, so a and b merged with b
    // and c end as a, b and c with the file's b.
    RETURN_IF_FAILED(
        set->SetProperty(property.name.Get(), Variant::FromString(property.text.Get())));
  }
  return S_OK;
}

// A new property set holding the texts read.
static HRESULT SetOfTexts(const std::vector<detail::PropertyText>& texts,
                          ComPtr<IPropertySet>& outSet) {
  RETURN_IF_FAILED(detail::CreatePropertySet(outSet));
  return MergeTexts(outSet.Get(), texts);
}

// Turns what ReadXML collected into the object's state. Fields are assigned directly and not
// through the setters, so the setters' rule on pooling and isolation has to be restored here after
// both values are in.
HRESULT MeridonServerObjectConfiguration::CommitFileValues(
    detail::ConfigurationFileValues& values) {
  // Everything that can fail is prepared before a field changes.
  struct ExtensionUpdate {
    ComPtr<IClone> target;
    ComPtr<IPropertySet> read;
  };
  std::vector<ExtensionUpdate> updates;
  for (const detail::ExtensionRead& extension : values.extensions) {
    for (NamedObjectTable* table : {&m_extensionProperties, &m_extensionInfo}) {
      IUnknown* held = nullptr;
      // Only sets that the tables already hold are refilled; for an extension without one, just
      // its enabled flag is recorded further down.
      if (!table->Lookup(extension.typeName, held) || !held) continue;
      ExtensionUpdate update{TryAs<IClone>(held), nullptr};
      RETURN_IF_FAILED(SetOfTexts(
          table == &m_extensionProperties ? extension.properties : extension.info, update.read));
      if (update.target) updates.push_back(std::move(update));
    }
  }

  if (values.description) m_description = std::move(*values.description);
  if (values.targetCluster) m_targetCluster = std::move(*values.targetCluster);
  if (values.minInstances) m_minInstances = *values.minInstances;
  if (values.maxInstances) m_maxInstances = *values.maxInstances;
  if (values.cleanupTimeout) m_cleanupTimeout = *values.cleanupTimeout;
  if (values.startupTimeout) m_startupTimeout = *values.startupTimeout;
  if (values.waitTimeout) m_waitTimeout = *values.waitTimeout;
  if (values.usageTimeout) m_usageTimeout = *values.usageTimeout;
  if (values.idleTimeout) m_idleTimeout = *values.idleTimeout;
  if (values.keepAliveInterval) m_keepAliveInterval = *values.keepAliveInterval;
  if (values.isPooled) m_isPooled = *values.isPooled;
  if (values.startupType) m_startupType = *values.startupType;
  if (values.isolation) m_isolation = *values.isolation;
  if (values.loadBalancing) m_loadBalancing = *values.loadBalancing;
  if (values.datasetsRead) m_datasets = values.datasets;
  // Unlike the fields above, the present count is not kept when the element is missing: -1 goes in
  // and is passed on below.
  m_instancesPerContainer = values.instancesPerContainer;
  // A file, or a file joined with the present values, may ask for low isolation without pooling,
  // which the setters refuse; pooling wins and isolation becomes high. This must run before the
  // count is derived, since that depends on the final isolation.
  if (m_isPooled == VARIANT_FALSE && m_isolation == site_pooling::kLowIsolation) {
    m_isolation = site_pooling::kHighIsolation;
  }
  m_instancesPerContainer =
      site_pooling::InstancesPerContainerFor(m_isolation, m_instancesPerContainer);

  // The sets keep what they held and gain what the file gave; extension sets take the file's.
  MergeTexts(m_properties.Get(), values.properties);
  MergeTexts(m_info.Get(), values.info);
  MergeTexts(m_recycleProperties.Get(), values.recycling);
  for (ExtensionUpdate& update : updates) {
    const ComPtr<IClone> from = update.read.TryAs<IClone>();
    // The held set is refilled in place and not replaced, so others who hold the same object, such
    // as a clone, see the new contents.
    if (from) update.target->Assign(from.Get());
  }
  for (const detail::ExtensionRead& extension : values.extensions) {
    // The flag is recorded for each named extension in the file, so one that had no entry gains
    // one; flags of extensions the file does not mention stay.
    m_extensionEnabled.SetAt(extension.typeName, extension.enabled);
  }
  return S_OK;
}

// Writes the elements in a fixed order; ReadXML goes by name, so loading does not depend on where
// an element stands. The line breaks and tabs between elements are layout only.
HRESULT MeridonServerObjectConfiguration::WriteXML(IXmlWriter* writer) {
  ConfigurationWriter out(writer);
  out.Start(u"ServerObjectConfiguration");
  out.Breaks(2);
  out.TextElement(u"\t", u"Description", m_description.Get(), 2);
  out.TextElement(u"\t", u"TargetCluster", m_targetCluster.Get(), 1);
  // Another balancing value is left out of the file, which ReadXML accepts as a missing element.
  if (m_loadBalancing == site_pooling::kRoundRobin) {
    out.TextElement(u"\t", u"LoadBalancing", site_pooling::kRoundRobinWord, 1);
  }
  const Bstr datasets = FormatDatasets(m_datasets.Get());
  out.TextElement(u"\t", u"Datasets", datasets.Get(), 2);
  out.PropertySetElement(u"\t", u"Properties", m_properties.Get(), u"\t\t", 2);

  // Extensions with sets in table order, then those that have only an enabled flag, so that
  // every recorded flag is read back.
  std::vector<platform::String> names;
  for (const auto& [name, object] : TableEntries(m_extensionProperties)) names.push_back(name);
  for (const auto& [name, enabled] : TableEntries(m_extensionEnabled)) {
    IUnknown* held = nullptr;
    if (!m_extensionProperties.Lookup(name, held)) names.push_back(name);
  }
  for (const platform::String& name : names) {
    const Bstr key(name);
    // The lookup results are ignored, so these start values stand for a name that a table lacks: a
    // missing flag is written as false, and a missing set as an element without properties.
    bool enabled = false;
    m_extensionEnabled.Lookup(name, enabled);
    IUnknown* properties = nullptr;
    IUnknown* info = nullptr;
    m_extensionProperties.Lookup(name, properties);
    m_extensionInfo.Lookup(name, info);
    out.Text(u"\t");
    out.Start(u"Extension");
    out.Breaks(1);
    out.TextElement(u"\t\t", u"TypeName", key.Get(), 1);
    out.TextElement(u"\t\t", u"Enabled", enabled ? u"true" : u"false", 1);
    out.PropertySetElement(u"\t\t", u"Properties", TryAs<IPropertySet>(properties).Get(), u"\t\t\t",
                           1);
    out.PropertySetElement(u"\t\t", u"Info", TryAs<IPropertySet>(info).Get(), u"\t\t\t", 1);
    out.Text(u"\t");
    out.End();
    out.Breaks(2);
  }

  out.PropertySetElement(u"\t", u"Recycling", m_recycleProperties.Get(), u"\t\t", 2);
  out.PropertySetElement(u"\t", u"Info", m_info.Get(), u"\t\t", 2);
  out.TextElement(u"\t", u"IsPooled", m_isPooled ? u"true" : u"false", 1);
  out.IntegerElement(u"MinInstances", m_minInstances);
  out.IntegerElement(u"MaxInstances", m_maxInstances);
  out.IntegerElement(u"InstancesPerContainer", m_instancesPerContainer);
  out.IntegerElement(u"WaitTimeout", m_waitTimeout);
  out.IntegerElement(u"IdleTimeout", m_idleTimeout);
  out.IntegerElement(u"UsageTimeout", m_usageTimeout);
  out.IntegerElement(u"CleanupTimeout", m_cleanupTimeout);
  out.IntegerElement(u"keepAliveInterval", m_keepAliveInterval);
  out.IntegerElement(u"StartupTimeout", m_startupTimeout);
  // Two words cover all values: whatever is not the high level is written as the low word.
  out.TextElement(u"\t", u"Isolation",
                  m_isolation == site_pooling::kHighIsolation ? site_pooling::kHighWord
                                                              : site_pooling::kLowWord,
                  1);
  out.TextElement(u"\t", u"StartupType",
                  m_startupType == site_pooling::kStartAutomatic ? site_pooling::kAutomaticWord
                                                                 : site_pooling::kManualWord,
                  2);
  out.End();
  return out.Result();
}

// The document is built in the stream first and goes to the path only after WriteXML has
// succeeded, so a failure while writing leaves an existing file as it was.
HRESULT MeridonServerObjectConfiguration::SaveToFile(BSTR path) try {
  RETURN_IF_NULL_ARG(path);
  ComPtr<IXmlStream> stream;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_XmlStream, stream.Put()));
  ComPtr<IXmlWriter> writer;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_XmlWriter, writer.Put()));
  RETURN_IF_FAILED(writer->SetOutput(stream.Get()));
  // A value the writer refuses fails the save instead of leaving a file that lacks it.
  RETURN_IF_FAILED(WriteXML(writer.Get()));
  return stream->SaveToFile(path);
} catch (...) {
  return HresultFromCaughtException();
}

// The file is read completely before CommitFileValues runs, so a missing file, broken XML or a
// refused value returns its failure with the configuration unchanged.
HRESULT MeridonServerObjectConfiguration::LoadFromFile(BSTR path) try {
  RETURN_IF_NULL_ARG(path);
  ComPtr<IXmlStream> stream;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_XmlStream, stream.Put()));
  RETURN_IF_FAILED(stream->LoadFromFile(path));
  ComPtr<IXmlReader> reader;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_XmlReader, reader.Put()));
  RETURN_IF_FAILED(reader->SetInput(stream.Get()));
  detail::ConfigurationFileValues values;
  RETURN_IF_FAILED(ReadXML(reader.Get(), values));
  return CommitFileValues(values);
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
