// LHBServerObjectAdmin: the administration object of a connection to a Lintra Hub or portal.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/admin/IRESTServerObjectAdminImpl2.h"
#include "LTVClient/frame/ICancelTracker.h"
#include "LTVClient/model/IMeridonDefaultServerTypes.h"
#include "LTVClient/portal/ILHBServerObjectAdmin.h"
#include "frame/ComObject.h"
#include "frame/ServerObjectAdminSlots.h"
#include "portal/LHBRestAdminContext.h"

namespace ltv {

// Publishes to and administers a portal through the connection's request object, with the
// portal's address from the sign-in state. Binding, the cancel tracker, the sign-in string,
// the installed catalog's types and the slots that do nothing or that a portal does not offer are
// in its own source file, the operations in one file per family.
class LHBServerObjectAdmin final
    : public ComObject<LHBServerObjectAdmin, IRESTServerObjectAdminImpl2, ILHBServerObjectAdmin,
                       StubAdminSlots> {
 public:
  static constexpr const CLSID& kClsid = CLSID_LHBServerObjectAdmin;

  explicit LHBServerObjectAdmin(IUnknown* outer = nullptr) : ComObject(outer) {}

  bool SupportsErrorInfo(REFIID iid) override;
  const LHBRestAdminContext& Context() const { return m_context; }
  // The tracker the next publish reports to (NULL when none is kept).
  ICancelTracker* CancelTracker() const { return m_cancelTracker.Get(); }

  // IRESTServerObjectAdminImpl2
  HRESULT BindConnection(IUnknown* connection) override;
  HRESULT ForgetConnection() override;

  // ILHBServerObjectAdmin: the slots of its own (portal/LHBServerObjectAdmin.cpp).
  HRESULT SetCancelTracker(ICancelTracker* tracker) override;
  HRESULT GetSignedInPortalString(BSTR* outText) override;
  HRESULT UnbindConnection() override;
  // IServerObjectAdmin to IServerObjectAdmin5: the slots of its own that differ from the shared
  // set (portal/LHBServerObjectAdmin.cpp).
  HRESULT CreateConfiguration(IServerObjectConfiguration** outConfiguration) override;
  HRESULT GetServerObjectTypes(IEnumServerObjectType** outTypes) override;
  HRESULT StartConfiguration(BSTR, BSTR) override { return S_OK; }
  HRESULT StopConfiguration(BSTR, BSTR) override { return S_OK; }
  // A portal's hosted services are not edited through this slot: E_NOTIMPL, saying so.
  HRESULT UpdateConfiguration(IServerObjectConfiguration*) override;
  HRESULT GetExtensionTypes(BSTR type, IEnumServerObjectExtensionType** outTypes) override;

  // The operations of IRESTServerObjectAdmin, ILHBServerObjectAdmin and IServerObjectAdmin,
  // declared once here and defined by family, one source file each.
  // Publishing: portal/LHBAdminPublishing.cpp
  HRESULT PublishServiceDefinition(IServerObjectConfiguration*, VARIANT_BOOL, VARIANT_BOOL, LONG,
                                   BSTR*, BSTR*, BSTR) override;
  HRESULT AddConfiguration(IServerObjectConfiguration*) override;

  // HostedItems: portal/LHBAdminHostedItems.cpp
  HRESULT IsServiceNameAvailable(BSTR, BSTR, VARIANT_BOOL*) override;
  HRESULT FindRelatedServiceDefinition(BSTR, BSTR*) override;
  HRESULT DeleteConfiguration(BSTR, BSTR) override;

  // HostedServices: portal/LHBAdminHostedServices.cpp
  HRESULT GetConfigurationInfos(BSTR, IEnumServerObjectConfigurationInfo**) override;
  HRESULT GetConfiguration(BSTR, BSTR, IServerObjectConfiguration**) override;
  HRESULT GetConfigurations(IEnumServerObjectConfiguration**) override;
  HRESULT GetFolderConfigurations(BSTR, IEnumServerObjectConfiguration**) override;
  HRESULT GetConfigurationStatus(BSTR, BSTR, IServerObjectConfigurationStatus**) override;

  // ItemInfo: portal/LHBAdminItemInfo.cpp
  HRESULT GetServiceItemInfo(BSTR, BSTR, BSTR, IItemInfo**) override;
  HRESULT UpdateServiceItemInfo(BSTR, BSTR, BSTR, IItemInfo*) override;
  HRESULT GetServiceItemMetadata(BSTR, BSTR, BSTR, IPropertySet**) override;
  HRESULT UpdateServiceItemMetadata(BSTR, BSTR, BSTR, IPropertySet*) override;
  HRESULT GetTilingServiceXml(BSTR, BSTR, BSTR) override;

  // Sharing: portal/LHBAdminSharing.cpp
  HRESULT GetItemSharing(BSTR, BSTR, ILHBSharingOptions**) override;
  HRESULT ShareServiceItem(BSTR, BSTR, ILHBSharingOptions*) override;
  HRESULT ShareItems(BSTR, ILHBSharingOptions*) override;

  // ItemConfiguration: portal/LHBAdminItemConfiguration.cpp
  HRESULT GetItemServiceConfiguration(IServerObjectConfiguration*,
                                      IServerObjectConfiguration**) override;
  HRESULT GetInitialCacheSettings(BSTR, BSTR, ISVCInitialCache**) override;

  // Jobs: portal/LHBAdminJobs.cpp
  HRESULT GetJobs(IServerObjectConfiguration*, IJsonObject**) override;
  HRESULT GetJob(IServerObjectConfiguration*, BSTR, IJsonObject**) override;
  HRESULT CancelServiceOperation(IServerObjectConfiguration*) override;
  HRESULT CancelJob(IServerObjectConfiguration*, BSTR) override;
  HRESULT RerunJob(IServerObjectConfiguration*, BSTR) override;
  HRESULT RerunJobInErrorMode(IServerObjectConfiguration*, BSTR) override;
  HRESULT GetJobsPage(IServerObjectConfiguration*, BSTR, BSTR, BSTR, BSTR, IJsonObject**) override;

  // ServiceEdits: portal/LHBAdminServiceEdits.cpp
  HRESULT GetServiceDescriptionJson(IServerObjectConfiguration*, IJsonObject**) override;
  HRESULT GetServiceJson(IServerObjectConfiguration*, VARIANT_BOOL, IJsonObject**) override;
  HRESULT SetServiceScaleRange(IServerObjectConfiguration*, double, double, BSTR) override;
  HRESULT GetServiceScaleRange(IServerObjectConfiguration*, double*, double*) override;
  HRESULT SetExportTilesSettings(IServerObjectConfiguration*) override;
  HRESULT RefreshHostedService(IServerObjectConfiguration*) override;

  // Account: portal/LHBAdminAccount.cpp
  // The portal's self description ("sharing/portals/self" of the signed-in portal).
  HRESULT GetPortalSelf(IJsonObject** outSelf) override;
  HRESULT GetServerVersion(double*) override;
  HRESULT IsPublisher(VARIANT_BOOL*) override;
  HRESULT GetStorageQuota(LONGLONG*) override;
  HRESULT GetUserAccountAndRole(BSTR*) override;
  HRESULT GetPublishingCost(IStringList*, IStringList*, double*, double*, double*, VARIANT_BOOL*,
                            VARIANT_BOOL*) override;
  HRESULT GetPortalFonts(IUnknown**) override;
  HRESULT GetUserPrivileges(VARIANT*) override;

  // UserContent: portal/LHBAdminUserContent.cpp
  HRESULT GetUserGroups(IEnumLHBGroupInfo**) override;
  HRESULT GetUserFolders(BSTR*) override;
  HRESULT GetUserContent(BSTR, IJsonObject**) override;
  HRESULT GetFederatedServers(IEnumLHBFederatedServerInfo**) override;

 private:
  ~LHBServerObjectAdmin() override = default;

  LHBRestAdminContext m_context;
  ComPtr<ICancelTracker> m_cancelTracker;
  ComPtr<IMeridonDefaultServerTypes> m_serverTypes;
};

}  // namespace ltv
