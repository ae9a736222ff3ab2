// MeridonServerObjectConfigurationStatus: everything is in the shared run-state values.
#include "model/MeridonServerObjectConfigurationStatus.h"
