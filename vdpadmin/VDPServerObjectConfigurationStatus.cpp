// VDPServerObjectConfigurationStatus: everything is in the shared run-state values.
#include "vdpadmin/VDPServerObjectConfigurationStatus.h"
