// The platform's component table.
#include "platform/com/ComponentTable.h"

#include "platform/com/Categories.h"
#include "platform/data/DataComponents.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/StreamComponents.h"

namespace ltv::platform {

static constexpr ComponentEntry kComponents[] = {
    {&CLSID_StdComponentCategoriesMgr, &CategoriesManagerFactory},
    {&CLSID_PropertySet, &PropertySetFactory},
    {&CLSID_MemoryStream, &MemoryStreamFactory},
    {&CLSID_FileStream, &FileStreamFactory},
};

std::span<const ComponentEntry> PlatformComponents() { return kComponents; }

}  // namespace ltv::platform
