// IMeridonServerObjectAdmin: the site's own administration operations (clusters, data items,
// machines, configuration store, logs, security).
#pragma once

#include "LTVClient/admin/IRESTServerObjectAdmin.h"

// Declares the abstract COM interface for administering a site: its clusters and machines, data
// items, services, logs, configuration store and security. It extends IRESTServerObjectAdmin, so
// one pointer serves both sets of calls. Methods return an HRESULT and deliver results through
// out-pointers, with lists of clusters, data items or machines as enumerators. Settings objects
// come from a Get method and go back through the matching Edit or Update method. The types are
// passed by pointer, so forward declarations suffice, and code that calls into them needs their
// own headers.
struct IEnumBSTR;
struct IEnumMeridonCluster;
struct IEnumMeridonDataSpaceItem;
struct IEnumServerObjectExtensionType;
struct IJsonObject;
struct IMeridonCluster;
struct IMeridonClusterProtocol;
struct IMeridonDataSpaceItem;
struct IMeridonDataStoreConfiguration;
struct IMeridonIndexingStatus;
struct IMeridonServerConfigStore;
struct IMeridonServerLogSettings;
struct IMeridonServiceStatistics;
struct IServerObjectConfiguration;
struct IServerObjectConfigurationStatus;
struct ISVCInitialCache;
struct ISVCManifest;

// Identifies this exact method layout to QueryInterface, so a changed layout needs a new IID, or
// separately built callers would accept an object whose methods sit elsewhere.
inline constexpr IID IID_IMeridonServerObjectAdmin = {
    0x2E0AAB50, 0x42F9, 0x4893, {0xAF, 0xF1, 0x1E, 0xAB, 0xF1, 0x4F, 0xF4, 0x05}};
// Declaration order fixes the vtable slots, which follow those of IRESTServerObjectAdmin.
// Inserting, removing or reordering a method here makes already built callers jump to the wrong
// function.
struct IMeridonServerObjectAdmin : IRESTServerObjectAdmin {
  using BaseInterface = IRESTServerObjectAdmin;
  // Loop on the enumerator while Next returns exactly S_OK: the end is S_FALSE, which has the
  // value 1 and passes SUCCEEDED, but comes with a NULL element. Each element carries a reference
  // that the caller must release.
  virtual HRESULT GetClusters(IEnumMeridonCluster** outClusters) = 0;
  // The cluster of that name (letter case ignored); S_OK and NULL when there is none.
  virtual HRESULT GetCluster(BSTR name, IMeridonCluster** outCluster) = 0;
  virtual HRESULT EditClusterProtocol(BSTR cluster, IMeridonClusterProtocol* protocol) = 0;
  // A new, unregistered cluster with a protocol object; nothing is sent.
  virtual HRESULT CreateCluster(IMeridonCluster** outCluster) = 0;
  // Takes a whole cluster object, such as the unregistered one from CreateCluster, whereas
  // deleting, starting and stopping need just the name.
  virtual HRESULT AddCluster(IMeridonCluster* cluster) = 0;
  virtual HRESULT DeleteCluster(BSTR cluster) = 0;
  // Has no machine list of its own, so the cluster object is the sole input; AddMachinesToCluster
  // takes a cluster name and an explicit list instead.
  virtual HRESULT AddClusterMachines(IMeridonCluster* cluster) = 0;
  virtual HRESULT StartCluster(BSTR cluster) = 0;
  virtual HRESULT StopCluster(BSTR cluster) = 0;
  virtual HRESULT FindDataItemsByParent(BSTR parentPath, IEnumMeridonDataSpaceItem** outItems) = 0;
  virtual HRESULT FindDataItemsByParentAndType(BSTR parentPath, LONG itemType,
                                               IEnumMeridonDataSpaceItem** outItems) = 0;
  virtual HRESULT FindDataItemsByAncestor(BSTR ancestorPath,
                                          IEnumMeridonDataSpaceItem** outItems) = 0;
  virtual HRESULT FindDataItemsByAncestorAndType(BSTR ancestorPath, LONG itemType,
                                                 IEnumMeridonDataSpaceItem** outItems) = 0;
  virtual HRESULT FindDataItemById(BSTR id, IMeridonDataSpaceItem** outItem) = 0;
  virtual HRESULT GetDataItem(BSTR path, IMeridonDataSpaceItem** outItem) = 0;
  virtual HRESULT RegisterDataItem(IMeridonDataSpaceItem* item) = 0;
  virtual HRESULT UnregisterDataItem(BSTR path) = 0;
  virtual HRESULT ComputeTotalRefCount(BSTR path, LONG* outCount) = 0;
  virtual HRESULT GetServiceStatistics(BSTR name, BSTR type,
                                       IMeridonServiceStatistics** outStatistics) = 0;
  virtual HRESULT ClearRestCache() = 0;
  virtual HRESULT GetConfigStore(IMeridonServerConfigStore** outStore) = 0;
  virtual HRESULT EditConfigStore(IMeridonServerConfigStore* store) = 0;
  virtual HRESULT StartMachine(BSTR machine) = 0;
  virtual HRESULT StopMachine(BSTR machine) = 0;
  virtual HRESULT AddMachinesToCluster(BSTR cluster, IEnumBSTR* machines) = 0;
  virtual HRESULT RemoveMachinesFromCluster(BSTR cluster, IEnumBSTR* machines) = 0;
  virtual HRESULT GetAvailableMachines(IEnumBSTR** outMachines) = 0;
  // VARIANT_TRUE is -1, not 1, so test the answer against VARIANT_FALSE.
  virtual HRESULT GetMachineStatus(BSTR machine, VARIANT_BOOL* outStarted) = 0;
  virtual HRESULT GetLogSettings(IMeridonServerLogSettings** outSettings) = 0;
  virtual HRESULT EditLogSettings(IMeridonServerLogSettings* settings) = 0;
  virtual HRESULT GetIndexingStatus(BSTR name, BSTR type, IMeridonIndexingStatus** outStatus) = 0;
  virtual HRESULT RegisterFolders(BSTR name, BSTR type, IEnumBSTR* folders) = 0;
  virtual HRESULT GetRegisteredFolders(BSTR name, BSTR type, IEnumBSTR** outFolders) = 0;
  virtual HRESULT RenameService(BSTR name, BSTR type, BSTR newName) = 0;
  // The verdict arrives in outValid, apart from the HRESULT, so check both. A returned message is
  // a BSTR that the caller frees with SysFreeString.
  virtual HRESULT ValidateDataItem(IMeridonDataSpaceItem* item, VARIANT_BOOL* outValid,
                                   BSTR* outMessage) = 0;
  virtual HRESULT ValidateAllDataItems(VARIANT_BOOL* outValid, BSTR* outMessage) = 0;
  // Hands out the general enumerator type; IEnumCustomServerObjectExtensionType is a separate
  // interface, and neither pointer may be cast to the other.
  virtual HRESULT GetCustomExtensionTypes(IEnumServerObjectExtensionType** outTypes) = 0;
  // Getters of the manifest hand out the held child objects themselves, so changing such a child
  // changes this manifest too.
  virtual HRESULT GetServiceManifest(BSTR name, BSTR type, ISVCManifest** outManifest) = 0;
  virtual HRESULT GetInitialCacheSettings(BSTR name, BSTR type, ISVCInitialCache** outSettings) = 0;
  virtual HRESULT GetDataStoreConfiguration(IMeridonDataStoreConfiguration** outConfiguration) = 0;
  virtual HRESULT UpdateDataStoreConfiguration(IMeridonDataStoreConfiguration* configuration) = 0;
  // The service's status, asked of the site even when a cached answer is held.
  virtual HRESULT GetServiceStatus(BSTR name, BSTR type,
                                   IServerObjectConfigurationStatus** outStatus) = 0;
  virtual HRESULT GetImageServicePath(BSTR name, BSTR* outServiceUrl, BSTR* outPath) = 0;
  virtual HRESULT GetUserPrivilege(BSTR user, LONG* outPrivilege) = 0;
  virtual HRESULT ServiceExists(BSTR name, BSTR type, VARIANT_BOOL* outExists) = 0;
  virtual HRESULT GetServiceManifestJson(BSTR name, BSTR type, IJsonObject** outManifest) = 0;
  virtual HRESULT ClearServiceRestCache(BSTR name, BSTR type) = 0;
  // IPropertySet is not forward declared above; its name comes in through the included base
  // header.
  virtual HRESULT GetDataItemWithOptions(BSTR path, IPropertySet* options,
                                         IMeridonDataSpaceItem** outItem) = 0;
  // The site's security configuration ("security/config/", asked with a POST), a new JSON
  // object.
  virtual HRESULT GetSecurityConfig(IJsonObject** outConfig) = 0;
  virtual HRESULT EditDataItem(BSTR name, IMeridonDataSpaceItem* item) = 0;
  virtual HRESULT CanCreateService(BSTR folder, BSTR type,
                                   IServerObjectConfiguration* configuration, IJsonObject* options,
                                   VARIANT_BOOL* outCan, BSTR* outReason) = 0;
};
// Lets templates find the IID from the interface type alone. The returned reference stays valid
// because the inline constant has static storage.
template <>
constexpr const IID& IidOf<IMeridonServerObjectAdmin>() {
  return IID_IMeridonServerObjectAdmin;
}
