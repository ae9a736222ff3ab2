// The closed table of XML type names from which the library's XML reads create objects.
#pragma once

#include "platform/xml/IXmlTypeResolver.h"

namespace ltv {

// A resolver over the library's own type names ("ServiceDescription",
// "ArrayOfServiceDescription", "ArrayOfString", ...); a name outside the table creates nothing.
HRESULT CreateLibraryXmlTypes(IXmlTypeResolver** outResolver);

}  // namespace ltv
