// The enumerations that the service-definition model writes as text.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Whether a service definition creates a new service or replaces one.
enum quorServiceDefinitionType : LONG {
  quorServiceDefinitionType_New = 0,
  quorServiceDefinitionType_Replacement = 1,
};

// How far publishing of a service definition has come.
enum quorSDState : LONG {
  quorSDState_New = 0,
  quorSDState_Draft = 1,
  quorSDState_Staging = 2,
  quorSDState_Staged = 3,
  quorSDState_Publishing = 4,
  quorSDState_Published = 5,
};

// The kind of server a service definition is built for.
enum quorSVCServerType : LONG {
  quorSVCServerType_FullServer = 0,
  quorSVCServerType_LightweightOnline = 1,
  quorSVCServerType_VDP = 2,
};

// The type of a service, as the names "GeocodeServer" ... "SceneServer" give it.
enum quorSVCServiceType : LONG {
  quorSVCServiceType_None = -1,
  quorSVCServiceType_GeocodeServer = 0,
  quorSVCServiceType_GeoDataServer = 1,
  quorSVCServiceType_GeometryService = 2,
  quorSVCServiceType_GlobeServer = 3,
  quorSVCServiceType_GPServer = 4,
  quorSVCServiceType_ImageServer = 5,
  quorSVCServiceType_MapServer = 6,
  quorSVCServiceType_SearchServer = 7,
  quorSVCServiceType_FeatureServer = 8,
  quorSVCServiceType_TaskDeskService = 9,
  quorSVCServiceType_SceneServer = 10,
};
