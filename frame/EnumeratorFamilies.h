// The library's enumerator classes: which template serves which enumerator interface.
#pragma once

#include "LTVClient/connection/IEnumLTVServerConnectionName.h"
#include "LTVClient/model/IEnumServerDirectory.h"
#include "LTVClient/model/IEnumServerMachine.h"
#include "LTVClient/model/IEnumServerObjectConfiguration.h"
#include "LTVClient/model/IEnumServerObjectConfigurationInfo.h"
#include "LTVClient/model/IEnumServerObjectExtensionType.h"
#include "LTVClient/model/IEnumServerObjectType.h"
#include "LTVClient/portal/IEnumLHBFederatedServerInfo.h"
#include "LTVClient/portal/IEnumLHBGroupInfo.h"
#include "LTVClient/portal/ILHBEnumPortalHelperServerInfo.h"
#include "LTVClient/portal/ILHBEnumPortalHelperServiceInfo.h"
#include "LTVClient/siteadmin/IEnumCustomServerObjectExtensionType.h"
#include "LTVClient/siteadmin/IEnumMeridonCluster.h"
#include "LTVClient/siteadmin/IEnumMeridonDataSpaceItem.h"
#include "LTVClient/siteadmin/IEnumMeridonServerLicenseItem.h"
#include "LTVClient/siteadmin/IEnumUploadItem.h"
#include "LTVClient/vdpadmin/IEnumVDPDataSourceMappingInfo.h"
#include "frame/AtlObject.h"
#include "frame/CEnumImpl.h"
#include "frame/SimpleEnumerator.h"

namespace ltv {

// Built complete from a HeapArray of element pointers (MakeObject).
using EnumPortalHelperServiceInfo =
    SimpleEnumerator<ILHBEnumPortalHelperServiceInfo, ILHBPortalHelperServiceInfo,
                     &IID_ILHBEnumPortalHelperServiceInfo>;
using EnumPortalHelperServerInfo =
    SimpleEnumerator<ILHBEnumPortalHelperServerInfo, ILHBPortalHelperServerInfo,
                     &IID_ILHBEnumPortalHelperServerInfo>;
using EnumLTVServerConnectionName =
    SimpleEnumerator<IEnumLTVServerConnectionName, ILTVServerConnectionName,
                     &IID_IEnumLTVServerConnectionName>;
using EnumMeridonCluster =
    SimpleEnumerator<IEnumMeridonCluster, IMeridonCluster, &IID_IEnumMeridonCluster>;
using EnumMeridonDataSpaceItem = SimpleEnumerator<IEnumMeridonDataSpaceItem, IMeridonDataSpaceItem,
                                                  &IID_IEnumMeridonDataSpaceItem>;
using EnumMeridonServerLicenseItem =
    SimpleEnumerator<IEnumMeridonServerLicenseItem, IMeridonServerLicenseItem,
                     &IID_IEnumMeridonServerLicenseItem>;
using EnumVDPDataSourceMappingInfo =
    SimpleEnumerator<IEnumVDPDataSourceMappingInfo, IVDPDataSourceMappingInfo,
                     &IID_IEnumVDPDataSourceMappingInfo>;
using EnumUploadItem = SimpleEnumerator<IEnumUploadItem, IUploadItem, &IID_IEnumUploadItem>;

// Created empty (MakeAtlObject), filled with Add, handed out through QueryInterface.
using CEnumLHBFederatedServerInfo =
    AtlObject<CEnumImpl<IEnumLHBFederatedServerInfo, ILHBFederatedServerInfo>>;
using CEnumLHBGroupInfo = AtlObject<CEnumImpl<IEnumLHBGroupInfo, ILHBGroupInfo>>;
using CEnumServerObjectConfiguration =
    AtlObject<CEnumImpl<IEnumServerObjectConfiguration, IServerObjectConfiguration>>;
using CEnumServerObjectConfigurationInfo =
    AtlObject<CEnumImpl<IEnumServerObjectConfigurationInfo, IServerObjectConfigurationInfo>>;
using CEnumServerObjectType = AtlObject<CEnumImpl<IEnumServerObjectType, IServerObjectType>>;
using CEnumServerObjectExtensionType =
    AtlObject<CEnumImpl<IEnumServerObjectExtensionType, IServerObjectExtensionType>>;
using CEnumCustomServerObjectExtensionType =
    AtlObject<CEnumImpl<IEnumCustomServerObjectExtensionType, IServerObjectExtensionType>>;
using CEnumServerMachine = AtlObject<CEnumImpl<IEnumServerMachine, IServerMachine>>;
using CEnumServerDirectory = AtlObject<CEnumImpl<IEnumServerDirectory, IServerDirectory>>;

}  // namespace ltv
