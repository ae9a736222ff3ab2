// The object map: the 88 creatable classes in registration order, with their factories.
#include "frame/ObjectMap.h"

#include "LTVClient/Clsids.h"
#include "connection/ConnectDialog.h"
#include "connection/LTVClientLogger.h"
#include "connection/LTVConnectionCache.h"
#include "connection/LTVServerConnection.h"
#include "connection/LTVServerConnectionFactory.h"
#include "connection/LTVServerConnectionName.h"
#include "connection/LTVServerObjectExtension.h"
#include "connection/LTVServerObjectName.h"
#include "connection/ProxyDialog.h"
#include "connection/SSLDialog.h"
#include "connection/ServiceCatalogProxy.h"
#include "connection/ServiceDescription.h"
#include "connection/ServiceDescriptionArray.h"
#include "frame/ClassFactory.h"
#include "frame/PendingClasses.h"
#include "frame/SingletonClassFactory.h"
#include "model/CachingStatusInfo.h"
#include "model/CachingStatusInfos.h"
#include "model/JobErrorDescription.h"
#include "model/JobErrorDescriptions.h"
#include "model/JobLevelErrorInfo.h"
#include "model/JobStatusInfo.h"
#include "model/JobStatusInfos.h"
#include "model/LHBPortalValues.h"
#include "model/LHBServerObjectConfiguration.h"
#include "model/MeridonCluster.h"
#include "model/MeridonClusterProtocol.h"
#include "model/MeridonDataSpaceItem.h"
#include "model/MeridonDataStoreConfiguration.h"
#include "model/MeridonDefaultServerTypes.h"
#include "model/MeridonIndexingStatus.h"
#include "model/MeridonPortalItemRef.h"
#include "model/MeridonServerConfigStore.h"
#include "model/MeridonServerDirectory.h"
#include "model/MeridonServerHelper.h"
#include "model/MeridonServerLicense.h"
#include "model/MeridonServerLicenseExtension.h"
#include "model/MeridonServerLicenseItem.h"
#include "model/MeridonServerLogSettings.h"
#include "model/MeridonServerMachine.h"
#include "model/MeridonServerMachineStatistics.h"
#include "model/MeridonServerObjectConfiguration.h"
#include "model/MeridonServerObjectConfigurationInfo.h"
#include "model/MeridonServerObjectConfigurationStatus.h"
#include "model/MeridonServerObjectExtensionType.h"
#include "model/MeridonServerObjectType.h"
#include "model/MeridonServicePortalProperties.h"
#include "model/MeridonServiceStatistics.h"
#include "portal/LHBServerObjectAdmin.h"
#include "servicedef/CollectionClasses.h"
#include "servicedef/ConfigurationHelper.h"
#include "servicedef/DataStoreHelper.h"
#include "servicedef/PathEntry.h"
#include "servicedef/SVCConfiguration.h"
#include "servicedef/SVCConfigurationDefinition.h"
#include "servicedef/SVCDatabase.h"
#include "servicedef/SVCDataset.h"
#include "servicedef/SVCExtension.h"
#include "servicedef/SVCInitialCache.h"
#include "servicedef/SVCInitialCacheInfo.h"
#include "servicedef/SVCManifest.h"
#include "servicedef/SVCReplica.h"
#include "servicedef/SVCResource.h"
#include "servicedef/ServiceDefinitionIO.h"
#include "siteadmin/MeridonServerObjectAdmin.h"
#include "siteadmin/UploadItem.h"
#include "siteadmin/Uploader.h"
#include "siteadmin/UploadsClient.h"
#include "vdpadmin/VDPDataSourceConfiguration.h"
#include "vdpadmin/VDPDataSourceMappingInfo.h"
#include "vdpadmin/VDPServerObjectAdmin.h"
#include "vdpadmin/VDPServerObjectConfiguration.h"
#include "vdpadmin/VDPServerObjectConfigurationInfo.h"
#include "vdpadmin/VDPServerObjectConfigurationStatus.h"

namespace ltv {

namespace {

// The factory of a class that is not built yet: answers like a real one, creates nothing.
template <bool kSingleton>
class PlaceholderFactory final
    : public detail::FactoryBase<PlaceholderFactory<kSingleton>, ISingleton> {
  using Base = detail::FactoryBase<PlaceholderFactory<kSingleton>, ISingleton>;
  // The base gets this class as a template argument and can call its members directly, without a
  // virtual call. QueryExtra and the destructor are private, so without this friendship the base
  // could not use them.
  friend Base;

 public:
  // Both the outer object and the requested interface are unnamed because neither changes the
  // answer: a request to aggregate, or one for an unknown interface, gets the same
  // class-not-available code as a plain request. The caller therefore learns that the class is
  // missing, not that its arguments were wrong.
  HRESULT CreateInstance(IUnknown*, REFIID, void** outObject) override {
    // This check has to come first because the next statement writes through the pointer. After
    // it, the caller's variable is cleared before the failure is returned, so a caller that looks
    // at the pointer despite the error finds NULL and not an old value.
    if (!outObject) return E_POINTER;
    *outObject = nullptr;
    // A placeholder is reached only through a row of the table, so the CLSID itself is known; this
    // code reports that no object can be made for it. FindClassRow, in contrast, answers nullptr
    // for a CLSID that has no row at all.
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  // No instance is ever made here, so there is none to let go; the call succeeds however often it
  // is made. The method exists in both variants because the class always derives from ISingleton,
  // even where QueryExtra does not offer that interface.
  HRESULT ReleaseThreadInstance() override { return S_OK; }

 private:
  // Private, so a placeholder cannot be a local variable or be deleted by outside code. It has to
  // be created with new, as the two factory functions below do, and its end is left to the base
  // class.
  ~PlaceholderFactory() override = default;
  // Answers for the one interface this class may offer beyond those of its base. A false result
  // leaves outObject untouched, so the caller must not read it then. On true the pointer is set,
  // but no reference is added in this method.
  bool QueryExtra(REFIID iid, void** outObject) {
    // The singleton interface is offered only by the variant for singleton classes.
    // PlaceholderFactory<false> asked for IID_ISingleton stops at the first test and returns
    // false, although the cast below would compile; PlaceholderFactory<true> passes both tests for
    // that IID and fails the second one for any other.
    if (!kSingleton || iid != IID_ISingleton) return false;
    *outObject = static_cast<ISingleton*>(this);
    // The explicit cast before this return matters because a void pointer loses its type: the
    // caller will use the address as an ISingleton, so it must be the address of that base and not
    // of the whole object.
    return true;
  }
};

// Makes the factory for an ordinary class T. The table stores the address of each instantiation,
// so every one needs the same signature without parameters, and T can be chosen only at compile
// time. Each call creates a new factory object and hands it out as a raw pointer.
template <class T>
IClassFactory* PlainFactory() {
  // The choice is made by the compiler, and in a template the branch not taken is not
  // instantiated. ClassFactory<T> is therefore never built for a pending class, which a normal if
  // would require. When a class stops being pending, its row needs no change, because this test
  // then picks the real factory.
  if constexpr (kIsPending<T>) {
    // The argument false keeps ISingleton hidden, so a pending ordinary class does not pass for a
    // singleton when its factory is queried.
    return new PlaceholderFactory<false>();
  } else {
    // Plain new reports a lack of memory by an exception and not by a null pointer, so callers
    // have no null result to test but must let the exception reach a handler before it crosses the
    // library's C exports.
    return new ClassFactory<T>();
  }
}

// The counterpart of PlainFactory for rows whose singleton flag is true. Nothing ties the flag to
// the function by type, so a row that sets the flag but names PlainFactory would still compile and
// describe the class differently from the factory it gets.
template <class T>
IClassFactory* SingletonFactory() {
  // As in PlainFactory, the unused branch is dropped at compile time, so SingletonClassFactory<T>
  // is instantiated only for a class that is no longer pending.
  if constexpr (kIsPending<T>) {
    // The argument true makes the placeholder answer a query for ISingleton, so a pending
    // singleton class can already be recognised as one, although creating it still fails.
    return new PlaceholderFactory<true>();
  } else {
    // Each call makes another factory object. A caller that wants one factory per class has to
    // keep the pointer, as BuildObjectMap does by storing it in the map entry.
    return new SingletonClassFactory<T>();
  }
}

// The help file of classes that have an error source but no help: two double quotes.
constexpr const OLECHAR* kEmptyHelpFile = u"\"\"";

// One row per class: CLSID, class name, singleton flag, error source, help file and the function
// that makes the factory. CLSID, name and template argument must name the same class, since
// nothing checks them against each other. The flag is true exactly where SingletonFactory is used:
// LTVServerConnectionFactory, LTVClientLogger and DataStoreHelper. Source and help file are either
// both given or both null, and the given texts carry their own double quotes. The rows hold only
// function addresses, so no factory exists until createFactory is called. Row order is the order
// of the map, so moving a row changes it.
const ClassRow kRows[] = {
    {&CLSID_LTVServerConnectionName, u"LTVServerConnectionName", false, nullptr, nullptr, &PlainFactory<LTVServerConnectionName>},
    {&CLSID_LTVServerConnection, u"LTVServerConnection", false, u"\"quorOrbClient.LTVServerConnection\"", kEmptyHelpFile, &PlainFactory<LTVServerConnection>},
    {&CLSID_LTVServerConnectionFactory, u"LTVServerConnectionFactory", true, u"\"quor.LTVServerConnectionFactory\"", u"\"OrbClient.hlp\"", &SingletonFactory<LTVServerConnectionFactory>},
    {&CLSID_LTVConnectionCache, u"LTVConnectionCache", false, nullptr, nullptr, &PlainFactory<LTVConnectionCache>},
    {&CLSID_LTVServerObjectName, u"LTVServerObjectName", false, nullptr, nullptr, &PlainFactory<LTVServerObjectName>},
    {&CLSID_ServiceCatalogProxy, u"ServiceCatalogProxy", false, u"\"quorOrbClient.ServiceCatalogProxy\"", u"\"WebServices.hlp\"", &PlainFactory<ServiceCatalogProxy>},
    {&CLSID_ServiceDescription, u"ServiceDescription", false, nullptr, nullptr, &PlainFactory<ServiceDescription>},
    {&CLSID_ServiceDescriptionArray, u"ServiceDescriptionArray", false, nullptr, nullptr, &PlainFactory<ServiceDescriptionArray>},
    {&CLSID_LTVEnumServerObjectExtension, u"LTVEnumServerObjectExtension", false, nullptr, nullptr, &PlainFactory<LTVEnumServerObjectExtension>},
    {&CLSID_LTVServerObjectExtension, u"LTVServerObjectExtension", false, nullptr, nullptr, &PlainFactory<LTVServerObjectExtension>},
    {&CLSID_ProxyDialog, u"ProxyDialog", false, nullptr, nullptr, &PlainFactory<ProxyDialog>},
    {&CLSID_SSLDialog, u"SSLDialog", false, nullptr, nullptr, &PlainFactory<SSLDialog>},
    {&CLSID_ConnectDialog, u"ConnectDialog", false, nullptr, nullptr, &PlainFactory<ConnectDialog>},
    {&CLSID_CachingStatusInfo, u"CachingStatusInfo", false, u"\"quorOrbClient.CachingStatusInfo\"", kEmptyHelpFile, &PlainFactory<CachingStatusInfo>},
    {&CLSID_CachingStatusInfos, u"CachingStatusInfos", false, u"\"quorOrbClient.CachingStatusInfos\"", kEmptyHelpFile, &PlainFactory<CachingStatusInfos>},
    {&CLSID_JobLevelErrorInfo, u"JobLevelErrorInfo", false, u"\"quorOrbClient.JobLevelErrorInfo\"", kEmptyHelpFile, &PlainFactory<JobLevelErrorInfo>},
    {&CLSID_JobStatusInfo, u"JobStatusInfo", false, u"\"quorOrbClient.JobStatusInfo\"", kEmptyHelpFile, &PlainFactory<JobStatusInfo>},
    {&CLSID_JobStatusInfos, u"JobStatusInfos", false, u"\"quorOrbClient.JobStatusInfos\"", kEmptyHelpFile, &PlainFactory<JobStatusInfos>},
    {&CLSID_JobErrorDescription, u"JobErrorDescription", false, u"\"quorOrbClient.JobErrorDescription\"", kEmptyHelpFile, &PlainFactory<JobErrorDescription>},
    {&CLSID_JobErrorDescriptions, u"JobErrorDescriptions", false, u"\"quorOrbClient.JobErrorDescriptions\"", kEmptyHelpFile, &PlainFactory<JobErrorDescriptions>},
    {&CLSID_UploadItem, u"UploadItem", false, u"\"quorOrbClient.UploadItem\"", kEmptyHelpFile, &PlainFactory<UploadItem>},
    {&CLSID_Uploader, u"Uploader", false, u"\"quorOrbClient.Uploader\"", kEmptyHelpFile, &PlainFactory<Uploader>},
    {&CLSID_UploadsClient, u"UploadsClient", false, u"\"quorOrbClient.UploadsClient\"", kEmptyHelpFile, &PlainFactory<UploadsClient>},
    {&CLSID_LTVClientLogger, u"LTVClientLogger", true, nullptr, nullptr, &SingletonFactory<LTVClientLogger>},
    {&CLSID_DataStoreHelper, u"DataStoreHelper", true, nullptr, nullptr, &SingletonFactory<DataStoreHelper>},
    {&CLSID_MeridonServerObjectAdmin, u"MeridonServerObjectAdmin", false, u"\"quorOrbClient.MeridonServerObjectAdmin\"", kEmptyHelpFile, &PlainFactory<MeridonServerObjectAdmin>},
    {&CLSID_MeridonClusterProtocol, u"MeridonClusterProtocol", false, u"\"quorOrbClient.MeridonClusterProtocol\"", kEmptyHelpFile, &PlainFactory<MeridonClusterProtocol>},
    {&CLSID_MeridonCluster, u"MeridonCluster", false, u"\"quorOrbClient.MeridonCluster\"", kEmptyHelpFile, &PlainFactory<MeridonCluster>},
    {&CLSID_MeridonDataSpaceItem, u"MeridonDataSpaceItem", false, u"\"quorOrbClient.MeridonDataSpaceItem\"", kEmptyHelpFile, &PlainFactory<MeridonDataSpaceItem>},
    {&CLSID_MeridonServerObjectConfiguration, u"MeridonServerObjectConfiguration", false, nullptr, nullptr, &PlainFactory<MeridonServerObjectConfiguration>},
    {&CLSID_MeridonServerObjectConfigurationInfo, u"MeridonServerObjectConfigurationInfo", false, u"\"quorOrbClient.MeridonServerObjectConfigurationInfo\"", kEmptyHelpFile, &PlainFactory<MeridonServerObjectConfigurationInfo>},
    {&CLSID_MeridonServerObjectConfigurationStatus, u"MeridonServerObjectConfigurationStatus", false, u"\"quorOrbClient.MeridonServerObjectConfigurationStatus\"", kEmptyHelpFile, &PlainFactory<MeridonServerObjectConfigurationStatus>},
    {&CLSID_MeridonServerObjectType, u"MeridonServerObjectType", false, nullptr, nullptr, &PlainFactory<MeridonServerObjectType>},
    {&CLSID_MeridonServerObjectExtensionType, u"MeridonServerObjectExtensionType", false, nullptr, nullptr, &PlainFactory<MeridonServerObjectExtensionType>},
    {&CLSID_MeridonDefaultServerTypes, u"MeridonDefaultServerTypes", false, nullptr, nullptr, &PlainFactory<MeridonDefaultServerTypes>},
    {&CLSID_MeridonServerDirectory, u"MeridonServerDirectory", false, u"\"quorOrbClient.MeridonServerDirectory\"", kEmptyHelpFile, &PlainFactory<MeridonServerDirectory>},
    {&CLSID_MeridonServerMachine, u"MeridonServerMachine", false, u"\"quorOrbClient.MeridonServerMachine\"", kEmptyHelpFile, &PlainFactory<MeridonServerMachine>},
    {&CLSID_MeridonServerConfigStore, u"MeridonServerConfigStore", false, u"\"quorOrbClient.MeridonServerConfigStore\"", kEmptyHelpFile, &PlainFactory<MeridonServerConfigStore>},
    {&CLSID_MeridonServerLogSettings, u"MeridonServerLogSettings", false, u"\"quorOrbClient.MeridonServerLogSettings\"", kEmptyHelpFile, &PlainFactory<MeridonServerLogSettings>},
    {&CLSID_MeridonServerMachineStatistics, u"MeridonServerMachineStatistics", false, u"\"quorOrbClient.MeridonServerMachineStatistics\"", kEmptyHelpFile, &PlainFactory<MeridonServerMachineStatistics>},
    {&CLSID_MeridonServiceStatistics, u"MeridonServiceStatistics", false, u"\"quorOrbClient.MeridonServiceStatistics\"", kEmptyHelpFile, &PlainFactory<MeridonServiceStatistics>},
    {&CLSID_MeridonServerLicense, u"MeridonServerLicense", false, u"\"quorOrbClient.MeridonServerLicense\"", kEmptyHelpFile, &PlainFactory<MeridonServerLicense>},
    {&CLSID_MeridonServerLicenseExtension, u"MeridonServerLicenseExtension", false, u"\"quorOrbClient.MeridonServerLicenseExtension\"", kEmptyHelpFile, &PlainFactory<MeridonServerLicenseExtension>},
    {&CLSID_MeridonServerLicenseItem, u"MeridonServerLicenseItem", false, u"\"quorOrbClient.MeridonServerLicenseItem\"", kEmptyHelpFile, &PlainFactory<MeridonServerLicenseItem>},
    {&CLSID_MeridonIndexingStatus, u"MeridonIndexingStatus", false, u"\"quorOrbClient.MeridonIndexingStatus\"", kEmptyHelpFile, &PlainFactory<MeridonIndexingStatus>},
    {&CLSID_MeridonServerHelper, u"MeridonServerHelper", false, nullptr, nullptr, &PlainFactory<MeridonServerHelper>},
    {&CLSID_MeridonDataStoreConfiguration, u"MeridonDataStoreConfiguration", false, nullptr, nullptr, &PlainFactory<MeridonDataStoreConfiguration>},
    {&CLSID_MeridonServicePortalProperties, u"MeridonServicePortalProperties", false, u"\"quorOrbClient.MeridonServicePortalProperties\"", kEmptyHelpFile, &PlainFactory<MeridonServicePortalProperties>},
    {&CLSID_MeridonPortalItemRef, u"MeridonPortalItemRef", false, u"\"quorOrbClient.MeridonPortalItemRef\"", kEmptyHelpFile, &PlainFactory<MeridonPortalItemRef>},
    {&CLSID_MeridonPortalItemRefs, u"MeridonPortalItemRefs", false, nullptr, nullptr, &PlainFactory<MeridonPortalItemRefs>},
    {&CLSID_VDPServerObjectAdmin, u"VDPServerObjectAdmin", false, u"\"quorOrbClient.VDPServerObjectAdmin\"", kEmptyHelpFile, &PlainFactory<VDPServerObjectAdmin>},
    {&CLSID_VDPServerObjectConfiguration, u"VDPServerObjectConfiguration", false, nullptr, nullptr, &PlainFactory<VDPServerObjectConfiguration>},
    {&CLSID_VDPServerObjectConfigurationInfo, u"VDPServerObjectConfigurationInfo", false, u"\"quorOrbClient.VDPServerObjectConfigurationInfo\"", kEmptyHelpFile, &PlainFactory<VDPServerObjectConfigurationInfo>},
    {&CLSID_VDPServerObjectConfigurationStatus, u"VDPServerObjectConfigurationStatus", false, u"\"quorOrbClient.VDPServerObjectConfigurationStatus\"", kEmptyHelpFile, &PlainFactory<VDPServerObjectConfigurationStatus>},
    {&CLSID_VDPDataSourceMappingInfo, u"VDPDataSourceMappingInfo", false, nullptr, nullptr, &PlainFactory<VDPDataSourceMappingInfo>},
    {&CLSID_VDPDataSourceConfiguration, u"VDPDataSourceConfiguration", false, nullptr, nullptr, &PlainFactory<VDPDataSourceConfiguration>},
    {&CLSID_LHBServerObjectAdmin, u"LHBServerObjectAdmin", false, u"\"quorOrbClient.LHBServerObjectAdmin\"", kEmptyHelpFile, &PlainFactory<LHBServerObjectAdmin>},
    {&CLSID_LHBServerObjectConfiguration, u"LHBServerObjectConfiguration", false, nullptr, nullptr, &PlainFactory<LHBServerObjectConfiguration>},
    {&CLSID_LHBServerObjectConfigurationInfo, u"LHBServerObjectConfigurationInfo", false, u"\"quorOrbClient.LHBServerObjectConfigurationInfo\"", kEmptyHelpFile, &PlainFactory<LHBServerObjectConfigurationInfo>},
    {&CLSID_LHBServerObjectConfigurationStatus, u"LHBServerObjectConfigurationStatus", false, u"\"quorOrbClient.LHBServerObjectConfigurationStatus\"", kEmptyHelpFile, &PlainFactory<LHBServerObjectConfigurationStatus>},
    {&CLSID_LHBSharingOptions, u"LHBSharingOptions", false, u"\"quorOrbClient.LHBSharingOptions\"", kEmptyHelpFile, &PlainFactory<LHBSharingOptions>},
    {&CLSID_LHBGroupInfo, u"LHBGroupInfo", false, u"\"quorOrbClient.LHBGroupInfo\"", kEmptyHelpFile, &PlainFactory<LHBGroupInfo>},
    {&CLSID_LHBFederatedServerInfo, u"LHBFederatedServerInfo", false, u"\"quorOrbClient.LHBFederatedServerInfo\"", kEmptyHelpFile, &PlainFactory<LHBFederatedServerInfo>},
    {&CLSID_LHBPortalHelperServerInfo, u"LHBPortalHelperServerInfo", false, u"\"quorOrbClient.LHBPortalHelperServerInfo\"", kEmptyHelpFile, &PlainFactory<LHBPortalHelperServerInfo>},
    {&CLSID_LHBPortalHelperServiceInfo, u"LHBPortalHelperServiceInfo", false, u"\"quorOrbClient.LHBPortalHelperServiceInfo\"", kEmptyHelpFile, &PlainFactory<LHBPortalHelperServiceInfo>},
    {&CLSID_ConfigurationHelper, u"ConfigurationHelper", false, u"\"quorOrbClient.ConfigurationHelper\"", kEmptyHelpFile, &PlainFactory<ConfigurationHelper>},
    {&CLSID_SVCConfiguration, u"SVCConfiguration", false, nullptr, nullptr, &PlainFactory<SVCConfiguration>},
    {&CLSID_SVCConfigurationDefinition, u"SVCConfigurationDefinition", false, nullptr, nullptr, &PlainFactory<SVCConfigurationDefinition>},
    {&CLSID_SVCDatabase, u"SVCDatabase", false, nullptr, nullptr, &PlainFactory<SVCDatabase>},
    {&CLSID_SVCDataset, u"SVCDataset", false, nullptr, nullptr, &PlainFactory<SVCDataset>},
    {&CLSID_SVCFolder, u"SVCFolder", false, nullptr, nullptr, &PlainFactory<SVCFolder>},
    {&CLSID_SVCFile, u"SVCFile", false, nullptr, nullptr, &PlainFactory<SVCFile>},
    {&CLSID_SVCFolders, u"SVCFolders", false, nullptr, nullptr, &PlainFactory<SVCFolders>},
    {&CLSID_SVCFiles, u"SVCFiles", false, nullptr, nullptr, &PlainFactory<SVCFiles>},
    {&CLSID_SVCExtension, u"SVCExtension", false, nullptr, nullptr, &PlainFactory<SVCExtension>},
    {&CLSID_SVCManifest, u"SVCManifest", false, nullptr, nullptr, &PlainFactory<SVCManifest>},
    {&CLSID_SVCReplica, u"SVCReplica", false, nullptr, nullptr, &PlainFactory<SVCReplica>},
    {&CLSID_SVCResource, u"SVCResource", false, nullptr, nullptr, &PlainFactory<SVCResource>},
    {&CLSID_SVCConfigurations, u"SVCConfigurations", false, nullptr, nullptr, &PlainFactory<SVCConfigurations>},
    {&CLSID_SVCDatabases, u"SVCDatabases", false, nullptr, nullptr, &PlainFactory<SVCDatabases>},
    {&CLSID_SVCDatasets, u"SVCDatasets", false, nullptr, nullptr, &PlainFactory<SVCDatasets>},
    {&CLSID_SVCExtensions, u"SVCExtensions", false, nullptr, nullptr, &PlainFactory<SVCExtensions>},
    {&CLSID_SVCReplicas, u"SVCReplicas", false, nullptr, nullptr, &PlainFactory<SVCReplicas>},
    {&CLSID_SVCResources, u"SVCResources", false, nullptr, nullptr, &PlainFactory<SVCResources>},
    {&CLSID_SVCInitialCacheInfo, u"SVCInitialCacheInfo", false, nullptr, nullptr, &PlainFactory<SVCInitialCacheInfo>},
    {&CLSID_SVCInitialCacheInfos, u"SVCInitialCacheInfos", false, nullptr, nullptr, &PlainFactory<SVCInitialCacheInfos>},
    {&CLSID_SVCInitialCache, u"SVCInitialCache", false, nullptr, nullptr, &PlainFactory<SVCInitialCache>},
    {&CLSID_ServiceDefinitionIO, u"ServiceDefinitionIO", false, u"\"quorOrbClient.ServiceDefinitionIO\"", kEmptyHelpFile, &PlainFactory<ServiceDefinitionIO>},
};

}  // namespace

// A view of the static table, not a copy: it owns nothing and stays valid while the library is
// loaded. It also covers pending classes, and unlike the map it has no closing blank entry, so it
// holds 88 rows where the map holds 89 entries.
std::span<const ClassRow> ClassRows() { return kRows; }

// Gives the row for a CLSID, or nullptr when the table has none, which callers must test. The
// pointer leads into the static table, so it is never freed. The row also holds the error source
// and help file, which BuildObjectMap does not copy into its entries.
const ClassRow* FindClassRow(REFCLSID clsid) {
  // The loop variable must stay a reference. With a copy, the address returned below would be that
  // of a local variable that is gone once the function returns.
  for (const ClassRow& row : kRows) {
    // Both sides are compared as values, so a caller may pass its own copy of a CLSID. The search
    // runs from the top and stops at the first match; a second row with the same CLSID would never
    // be found here, though BuildObjectMap would still add it.
    if (*row.clsid == clsid) return &row;
  }
  // Reached only after all rows have been compared, so an unknown CLSID costs a full pass over the
  // table.
  return nullptr;
}

// Turns the table into a map with live factories, in row order. Every call runs createFactory for
// each row again, so two calls give two separate sets of 88 factories; a caller should build the
// map once and keep it.
std::vector<ObjectMapEntry> BuildObjectMap() {
  std::vector<ObjectMapEntry> map;
  // Room for every row and the closing entry: 88 + 1 = 89. The vector then does not have to grow
  // and move its entries during the loop. A new row is counted automatically.
  map.reserve(std::size(kRows) + 1);
  for (const ClassRow& row : kRows) {
    ObjectMapEntry entry;
    // Only the pointer is taken, so the entry refers to the same CLSID constant as the row, which
    // has to outlive the map.
    entry.clsid = row.clsid;
    entry.className = row.className;
    // The entry keeps the flag as a number, 1 for a singleton class and 0 for any other.
    entry.singleton = row.singleton ? 1 : 0;
    // The function stored in the row decides here between a real factory and a placeholder. A
    // pending class therefore gets an entry too, and its absence shows only when CreateInstance is
    // called.
    entry.factory = row.createFactory();
    map.push_back(entry);
  }
  // A default-valued entry closes the map after the last row. It stands for no class, so code that
  // walks the vector by its size must leave out the last element: with 88 rows the classes are at
  // 0 to 87 and this entry at 88.
  map.push_back(ObjectMapEntry{});
  return map;
}

}  // namespace ltv
