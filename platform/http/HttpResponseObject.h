// The answer objects that IHttpSender hands out.
#pragma once

#include <string>
#include <vector>

#include "platform/http/HttpTransport.h"
#include "platform/http/IHttpResponse.h"

namespace ltv::platform {

// A completed answer as IHttpResponse (and IJsonResponse); plainHttp: the final URL was http;
// `url` the URL that answered, which the answer's error text names where it says that nothing is
// there.
HRESULT CreateHttpResponse(LONG status, std::vector<HttpHeader> headers, std::string body,
                           bool plainHttp, std::string url, IHttpResponse** outResponse);

// A new error object (source "HttpRequester") with `description`.
HRESULT MakeRequestError(const std::u16string& description, IErrorInfo** outError);

}  // namespace ltv::platform
