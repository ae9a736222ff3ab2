// The StringList component's class factory, for the platform's component table.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/data/IStringList.h"

namespace ltv::platform {

IClassFactory* StringListFactory();

}  // namespace ltv::platform
