// The IntegerList component's class factory, for the platform's component table.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/data/IIntegerList.h"

namespace ltv::platform {

IClassFactory* IntegerListFactory();

}  // namespace ltv::platform
