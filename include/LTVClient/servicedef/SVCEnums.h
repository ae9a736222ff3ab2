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
