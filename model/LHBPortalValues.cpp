// The portal's value objects: accessors, the helper server's service list and the helper
// service's server object name and capabilities.
#include "model/LHBPortalValues.h"

#include "LTVClient/connection/ILTVServerObjectName2.h"
#include "frame/EnumeratorFamilies.h"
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

// Implements the portal's value objects, whose accessors mostly pass single fields through shared
// helpers. Two classes do more. The helper server holds a counted reference to each added service
// and hands out enumerators over them. The helper service builds a server object name from its own
// fields at the first request and keeps it, so its texts and connection name have to be set before
// get_ServerObjectName is called.
LHBSharingOptions::LHBSharingOptions(IUnknown* outer) : ComObject(outer) {
  // A constructor has no HRESULT to return, so the outcome of the creation is dropped and the
  // object is still usable for its other fields.
  BqCreateInstance(CLSID_StringList, m_sharedGroups.Put());
  BqCreateInstance(CLSID_StringList, m_unsharedGroups.Put());
}

HRESULT LHBSharingOptions::get_Access(LONG* outAccess) {
  return GetValueField(m_access, outAccess);
}
// Any number is accepted; no range or known set of access levels is enforced here.
HRESULT LHBSharingOptions::put_Access(LONG access) {
  m_access = access;
  return S_OK;
}
HRESULT LHBSharingOptions::get_SharedGroups(IStringList** outGroups) {
  return GetObjectField(m_sharedGroups, outGroups);
}
HRESULT LHBSharingOptions::putref_SharedGroups(IStringList* groups) {
  return SetObjectField(m_sharedGroups, groups);
}
HRESULT LHBSharingOptions::get_UnsharedGroups(IStringList** outGroups) {
  return GetObjectField(m_unsharedGroups, outGroups);
}
HRESULT LHBSharingOptions::putref_UnsharedGroups(IStringList* groups) {
  return SetObjectField(m_unsharedGroups, groups);
}

HRESULT LHBGroupInfo::get_ID(BSTR* outId) { return GetTextField(m_id, outId); }
HRESULT LHBGroupInfo::put_ID(BSTR id) { return SetPlainText(m_id, id); }
HRESULT LHBGroupInfo::get_Title(BSTR* outTitle) { return GetTextField(m_title, outTitle); }
HRESULT LHBGroupInfo::put_Title(BSTR title) { return SetPlainText(m_title, title); }
HRESULT LHBGroupInfo::get_IsViewOnly(VARIANT_BOOL* outViewOnly) {
  return GetValueField(m_isViewOnly, outViewOnly);
}
// The value is stored as given, not normalised: 1 stays 1 and does not equal VARIANT_TRUE, which
// is -1. Test it against VARIANT_FALSE.
HRESULT LHBGroupInfo::put_IsViewOnly(VARIANT_BOOL viewOnly) {
  m_isViewOnly = viewOnly;
  return S_OK;
}

HRESULT LHBFederatedServerInfo::get_ID(BSTR* outId) { return GetTextField(m_id, outId); }
HRESULT LHBFederatedServerInfo::put_ID(BSTR id) { return SetPlainText(m_id, id); }
HRESULT LHBFederatedServerInfo::get_Name(BSTR* outName) { return GetTextField(m_name, outName); }
HRESULT LHBFederatedServerInfo::put_Name(BSTR name) { return SetPlainText(m_name, name); }
HRESULT LHBFederatedServerInfo::get_AdminURL(BSTR* outUrl) {
  return GetTextField(m_adminUrl, outUrl);
}
// Independent of the plain URL: setting one does not derive or change the other.
HRESULT LHBFederatedServerInfo::put_AdminURL(BSTR url) { return SetPlainText(m_adminUrl, url); }
HRESULT LHBFederatedServerInfo::get_URL(BSTR* outUrl) { return GetTextField(m_url, outUrl); }
HRESULT LHBFederatedServerInfo::put_URL(BSTR url) { return SetPlainText(m_url, url); }
HRESULT LHBFederatedServerInfo::get_IsHosted(VARIANT_BOOL* outHosted) {
  return GetValueField(m_isHosted, outHosted);
}
HRESULT LHBFederatedServerInfo::put_IsHosted(VARIANT_BOOL hosted) {
  m_isHosted = hosted;
  return S_OK;
}

// The array holds raw pointers and would not release them itself. Each Release here pairs with the
// AddRef in AddService.
LHBPortalHelperServerInfo::~LHBPortalHelperServerInfo() {
  for (ILHBPortalHelperServiceInfo* service : m_services) service->Release();
}

HRESULT LHBPortalHelperServerInfo::get_Name(BSTR* outName) { return GetTextField(m_name, outName); }
HRESULT LHBPortalHelperServerInfo::put_Name(BSTR name) { return SetPlainText(m_name, name); }
HRESULT LHBPortalHelperServerInfo::get_ServerConnectionName(ILTVServerConnectionName** outName) {
  return GetObjectField(m_connectionName, outName);
}
HRESULT LHBPortalHelperServerInfo::putref_ServerConnectionName(ILTVServerConnectionName* name) {
  return SetObjectField(m_connectionName, name);
}

// Creating the enumerator can throw, so the body is wrapped and the exception comes back as an
// HRESULT, with the caller's pointer already NULL.
HRESULT LHBPortalHelperServerInfo::get_Services(ILHBEnumPortalHelperServiceInfo** outServices) try {
  RETURN_IF_NULL_ARG(outServices);
  *outServices = nullptr;
  // The enumerator copies the list and holds its own references: later additions stay out.
  *outServices = MakeObject<EnumPortalHelperServiceInfo>(nullptr, m_services, true).Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Refuses NULL, which lets the destructor and the enumerator use the entries without a test. A
// service added twice has two entries and two references, and both are released at the end.
HRESULT LHBPortalHelperServerInfo::AddService(ILHBPortalHelperServiceInfo* service) try {
  RETURN_IF_NULL_ARG(service);
  // Index -1 appends, which keeps the services in the order they were added.
  if (!m_services.InsertAt(service, -1)) return E_OUTOFMEMORY;
  // The reference is taken only once the entry is in the array; taken earlier, a failed insertion
  // would leave a reference that nobody releases.
  service->AddRef();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LHBPortalHelperServiceInfo::get_Name(BSTR* outName) {
  return GetTextField(m_name, outName);
}
HRESULT LHBPortalHelperServiceInfo::put_Name(BSTR name) { return SetPlainText(m_name, name); }
HRESULT LHBPortalHelperServiceInfo::get_Type(BSTR* outType) {
  return GetTextField(m_type, outType);
}
HRESULT LHBPortalHelperServiceInfo::put_Type(BSTR type) { return SetPlainText(m_type, type); }
HRESULT LHBPortalHelperServiceInfo::get_ParentType(BSTR* outParentType) {
  return GetTextField(m_parentType, outParentType);
}
HRESULT LHBPortalHelperServiceInfo::put_ParentType(BSTR parentType) {
  return SetPlainText(m_parentType, parentType);
}
HRESULT LHBPortalHelperServiceInfo::get_URL(BSTR* outUrl) { return GetTextField(m_url, outUrl); }
HRESULT LHBPortalHelperServiceInfo::put_URL(BSTR url) { return SetPlainText(m_url, url); }
HRESULT LHBPortalHelperServiceInfo::get_ServerConnectionName(ILTVServerConnectionName** outName) {
  return GetObjectField(m_connectionName, outName);
}
HRESULT LHBPortalHelperServiceInfo::putref_ServerConnectionName(ILTVServerConnectionName* name) {
  return SetObjectField(m_connectionName, name);
}

// Builds the name at the first call and returns that same object afterwards. After put_Name("A"),
// a call here, and put_Name("B"), the next call still returns the object that was made with "A".
HRESULT LHBPortalHelperServiceInfo::get_ServerObjectName(ILTVServerObjectName** outName) {
  RETURN_IF_NULL_ARG(outName);
  *outName = nullptr;
  if (!m_serverObjectName) {
    ComPtr<ILTVServerObjectName2> made;
    // A failed creation leaves the member NULL, so the next call tries again.
    RETURN_IF_FAILED(BqCreateInstance(CLSID_LTVServerObjectName, made.Put()));
    // The setters' answers (a URL that cannot be composed yet) do not stop the making.
    if (m_connectionName) made->put_ServerConnectionName(m_connectionName.Get());
    // These four texts are passed on even when they are still empty.
    made->put_Name(m_name.Get());
    made->put_Type(m_type.Get());
    made->put_ParentType(m_parentType.Get());
    made->put_URL(m_url.Get());
    // Kept only after all the values have been handed over, so a stored name has been through
    // every setter.
    m_serverObjectName = ComPtr<ILTVServerObjectName>(made.Get());
  }
  // Callers share this one object: a change made through one pointer is visible to the others and
  // to this service.
  return m_serverObjectName.CopyTo(outName);
}

HRESULT LHBPortalHelperServiceInfo::get_Capabilities(IEnumBSTR** outCapabilities) {
  return m_capabilities.GetEnumerator(outCapabilities, true);
}

// Adding can throw when memory runs out; the exception is turned into an HRESULT here.
HRESULT LHBPortalHelperServiceInfo::AddCapability(BSTR capability) try {
  // A NULL capability is added as empty text, not refused, in contrast to AddService.
  m_capabilities.Add(capability ? capability : u"");
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
