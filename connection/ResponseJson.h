// The connection's JSON answers: the answer as its JSON object or its error.
#pragma once

#include "platform/data/IJsonObject.h"
#include "platform/http/IJsonResponse.h"

namespace ltv {

// NULL `outJson`: E_POINTER (the out value is NULL first). An answer that is an error installs
// its error object (also a NULL one) as the thread's and returns its result code (E_FAIL when
// it names no failure); otherwise the parsed JSON object with a reference for the caller, or the
// parse's failure.
HRESULT GetResponseJson(IJsonResponse* response, IJsonObject** outJson);

}  // namespace ltv
