// LHBServerObjectConfiguration: checked names, extension tables, Clone through the copy's
// setters and Assign straight into the fields; the list entry's filling.
#include "model/LHBServerObjectConfiguration.h"

#include "frame/Result.h"
#include "model/ModelHelpers.h"
#include "model/ValueFields.h"
#include "model/ValueLists.h"
#include "platform/com/ComApi.h"

namespace ltv {

using detail::GetObjectField;
using detail::GetTextField;
using detail::GetValueField;
using detail::SetObjectField;
using detail::SetPlainText;

namespace {

// Reads a text through a getter straight into a field; a failing getter leaves the field.
template <class I>
void TakeText(I* source, HRESULT (I::*getter)(BSTR*), Bstr& field) {
  // The getter writes into a local first, so a call that fails halfway cannot disturb the field. A
  // null source is allowed, which lets Assign pass the result of a failed interface query without
  // checking it before each text.
  Bstr text;
  if (source && SUCCEEDED((source->*getter)(text.Put()))) detail::SetTextField(field, text.Get());
}

}  // namespace

// A constructor has no HRESULT to return, so a failed creation of the information set leaves as an
// HresultException carrying the original code.
LHBServerObjectConfiguration::LHBServerObjectConfiguration(IUnknown* outer) : ComObject(outer) {
  const HRESULT hr = detail::CreatePropertySet(m_info);
  if (FAILED(hr)) throw HresultException(hr);
}

LHBServerObjectConfiguration::~LHBServerObjectConfiguration() {
  // The two object tables are emptied through ReleaseNamedObjects, while the flag table needs only
  // RemoveAll. This has to happen here, before the members are destroyed; the ComPtr and Bstr
  // members then clean up after themselves.
  ReleaseNamedObjects(m_extensionProperties);
  ReleaseNamedObjects(m_extensionInfo);
  m_extensionEnabled.RemoveAll();
}

HRESULT LHBServerObjectConfiguration::get_ServiceURL(BSTR* outUrl) {
  return GetTextField(m_serviceUrl, outUrl);
}
// The portal texts are stored through SetPlainText, without the name check that put_Name and
// put_TypeName apply.
HRESULT LHBServerObjectConfiguration::put_ServiceURL(BSTR url) {
  return SetPlainText(m_serviceUrl, url);
}
HRESULT LHBServerObjectConfiguration::get_ItemID(BSTR* outId) {
  return GetTextField(m_itemId, outId);
}
HRESULT LHBServerObjectConfiguration::put_ItemID(BSTR id) { return SetPlainText(m_itemId, id); }
HRESULT LHBServerObjectConfiguration::get_ServiceDefinitionItemID(BSTR* outId) {
  return GetTextField(m_serviceDefinitionItemId, outId);
}
HRESULT LHBServerObjectConfiguration::put_ServiceDefinitionItemID(BSTR id) {
  return SetPlainText(m_serviceDefinitionItemId, id);
}
HRESULT LHBServerObjectConfiguration::get_Owner(BSTR* outOwner) {
  return GetTextField(m_owner, outOwner);
}
HRESULT LHBServerObjectConfiguration::put_Owner(BSTR owner) { return SetPlainText(m_owner, owner); }
HRESULT LHBServerObjectConfiguration::get_ServiceDefinitionPath(BSTR* outPath) {
  return GetTextField(m_serviceDefinitionPath, outPath);
}
HRESULT LHBServerObjectConfiguration::put_ServiceDefinitionPath(BSTR path) {
  return SetPlainText(m_serviceDefinitionPath, path);
}
HRESULT LHBServerObjectConfiguration::get_AuxValue(LONG* outValue) {
  return GetValueField(m_auxValue, outValue);
}
// The number is stored as given, with no range check. Neither Clone nor Assign carries it over, so
// a copy made by Clone does not receive a changed value.
HRESULT LHBServerObjectConfiguration::put_AuxValue(LONG value) {
  m_auxValue = value;
  return S_OK;
}
// The names come from the table of enabled flags alone. SetExtensionProperties and
// SetExtensionInfo hand on only their own tables, so an extension type known only through those
// two is not in the table read here.
HRESULT LHBServerObjectConfiguration::get_ExtensionNames(IStringList** outNames) {
  return ListExtensionNames(m_extensionEnabled, outNames);
}

HRESULT LHBServerObjectConfiguration::get_Name(BSTR* outName) {
  return GetTextField(m_name, outName);
}
// SetNameText may refuse a name. Clone relies on that refusal being harmless, since it goes
// through this setter and ignores the result.
HRESULT LHBServerObjectConfiguration::put_Name(BSTR name) {
  return detail::SetNameText(m_name, name);
}
HRESULT LHBServerObjectConfiguration::get_TypeName(BSTR* outTypeName) {
  return GetTextField(m_typeName, outTypeName);
}
HRESULT LHBServerObjectConfiguration::put_TypeName(BSTR typeName) {
  return detail::SetNameText(m_typeName, typeName);
}
HRESULT LHBServerObjectConfiguration::get_Properties(IPropertySet** outProperties) {
  return GetObjectField(m_properties, outProperties);
}
// This set is held apart from the information set and from the sets of the extension types. Assign
// does not touch it.
HRESULT LHBServerObjectConfiguration::put_Properties(IPropertySet* properties) {
  return SetObjectField(m_properties, properties);
}

// The table is picked here and the shared helper does the lookup. Properties and information use
// the same helper with different tables, so one type name can have an entry in one table and none
// in the other.
HRESULT LHBServerObjectConfiguration::GetExtensionProperties(BSTR typeName,
                                                             IPropertySet** outProperties) {
  return GetNamedSet(typeName, outProperties, m_extensionProperties);
}
HRESULT LHBServerObjectConfiguration::SetExtensionProperties(BSTR typeName,
                                                             IPropertySet* properties) {
  return PutNamedObject(typeName, properties, m_extensionProperties);
}
HRESULT LHBServerObjectConfiguration::GetExtensionInfo(BSTR typeName, IPropertySet** outInfo) {
  return GetNamedSet(typeName, outInfo, m_extensionInfo);
}
// Both object tables have the same C++ type, so passing the wrong one would still compile and mix
// information with properties.
HRESULT LHBServerObjectConfiguration::SetExtensionInfo(BSTR typeName, IPropertySet* info) {
  return PutNamedObject(typeName, info, m_extensionInfo);
}
HRESULT LHBServerObjectConfiguration::GetExtensionEnabled(BSTR typeName, VARIANT_BOOL* outEnabled) {
  // For a null or empty type name the answer is set to false before the helper runs, so the
  // caller's variable holds a defined value whatever the helper returns. A null outEnabled is left
  // for the helper to deal with.
  if (outEnabled && (!typeName || !*typeName)) *outEnabled = VARIANT_FALSE;
  return ReadEnabledFlag(m_extensionEnabled, typeName, outEnabled);
}
HRESULT LHBServerObjectConfiguration::SetExtensionEnabled(BSTR typeName, VARIANT_BOOL enabled) {
  return RecordEnabledFlag(m_extensionEnabled, typeName, enabled);
}

HRESULT LHBServerObjectConfiguration::get_Info(IPropertySet** outInfo) {
  return GetObjectField(m_info, outInfo);
}
// A set stored here is the one Clone duplicates for the copy, whereas Assign replaces the field
// with a duplicate of the source's set.
HRESULT LHBServerObjectConfiguration::put_Info(IPropertySet* info) {
  return SetObjectField(m_info, info);
}

HRESULT LHBServerObjectConfiguration::get_ItemJSON(IJsonObject** outItem) {
  return GetObjectField(m_itemJson, outItem);
}
HRESULT LHBServerObjectConfiguration::putref_ItemJSON(IJsonObject* item) {
  return SetObjectField(m_itemJson, item);
}

// The function-level catch turns exceptions, such as a failed allocation, into an HRESULT so that
// none crosses the COM boundary.
HRESULT LHBServerObjectConfiguration::Clone(IClone** outCopy) try {
  RETURN_IF_NULL_ARG(outCopy);
  *outCopy = nullptr;
  ComPtr<ILHBServerObjectConfiguration> copy;
  // The copy is created through the class id and filled through its interfaces, so from here on it
  // is treated like any other configuration object.
  RETURN_IF_FAILED(BqCreateInstance(kClsid, copy.Put()));
  const ComPtr<IServerObjectConfiguration2> copy2 = copy.TryAs<IServerObjectConfiguration2>();
  RETURN_HR_IF(E_NOINTERFACE, !copy2);
  // Through the copy's setters: an empty name or type is refused there and stays empty.
  copy2->put_TypeName(m_typeName.Get());
  // The results of the setters are ignored on purpose of the copy going on: one refused value
  // leaves that value unset and does not fail the whole Clone.
  copy2->put_Name(m_name.Get());
  copy->put_ServiceURL(m_serviceUrl.Get());
  copy->put_Owner(m_owner.Get());
  copy->put_ItemID(m_itemId.Get());
  copy->put_ServiceDefinitionItemID(m_serviceDefinitionItemId.Get());
  copy->put_ServiceDefinitionPath(m_serviceDefinitionPath.Get());
  // The information set is duplicated, so later changes to the copy's set do not reach this
  // object. Without a set here the copy keeps the one it was created with. The temporary holding
  // the duplicate lives until put_Info returns.
  if (m_info) copy2->put_Info(detail::CopyOfSet(m_info.Get()).Get());
  // The extension sets are shared with the copy; properties, AuxValue and the item stay out.
  CopyExtensionsTo(copy2.Get(), m_extensionProperties, m_extensionEnabled, m_extensionInfo);
  return copy.As(outCopy);
} catch (...) {
  return HresultFromCaughtException();
}

// Fields are overwritten one by one with no rollback. A text whose getter fails keeps its earlier
// value, so the result can mix old and new values.
HRESULT LHBServerObjectConfiguration::Assign(IClone* source) try {
  RETURN_IF_NULL_ARG(source);
  const ComPtr<IServerObjectConfiguration> from = TryAs<IServerObjectConfiguration>(source);
  // The base configuration interface is the one thing the source must offer. The portal and
  // second-version interfaces are optional, and their parts are skipped when missing.
  RETURN_HR_IF(E_INVALIDARG, !from);
  TakeText(from.Get(), &IServerObjectConfiguration::get_TypeName, m_typeName);
  TakeText(from.Get(), &IServerObjectConfiguration::get_Name, m_name);
  const ComPtr<ILHBServerObjectConfiguration> portal = TryAs<ILHBServerObjectConfiguration>(source);
  using Portal = ILHBServerObjectConfiguration;
  // When the source is no portal configuration, portal is null and these five calls leave their
  // fields as they were.
  TakeText(portal.Get(), &Portal::get_ServiceURL, m_serviceUrl);
  TakeText(portal.Get(), &Portal::get_Owner, m_owner);
  TakeText(portal.Get(), &Portal::get_ItemID, m_itemId);
  TakeText(portal.Get(), &Portal::get_ServiceDefinitionItemID, m_serviceDefinitionItemId);
  TakeText(portal.Get(), &Portal::get_ServiceDefinitionPath, m_serviceDefinitionPath);
  // A source without the second version (a plain first-version configuration) gives what it has.
  if (const ComPtr<IServerObjectConfiguration2> from2 =
          TryAs<IServerObjectConfiguration2>(source)) {
    ComPtr<IPropertySet> info;
    if (SUCCEEDED(from2->get_Info(info.Put())) && info) {
      // The field changes only once a duplicate exists, so a failed copy keeps the earlier set.
      if (auto copy = detail::CopyOfSet(info.Get())) m_info = copy;
    }
    // The flag table comes first here but second in CopyExtensionsTo. The two object tables share
    // one type, so the compiler would not notice if they were swapped.
    RefreshExtensionsFrom(from2.Get(), this, m_extensionEnabled, m_extensionProperties,
                          m_extensionInfo);
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LHBServerObjectConfigurationInfo::put_Name(BSTR name) {
  return detail::SetNameText(m_name, name);
}
HRESULT LHBServerObjectConfigurationInfo::put_TypeName(BSTR typeName) {
  return detail::SetNameText(m_typeName, typeName);
}
HRESULT LHBServerObjectConfigurationInfo::get_URL(BSTR* outUrl) {
  return GetTextField(m_url, outUrl);
}
HRESULT LHBServerObjectConfigurationInfo::put_URL(BSTR url) { return SetPlainText(m_url, url); }
HRESULT LHBServerObjectConfigurationInfo::get_Name(BSTR* outName) {
  return GetTextField(m_name, outName);
}
HRESULT LHBServerObjectConfigurationInfo::get_TypeName(BSTR* outTypeName) {
  return GetTextField(m_typeName, outTypeName);
}

// Fills the entry from a configuration of either kind. Unlike Assign, it resets a field before
// reading it, so an entry used again does not keep the name of the previous configuration when a
// getter fails.
HRESULT LHBServerObjectConfigurationInfo::InitFromConfiguration(
    IServerObjectConfiguration* configuration) try {
  RETURN_HR_IF(E_INVALIDARG, !configuration);
  m_name = Bstr(u"");
  m_typeName = Bstr(u"");
  // TakeText writes to the fields directly, so these values do not pass the check in put_Name and
  // put_TypeName.
  TakeText(configuration, &IServerObjectConfiguration::get_Name, m_name);
  TakeText(configuration, &IServerObjectConfiguration::get_TypeName, m_typeName);
  // Only a portal configuration has a service URL. For another kind m_url is neither reset nor
  // read and keeps the value it had.
  if (const ComPtr<ILHBServerObjectConfiguration> portal =
          TryAs<ILHBServerObjectConfiguration>(configuration)) {
    m_url = Bstr(u"");
    TakeText(portal.Get(), &ILHBServerObjectConfiguration::get_ServiceURL, m_url);
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
