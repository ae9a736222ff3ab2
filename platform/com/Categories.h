// The standard component categories manager, kept in the registry store.
#pragma once

#include "platform/com/ComTypes.h"

namespace ltv::platform {

// The process-lifetime class factory of CLSID_StdComponentCategoriesMgr.
IClassFactory* CategoriesManagerFactory();

}  // namespace ltv::platform
