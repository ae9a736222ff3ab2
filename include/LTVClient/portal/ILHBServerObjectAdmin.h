// ILHBServerObjectAdmin: the portal's publishing and sharing operations of its administration
// object.
#pragma once

#include "LTVClient/admin/IRESTServerObjectAdmin.h"

struct ICancelTracker;
struct IEnumLHBFederatedServerInfo;
struct IEnumLHBGroupInfo;
struct IJsonObject;
struct ILHBSharingOptions;
struct IServerObjectConfiguration;
struct IStringList;
struct ISVCInitialCache;

inline constexpr IID IID_ILHBServerObjectAdmin = {
    0x3E1B4C59, 0x44C3, 0x4B10, {0xAE, 0xCB, 0x26, 0x6B, 0x6F, 0x92, 0xAF, 0xA5}};
struct ILHBServerObjectAdmin : IRESTServerObjectAdmin {
  using BaseInterface = IRESTServerObjectAdmin;
  // The service configuration stored with a hosted service's item.
  virtual HRESULT GetItemServiceConfiguration(IServerObjectConfiguration* hostedService,
                                              IServerObjectConfiguration** outConfiguration) = 0;
  // Whether the signed-in user's role may publish.
  virtual HRESULT IsPublisher(VARIANT_BOOL* outPublisher) = 0;
  // Keeps `tracker` (may be NULL) for the next publish; S_OK.
  virtual HRESULT SetCancelTracker(ICancelTracker* tracker) = 0;
  virtual HRESULT GetSignedInPortalString(BSTR* outText) = 0;
  // The user's remaining storage.
  virtual HRESULT GetStorageQuota(LONGLONG* outQuota) = 0;
  // Publishes the configuration's service definition (`reserved` is not read).
  virtual HRESULT PublishServiceDefinition(IServerObjectConfiguration* configuration,
                                           VARIANT_BOOL uploadOnly, VARIANT_BOOL overwrite,
                                           LONG reserved, BSTR* outMapItemId,
                                           BSTR* outFeatureItemId, BSTR folder) = 0;
  virtual HRESULT GetItemSharing(BSTR name, BSTR type, ILHBSharingOptions** outOptions) = 0;
  virtual HRESULT ShareServiceItem(BSTR name, BSTR type, ILHBSharingOptions* options) = 0;
  virtual HRESULT ShareItems(BSTR itemIds, ILHBSharingOptions* options) = 0;
  // Writes the item's tiling-service file to `targetPath`.
  virtual HRESULT GetTilingServiceXml(BSTR name, BSTR type, BSTR targetPath) = 0;
  virtual HRESULT GetUserGroups(IEnumLHBGroupInfo** outGroups) = 0;
  virtual HRESULT GetServiceDescriptionJson(IServerObjectConfiguration* configuration,
                                            IJsonObject** outDescription) = 0;
  virtual HRESULT GetJobs(IServerObjectConfiguration* configuration, IJsonObject** outJobs) = 0;
  virtual HRESULT GetJob(IServerObjectConfiguration* configuration, BSTR jobId,
                         IJsonObject** outJob) = 0;
  virtual HRESULT CancelServiceOperation(IServerObjectConfiguration* configuration) = 0;
  virtual HRESULT CancelJob(IServerObjectConfiguration* configuration, BSTR jobId) = 0;
  virtual HRESULT RerunJob(IServerObjectConfiguration* configuration, BSTR jobId) = 0;
  virtual HRESULT RerunJobInErrorMode(IServerObjectConfiguration* configuration, BSTR jobId) = 0;
  virtual HRESULT GetJobsPage(IServerObjectConfiguration* configuration, BSTR jobId,
                              BSTR subResource, BSTR start, BSTR number, IJsonObject** outPage) = 0;
  virtual HRESULT GetUserAccountAndRole(BSTR* outRole) = 0;
  // The credits figures of the account for the named values.
  virtual HRESULT GetPublishingCost(IStringList* names, IStringList* values, double* outFirst,
                                    double* outSecond, double* outThird, VARIANT_BOOL* outFirstFlag,
                                    VARIANT_BOOL* outSecondFlag) = 0;
  // Whether no portal item already takes the name.
  virtual HRESULT IsServiceNameAvailable(BSTR name, BSTR type, VARIANT_BOOL* outAvailable) = 0;
  virtual HRESULT SetServiceScaleRange(IServerObjectConfiguration* configuration, double minScale,
                                       double maxScale, BSTR layers) = 0;
  virtual HRESULT SetExportTilesSettings(IServerObjectConfiguration* configuration) = 0;
  virtual HRESULT GetServiceScaleRange(IServerObjectConfiguration* configuration,
                                       double* outMinScale, double* outMaxScale) = 0;
  virtual HRESULT FindRelatedServiceDefinition(BSTR itemId, BSTR* outRelatedItemId) = 0;
  virtual HRESULT RefreshHostedService(IServerObjectConfiguration* configuration) = 0;
  virtual HRESULT GetPortalFonts(IUnknown** outAnswer) = 0;
  virtual HRESULT GetServiceJson(IServerObjectConfiguration* configuration, VARIANT_BOOL flag,
                                 IJsonObject** outService) = 0;
  virtual HRESULT GetInitialCacheSettings(BSTR name, BSTR type, ISVCInitialCache** outSettings) = 0;
  // The portal's self description (a new JSON object); E_FAIL when unbound or for NULL.
  virtual HRESULT GetPortalSelf(IJsonObject** outSelf) = 0;
  // The portal's federated servers.
  virtual HRESULT GetFederatedServers(IEnumLHBFederatedServerInfo** outServers) = 0;
  virtual HRESULT GetUserPrivileges(VARIANT* outPrivileges) = 0;
  virtual HRESULT GetUserFolders(BSTR* outFolders) = 0;
  virtual HRESULT GetUserContent(BSTR folder, IJsonObject** outContent) = 0;
  // Drops the request object and what was cached from the connection; S_OK. The connection
  // calls it before it goes away.
  virtual HRESULT UnbindConnection() = 0;
};
template <>
constexpr const IID& IidOf<ILHBServerObjectAdmin>() {
  return IID_ILHBServerObjectAdmin;
}
