// The ten collection classes: one template, each class named by its class id.
#pragma once

#include <span>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonPortalItemRefs.h"
#include "LTVClient/servicedef/ISVCConfigurations.h"
#include "LTVClient/servicedef/ISVCDatabases.h"
#include "LTVClient/servicedef/ISVCDatasets.h"
#include "LTVClient/servicedef/ISVCExtensions.h"
#include "LTVClient/servicedef/ISVCFiles.h"
#include "LTVClient/servicedef/ISVCFolders.h"
#include "LTVClient/servicedef/ISVCInitialCacheInfos.h"
#include "LTVClient/servicedef/ISVCReplicas.h"
#include "LTVClient/servicedef/ISVCResources.h"
#include "servicedef/XMLObjectArray.h"

namespace ltv {

using SVCConfigurations =
    XMLObjectArray<ISVCConfigurations, ISVCConfiguration, CLSID_SVCConfigurations>;
using SVCDatabases = XMLObjectArray<ISVCDatabases, ISVCDatabase, CLSID_SVCDatabases>;
using SVCDatasets = XMLObjectArray<ISVCDatasets, ISVCDataset, CLSID_SVCDatasets>;
using SVCExtensions = XMLObjectArray<ISVCExtensions, ISVCExtension, CLSID_SVCExtensions>;
using SVCFiles = XMLObjectArray<ISVCFiles, ISVCFile, CLSID_SVCFiles>;
using SVCFolders = XMLObjectArray<ISVCFolders, ISVCFolder, CLSID_SVCFolders>;
using SVCInitialCacheInfos =
    XMLObjectArray<ISVCInitialCacheInfos, ISVCInitialCacheInfo, CLSID_SVCInitialCacheInfos>;
using SVCReplicas = XMLObjectArray<ISVCReplicas, ISVCReplica, CLSID_SVCReplicas>;
using SVCResources = XMLObjectArray<ISVCResources, ISVCResource, CLSID_SVCResources>;
using MeridonPortalItemRefs =
    XMLObjectArray<IMeridonPortalItemRefs, IMeridonPortalItemRef, CLSID_MeridonPortalItemRefs>;

// Every row of the construction-value table, in its order.
std::span<const CollectionValues> CollectionTable();

}  // namespace ltv
