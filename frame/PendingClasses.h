// The classes of the object map that are not built yet: each is served by the placeholder
// factory, whose CreateInstance answers CLASS_E_CLASSNOTAVAILABLE. A class that lands takes
// its line out of this list and its header goes into ObjectMap.cpp.
#pragma once

namespace ltv {

template <int N>
struct PendingClass {};
template <class T>
inline constexpr bool kIsPending = false;
template <int N>
inline constexpr bool kIsPending<PendingClass<N>> = true;

using LTVServerConnectionName = PendingClass<1>;
using LTVServerObjectName = PendingClass<5>;
using ServiceCatalogProxy = PendingClass<6>;
using ServiceDescription = PendingClass<7>;
using ServiceDescriptionArray = PendingClass<8>;
using LTVEnumServerObjectExtension = PendingClass<9>;
using LTVServerObjectExtension = PendingClass<10>;
using CachingStatusInfo = PendingClass<14>;
using CachingStatusInfos = PendingClass<15>;
using JobLevelErrorInfo = PendingClass<16>;
using JobStatusInfo = PendingClass<17>;
using JobStatusInfos = PendingClass<18>;
using JobErrorDescription = PendingClass<19>;
using JobErrorDescriptions = PendingClass<20>;
using UploadItem = PendingClass<21>;
using Uploader = PendingClass<22>;
using UploadsClient = PendingClass<23>;
using DataStoreHelper = PendingClass<25>;
using MeridonClusterProtocol = PendingClass<27>;
using MeridonCluster = PendingClass<28>;
using MeridonDataSpaceItem = PendingClass<29>;
using MeridonServerDirectory = PendingClass<36>;
using MeridonServerMachine = PendingClass<37>;
using MeridonServerConfigStore = PendingClass<38>;
using MeridonServerLogSettings = PendingClass<39>;
using MeridonServerMachineStatistics = PendingClass<40>;
using MeridonServiceStatistics = PendingClass<41>;
using MeridonServerLicense = PendingClass<42>;
using MeridonServerLicenseExtension = PendingClass<43>;
using MeridonServerLicenseItem = PendingClass<44>;
using MeridonIndexingStatus = PendingClass<45>;
using MeridonServerHelper = PendingClass<46>;
using MeridonDataStoreConfiguration = PendingClass<47>;
using MeridonServicePortalProperties = PendingClass<48>;
using MeridonPortalItemRef = PendingClass<49>;
using MeridonPortalItemRefs = PendingClass<50>;
using VDPServerObjectConfiguration = PendingClass<52>;
using VDPServerObjectConfigurationInfo = PendingClass<53>;
using VDPServerObjectConfigurationStatus = PendingClass<54>;
using VDPDataSourceMappingInfo = PendingClass<55>;
using VDPDataSourceConfiguration = PendingClass<56>;
using LHBServerObjectConfiguration = PendingClass<58>;
using LHBServerObjectConfigurationInfo = PendingClass<59>;
using LHBServerObjectConfigurationStatus = PendingClass<60>;
using LHBSharingOptions = PendingClass<61>;
using LHBGroupInfo = PendingClass<62>;
using LHBFederatedServerInfo = PendingClass<63>;
using LHBPortalHelperServerInfo = PendingClass<64>;
using LHBPortalHelperServiceInfo = PendingClass<65>;
using ConfigurationHelper = PendingClass<66>;
using SVCConfiguration = PendingClass<67>;
using SVCConfigurationDefinition = PendingClass<68>;
using SVCDatabase = PendingClass<69>;
using SVCDataset = PendingClass<70>;
using SVCFolder = PendingClass<71>;
using SVCFile = PendingClass<72>;
using SVCFolders = PendingClass<73>;
using SVCFiles = PendingClass<74>;
using SVCExtension = PendingClass<75>;
using SVCManifest = PendingClass<76>;
using SVCReplica = PendingClass<77>;
using SVCResource = PendingClass<78>;
using SVCConfigurations = PendingClass<79>;
using SVCDatabases = PendingClass<80>;
using SVCDatasets = PendingClass<81>;
using SVCExtensions = PendingClass<82>;
using SVCReplicas = PendingClass<83>;
using SVCResources = PendingClass<84>;
using SVCInitialCacheInfo = PendingClass<85>;
using SVCInitialCacheInfos = PendingClass<86>;
using SVCInitialCache = PendingClass<87>;
using ServiceDefinitionIO = PendingClass<88>;

}  // namespace ltv
