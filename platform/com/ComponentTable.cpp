// The platform's component table.
#include "platform/com/ComponentTable.h"

#include "platform/com/Categories.h"

namespace ltv::platform {

static constexpr ComponentEntry kComponents[] = {
    {&CLSID_StdComponentCategoriesMgr, &CategoriesManagerFactory},
};

std::span<const ComponentEntry> PlatformComponents() { return kComponents; }

}  // namespace ltv::platform
