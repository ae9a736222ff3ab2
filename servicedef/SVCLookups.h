// SVCLookups: lookups in the service-definition model that the conversions share.
#pragma once

#include "LTVClient/servicedef/ISVCExtensions.h"
#include "frame/ComPtr.h"

namespace ltv::SVCLookups {

// The first extension of `extensions` whose type name equals `typeName` without regard to
// case; NULL when there is none (or for a NULL collection).
ComPtr<ISVCExtension> GetSVCExtension(ISVCExtensions* extensions, BSTR typeName);

}  // namespace ltv::SVCLookups
