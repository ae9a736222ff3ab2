// Class factories of the user-interface components, for the platform's component table.
#pragma once

#include "platform/com/ComTypes.h"

namespace ltv::platform {

IClassFactory* RuntimeEnvironmentFactory();
IClassFactory* ComponentLocatorFactory();
IClassFactory* UidValueFactory();

}  // namespace ltv::platform
