// Class factories of the request component's classes, for the platform's component table.
#pragma once

#include "platform/com/ComTypes.h"

namespace ltv::platform {

IClassFactory* HttpRequesterFactory();
IClassFactory* HttpRequestFactory();
IClassFactory* RestRequestFactory();
IClassFactory* RequestParameterListFactory();
IClassFactory* ProxyCredentialsStoreFactory();
IClassFactory* PropertySetArrayFactory();

}  // namespace ltv::platform
