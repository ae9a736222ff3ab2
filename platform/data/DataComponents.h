// Class factories of the data components, for the platform's component table.
#pragma once

#include "platform/com/ComTypes.h"

namespace ltv::platform {

IClassFactory* MemoryStreamFactory();
IClassFactory* FileStreamFactory();
IClassFactory* PropertySetFactory();
IClassFactory* ExtentFactory();
IClassFactory* ItemInfoFactory();
IClassFactory* ItemMetadataFactory();

}  // namespace ltv::platform
