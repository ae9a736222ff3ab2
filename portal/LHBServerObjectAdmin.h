// LHBServerObjectAdmin: the administration object of a connection to a Lintra Hub or portal.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/admin/IRESTServerObjectAdminImpl2.h"
#include "LTVClient/model/IMeridonDefaultServerTypes.h"
#include "LTVClient/portal/ILHBServerObjectAdmin.h"
#include "frame/ComObject.h"
#include "frame/ServerObjectAdminSlots.h"
#include "portal/LHBRestAdminContext.h"

namespace ltv {

// Publishes to and administers a portal through the connection's request object, with the
// portal's address from the sign-in state. Binding, the cancel tracker, the sign-in string,
// the installed catalog's types and the slots that do nothing are here; the portal operations
// that are not built yet answer E_NOTIMPL.
class LHBServerObjectAdmin final
    : public ComObject<LHBServerObjectAdmin, IRESTServerObjectAdminImpl2, ILHBServerObjectAdmin,
                       StubAdminSlots> {
 public:
  static constexpr const CLSID& kClsid = CLSID_LHBServerObjectAdmin;

  explicit LHBServerObjectAdmin(IUnknown* outer = nullptr) : ComObject(outer) {}

  bool SupportsErrorInfo(REFIID iid) override;
  const LHBRestAdminContext& Context() const { return m_context; }
  // The tracker the next publish reports to (NULL when none is kept).
  IUnknown* CancelTracker() const { return m_cancelTracker.Get(); }

  // IRESTServerObjectAdminImpl2
  HRESULT BindConnection(IUnknown* connection) override;
  HRESULT ForgetConnection() override;

  // IRESTServerObjectAdmin
  HRESULT GetConfigurationInfos(BSTR, IEnumServerObjectConfigurationInfo**) override {
    return E_NOTIMPL;
  }
  HRESULT GetServerVersion(double*) override { return E_NOTIMPL; }
  HRESULT GetServiceItemInfo(BSTR, BSTR, BSTR, IItemInfo**) override { return E_NOTIMPL; }
  HRESULT UpdateServiceItemInfo(BSTR, BSTR, BSTR, IItemInfo*) override { return E_NOTIMPL; }
  HRESULT GetServiceItemMetadata(BSTR, BSTR, BSTR, IPropertySet**) override { return E_NOTIMPL; }
  HRESULT UpdateServiceItemMetadata(BSTR, BSTR, BSTR, IPropertySet*) override { return E_NOTIMPL; }

  // ILHBServerObjectAdmin
  HRESULT GetItemServiceConfiguration(IServerObjectConfiguration*,
                                      IServerObjectConfiguration**) override {
    return E_NOTIMPL;
  }
  HRESULT IsPublisher(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT SetCancelTracker(ICancelTracker* tracker) override;
  HRESULT GetSignedInPortalString(BSTR* outText) override;
  HRESULT GetStorageQuota(LONGLONG*) override { return E_NOTIMPL; }
  HRESULT PublishServiceDefinition(IServerObjectConfiguration*, VARIANT_BOOL, VARIANT_BOOL, LONG,
                                   BSTR*, BSTR*, BSTR) override {
    return E_NOTIMPL;
  }
  HRESULT GetItemSharing(BSTR, BSTR, ILHBSharingOptions**) override { return E_NOTIMPL; }
  HRESULT ShareServiceItem(BSTR, BSTR, ILHBSharingOptions*) override { return E_NOTIMPL; }
  HRESULT ShareItems(BSTR, ILHBSharingOptions*) override { return E_NOTIMPL; }
  HRESULT GetTilingServiceXml(BSTR, BSTR, BSTR) override { return E_NOTIMPL; }
  HRESULT GetUserGroups(IEnumLHBGroupInfo**) override { return E_NOTIMPL; }
  HRESULT GetServiceDescriptionJson(IServerObjectConfiguration*, IJsonObject**) override {
    return E_NOTIMPL;
  }
  HRESULT GetJobs(IServerObjectConfiguration*, IJsonObject**) override { return E_NOTIMPL; }
  HRESULT GetJob(IServerObjectConfiguration*, BSTR, IJsonObject**) override { return E_NOTIMPL; }
  HRESULT CancelServiceOperation(IServerObjectConfiguration*) override { return E_NOTIMPL; }
  HRESULT CancelJob(IServerObjectConfiguration*, BSTR) override { return E_NOTIMPL; }
  HRESULT RerunJob(IServerObjectConfiguration*, BSTR) override { return E_NOTIMPL; }
  HRESULT RerunJobInErrorMode(IServerObjectConfiguration*, BSTR) override { return E_NOTIMPL; }
  HRESULT GetJobsPage(IServerObjectConfiguration*, BSTR, BSTR, BSTR, BSTR, IJsonObject**) override {
    return E_NOTIMPL;
  }
  HRESULT GetUserAccountAndRole(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetPublishingCost(IStringList*, IStringList*, double*, double*, double*, VARIANT_BOOL*,
                            VARIANT_BOOL*) override {
    return E_NOTIMPL;
  }
  HRESULT IsServiceNameAvailable(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT SetServiceScaleRange(IServerObjectConfiguration*, double, double, BSTR) override {
    return E_NOTIMPL;
  }
  HRESULT SetExportTilesSettings(IServerObjectConfiguration*) override { return E_NOTIMPL; }
  HRESULT GetServiceScaleRange(IServerObjectConfiguration*, double*, double*) override {
    return E_NOTIMPL;
  }
  HRESULT FindRelatedServiceDefinition(BSTR, BSTR*) override { return E_NOTIMPL; }
  HRESULT RefreshHostedService(IServerObjectConfiguration*) override { return E_NOTIMPL; }
  HRESULT GetPortalFonts(IUnknown**) override { return E_NOTIMPL; }
  HRESULT GetServiceJson(IServerObjectConfiguration*, VARIANT_BOOL, IJsonObject**) override {
    return E_NOTIMPL;
  }
  HRESULT GetInitialCacheSettings(BSTR, BSTR, ISVCInitialCache**) override { return E_NOTIMPL; }
  // The portal's self description ("sharing/portals/self" of the signed-in portal).
  HRESULT GetPortalSelf(IJsonObject** outSelf) override;
  HRESULT GetFederatedServers(IEnumLHBFederatedServerInfo**) override { return E_NOTIMPL; }
  HRESULT GetUserPrivileges(VARIANT*) override { return E_NOTIMPL; }
  HRESULT GetUserFolders(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetUserContent(BSTR, IJsonObject**) override { return E_NOTIMPL; }
  HRESULT UnbindConnection() override;

  // IServerObjectAdmin to IServerObjectAdmin5: the slots that differ from the shared set.
  HRESULT CreateConfiguration(IServerObjectConfiguration** outConfiguration) override;
  HRESULT GetServerObjectTypes(IEnumServerObjectType** outTypes) override;
  HRESULT StartConfiguration(BSTR, BSTR) override { return S_OK; }
  HRESULT StopConfiguration(BSTR, BSTR) override { return S_OK; }
  HRESULT GetExtensionTypes(BSTR type, IEnumServerObjectExtensionType** outTypes) override;

 private:
  ~LHBServerObjectAdmin() override = default;

  LHBRestAdminContext m_context;
  ComPtr<IUnknown> m_cancelTracker;  // an ICancelTracker
  ComPtr<IMeridonDefaultServerTypes> m_serverTypes;
};

}  // namespace ltv
