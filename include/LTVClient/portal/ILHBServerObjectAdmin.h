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
  // Whether the signed-in user has an account and the role "account_publisher" or
  // "account_admin"; S_OK with VARIANT_FALSE when the user cannot be read. E_POINTER for NULL,
  // E_FAIL unbound.
  virtual HRESULT IsPublisher(VARIANT_BOOL* outPublisher) = 0;
  // Keeps `tracker` (may be NULL) for the next publish; S_OK.
  virtual HRESULT SetCancelTracker(ICancelTracker* tracker) = 0;
  // The current sign-in as the portal session names it (a new BSTR; no token or password).
  // E_POINTER for NULL; E_FAIL when no portal user is signed in. Needs no binding.
  virtual HRESULT GetSignedInPortalString(BSTR* outText) = 0;
  // The user's remaining storage in mebibytes (quota minus usage; negative when over).
  // E_POINTER for NULL, E_FAIL unbound, the request's failure unchanged.
  virtual HRESULT GetStorageQuota(LONGLONG* outQuota) = 0;
  // Publishes the configuration's service definition (its ServiceDefinitionPath, a local ".sd"
  // file; `reserved` is not read) to the signed-in portal: uploads it as an item into `folder`
  // (the root when NULL, empty or not one of the user's), waits until the portal has unpacked
  // it, publishes it and follows the map and feature service jobs, reporting progress to the
  // tracker of SetCancelTracker (used by this publish only) and stopping when it says so. With
  // `uploadOnly` VARIANT_TRUE it returns after the upload. The new services' item ids go to the
  // out-parameters given (also after a stop or a time-out, for the services that did not fail).
  // A failed job gives E_LHB_PUBLISH_ERROR_001495, E_LHB_PUBLISH_ERROR_001567 or E_FAIL and its
  // service's item is deleted (the uploaded item too when both jobs failed); a refused publish
  // gives E_FAIL with the portal's message. The job wait ends after the DWORD value
  // PortalPublishJobWaitSeconds under HKEY_CURRENT_USER\Software\QUOR\Plinth\Internet
  // Settings (9000 when not set) with E_FAIL and a text; every wait is a plain sleep.
  virtual HRESULT PublishServiceDefinition(IServerObjectConfiguration* configuration,
                                           VARIANT_BOOL uploadOnly, VARIANT_BOOL overwrite,
                                           LONG reserved, BSTR* outMapItemId,
                                           BSTR* outFeatureItemId, BSTR folder) = 0;
  virtual HRESULT GetItemSharing(BSTR name, BSTR type, ILHBSharingOptions** outOptions) = 0;
  virtual HRESULT ShareServiceItem(BSTR name, BSTR type, ILHBSharingOptions* options) = 0;
  virtual HRESULT ShareItems(BSTR itemIds, ILHBSharingOptions* options) = 0;
  // Writes the item's tiling-service file to `targetPath`.
  virtual HRESULT GetTilingServiceXml(BSTR name, BSTR type, BSTR targetPath) = 0;
  // The signed-in user's groups; a group is view-only only when it is marked so and the user
  // does not own it. Groups without an id or title are left out. E_FAIL for NULL, unbound or an
  // answer whose "groups" are missing or hold a non-object.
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
  // The signed-in user's role (a new BSTR; left as it was when the portal gives none).
  // E_INVALIDARG for NULL, E_FAIL unbound.
  virtual HRESULT GetUserAccountAndRole(BSTR* outRole) = 0;
  // The credits figures of the account for the name/value pairs (pairs without a name are
  // skipped): transaction and monthly credit cost, available credits, "large" and "reportCost"
  // (written only when the portal gives it). S_OK without a request when any pointer is NULL;
  // E_FAIL for a failed request.
  virtual HRESULT GetPublishingCost(IStringList* names, IStringList* values,
                                    double* outTransactionCost, double* outMonthlyCost,
                                    double* outAvailableCredits, VARIANT_BOOL* outLarge,
                                    VARIANT_BOOL* outReportCost) = 0;
  // VARIANT_TRUE when the portal says the service name is already taken, VARIANT_FALSE when it
  // is free. E_INVALIDARG for an empty name or type or NULL; E_FAIL for a failed request.
  virtual HRESULT IsServiceNameAvailable(BSTR name, BSTR type, VARIANT_BOOL* outTaken) = 0;
  virtual HRESULT SetServiceScaleRange(IServerObjectConfiguration* configuration, double minScale,
                                       double maxScale, BSTR layers) = 0;
  virtual HRESULT SetExportTilesSettings(IServerObjectConfiguration* configuration) = 0;
  virtual HRESULT GetServiceScaleRange(IServerObjectConfiguration* configuration,
                                       double* outMinScale, double* outMaxScale) = 0;
  // The id of the first item related to `itemId` as its data, whatever its type (a new BSTR).
  // E_INVALIDARG for an id that is empty, "." or "..", or holds "/", "?" or "#".
  virtual HRESULT FindRelatedServiceDefinition(BSTR itemId, BSTR* outRelatedItemId) = 0;
  virtual HRESULT RefreshHostedService(IServerObjectConfiguration* configuration) = 0;
  // The portal's fonts answer as the request object gives it (a JSON object or array).
  virtual HRESULT GetPortalFonts(IUnknown** outAnswer) = 0;
  virtual HRESULT GetServiceJson(IServerObjectConfiguration* configuration, VARIANT_BOOL flag,
                                 IJsonObject** outService) = 0;
  virtual HRESULT GetInitialCacheSettings(BSTR name, BSTR type, ISVCInitialCache** outSettings) = 0;
  // The portal's self description (a new JSON object; NULL with S_OK when the answer is no
  // object); E_FAIL when unbound or for NULL.
  virtual HRESULT GetPortalSelf(IJsonObject** outSelf) = 0;
  // The portal's federated servers. E_FAIL for NULL or unbound; E_UNEXPECTED for an answer
  // without "servers" or with a non-object in it.
  virtual HRESULT GetFederatedServers(IEnumLHBFederatedServerInfo** outServers) = 0;
  // The user's role and privileges as bits in a VT_I4: bit 0 "account_admin", 1
  // "account_publisher", 2 another or no role; where the portal lists privileges, bits 3 to 30
  // are the known privileges instead. E_FAIL when the user cannot be read.
  virtual HRESULT GetUserPrivileges(VARIANT* outPrivileges) = 0;
  // The user's folders as "title|id" joined by ";" (a new BSTR); S_FALSE when there is none.
  // E_INVALIDARG for NULL or unbound.
  virtual HRESULT GetUserFolders(BSTR* outFolders) = 0;
  // The user's content (a new JSON object): the root, or the folder with the id `folder`.
  // E_INVALIDARG for NULL, unbound, or a folder id that is "." or ".." or holds "/", "?" or "#".
  virtual HRESULT GetUserContent(BSTR folder, IJsonObject** outContent) = 0;
  // Drops the request object and what was cached from the connection; S_OK. The connection
  // calls it before it goes away.
  virtual HRESULT UnbindConnection() = 0;
};
template <>
constexpr const IID& IidOf<ILHBServerObjectAdmin>() {
  return IID_ILHBServerObjectAdmin;
}
