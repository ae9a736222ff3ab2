// Class factories of the request component's classes, for the platform's component table.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/com/ComTypes.h"
#include "platform/http/IRequestParameterList.h"

namespace ltv::platform {

IClassFactory* HttpRequesterFactory();
IClassFactory* HttpRequestFactory();
IClassFactory* RestRequestFactory();
IClassFactory* RequestParameterListFactory();
IClassFactory* ProxyCredentialsStoreFactory();
IClassFactory* PropertySetArrayFactory();

// The fields of a RequestParameterList in UTF-8, appended in order; false (nothing appended) for
// another implementation, which is read through its interface instead.
bool ReadParameterFields(IRequestParameterList* list,
                         std::vector<std::pair<std::string, std::string>>* out);

}  // namespace ltv::platform
