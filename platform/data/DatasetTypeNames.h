// DatasetTypeNames: the converter between dataset-type numbers and their names.
#pragma once

#include "platform/com/ComTypes.h"

namespace ltv::platform {

IClassFactory* DatasetTypeNamesFactory();

}  // namespace ltv::platform
