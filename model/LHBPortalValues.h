// The portal's value objects: sharing options, groups, federated servers, helper servers and
// their services.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVServerConnectionName.h"
#include "LTVClient/connection/ILTVServerObjectName.h"
#include "LTVClient/portal/ILHBFederatedServerInfo.h"
#include "LTVClient/portal/ILHBGroupInfo.h"
#include "LTVClient/portal/ILHBPortalHelperServerInfo.h"
#include "LTVClient/portal/ILHBPortalHelperServiceInfo.h"
#include "LTVClient/portal/ILHBSharingOptions.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"
#include "frame/EnumString.h"
#include "frame/HeapArray.h"

namespace ltv {

// An access level with the groups to share an item with and to stop sharing it with.
class LHBSharingOptions final : public ComObject<LHBSharingOptions, ILHBSharingOptions> {
 public:
  static constexpr const CLSID& kClsid = CLSID_LHBSharingOptions;
  // The two lists start empty; a list that cannot be made stays NULL.
  explicit LHBSharingOptions(IUnknown* outer = nullptr);

  // The level is a plain number to this class; its meaning lies with the code that uses the
  // options.
  HRESULT get_Access(LONG* outAccess) override;
  HRESULT put_Access(LONG access) override;
  HRESULT get_SharedGroups(IStringList** outGroups) override;
  // Replaces the whole list, including the empty one the constructor made.
  HRESULT putref_SharedGroups(IStringList* groups) override;
  HRESULT get_UnsharedGroups(IStringList** outGroups) override;
  HRESULT putref_UnsharedGroups(IStringList* groups) override;

 private:
  ~LHBSharingOptions() override = default;

  // The two lists are not checked against each other, so the same group can stand in both.
  ComPtr<IStringList> m_sharedGroups;
  ComPtr<IStringList> m_unsharedGroups;
  LONG m_access = 0;
};

// A portal group as id, title and view-only flag. The fields are independent and nothing checks
// that an id has been set.
class LHBGroupInfo final : public ComObject<LHBGroupInfo, ILHBGroupInfo> {
 public:
  static constexpr const CLSID& kClsid = CLSID_LHBGroupInfo;
  explicit LHBGroupInfo(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT get_ID(BSTR* outId) override;
  HRESULT put_ID(BSTR id) override;
  HRESULT get_Title(BSTR* outTitle) override;
  HRESULT put_Title(BSTR title) override;
  // Reads as VARIANT_FALSE until the setter has been called.
  HRESULT get_IsViewOnly(VARIANT_BOOL* outViewOnly) override;
  HRESULT put_IsViewOnly(VARIANT_BOOL viewOnly) override;

 private:
  ~LHBGroupInfo() override = default;

  Bstr m_id{u""};
  Bstr m_title{u""};
  VARIANT_BOOL m_isViewOnly = VARIANT_FALSE;
};

// A server federated with the portal: its id and name, two separately stored URLs and a hosted
// flag. It makes no connection and does not check that the URLs are well formed.
class LHBFederatedServerInfo final
    : public ComObject<LHBFederatedServerInfo, ILHBFederatedServerInfo> {
 public:
  static constexpr const CLSID& kClsid = CLSID_LHBFederatedServerInfo;
  explicit LHBFederatedServerInfo(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT get_ID(BSTR* outId) override;
  HRESULT put_ID(BSTR id) override;
  HRESULT get_Name(BSTR* outName) override;
  HRESULT put_Name(BSTR name) override;
  HRESULT get_AdminURL(BSTR* outUrl) override;
  HRESULT put_AdminURL(BSTR url) override;
  HRESULT get_URL(BSTR* outUrl) override;
  HRESULT put_URL(BSTR url) override;
  HRESULT get_IsHosted(VARIANT_BOOL* outHosted) override;
  HRESULT put_IsHosted(VARIANT_BOOL hosted) override;

 private:
  ~LHBFederatedServerInfo() override = default;

  Bstr m_id{u""};
  Bstr m_name{u""};
  // Stays empty until set; it is not filled from m_url.
  Bstr m_adminUrl{u""};
  Bstr m_url{u""};
  // Starts as not hosted, so code that fills the object has to set it for a hosted server.
  VARIANT_BOOL m_isHosted = VARIANT_FALSE;
};

// A helper server: its display name, its connection name and its services in the order added.
class LHBPortalHelperServerInfo final
    : public ComObject<LHBPortalHelperServerInfo, ILHBPortalHelperServerInfo> {
 public:
  static constexpr const CLSID& kClsid = CLSID_LHBPortalHelperServerInfo;
  // No services and no connection name exist at first; both are supplied after construction.
  explicit LHBPortalHelperServerInfo(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT get_Name(BSTR* outName) override;
  HRESULT put_Name(BSTR name) override;
  HRESULT get_ServerConnectionName(ILTVServerConnectionName** outName) override;
  HRESULT putref_ServerConnectionName(ILTVServerConnectionName* name) override;
  // Returns a snapshot: with two services added, an enumerator taken now still yields two after a
  // third AddService.
  HRESULT get_Services(ILHBEnumPortalHelperServiceInfo** outServices) override;
  // Takes its own reference, so the caller may release the service afterwards. There is no way to
  // remove a service again.
  HRESULT AddService(ILHBPortalHelperServiceInfo* service) override;

 private:
  // Not defaulted, unlike the other destructors here, because the service pointers need an
  // explicit release.
  ~LHBPortalHelperServerInfo() override;

  Bstr m_name{u""};
  // Separate from the connection name of each service; AddService does not copy it to them.
  ComPtr<ILTVServerConnectionName> m_connectionName;
  // Raw pointers, each owning one reference. Code that adds or removes an entry must adjust the
  // count itself.
  HeapArray<ILHBPortalHelperServiceInfo*> m_services;
};

// A helper service: the texts a server object name is made from, and its capabilities.
class LHBPortalHelperServiceInfo final
    : public ComObject<LHBPortalHelperServiceInfo, ILHBPortalHelperServiceInfo> {
 public:
  static constexpr const CLSID& kClsid = CLSID_LHBPortalHelperServiceInfo;
  explicit LHBPortalHelperServiceInfo(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT get_Name(BSTR* outName) override;
  HRESULT put_Name(BSTR name) override;
  HRESULT get_Type(BSTR* outType) override;
  HRESULT put_Type(BSTR type) override;
  HRESULT get_ParentType(BSTR* outParentType) override;
  HRESULT put_ParentType(BSTR parentType) override;
  HRESULT get_URL(BSTR* outUrl) override;
  HRESULT put_URL(BSTR url) override;
  HRESULT get_ServerConnectionName(ILTVServerConnectionName** outName) override;
  HRESULT putref_ServerConnectionName(ILTVServerConnectionName* name) override;
  // Call this after the setters: the first successful call fixes the object that later calls
  // return.
  HRESULT get_ServerObjectName(ILTVServerObjectName** outName) override;
  HRESULT get_Capabilities(IEnumBSTR** outCapabilities) override;
  // Capabilities can only be added, not removed or replaced as a set.
  HRESULT AddCapability(BSTR capability) override;

 private:
  ~LHBPortalHelperServiceInfo() override = default;

  // May stay NULL; the server object name is then made without a connection name.
  ComPtr<ILTVServerConnectionName> m_connectionName;
  // NULL until get_ServerObjectName first succeeds. No setter resets it, so a new setter inherits
  // the rule that later changes do not reach it.
  ComPtr<ILTVServerObjectName> m_serverObjectName;
  // This and the three texts below are copied into the server object name when it is made.
  Bstr m_name{u""};
  Bstr m_type{u""};
  Bstr m_parentType{u""};
  Bstr m_url{u""};
  // Not part of the server object name; it is reached only through get_Capabilities and
  // AddCapability.
  EnumString m_capabilities;
};

}  // namespace ltv
